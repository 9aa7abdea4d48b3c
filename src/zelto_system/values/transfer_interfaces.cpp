// The no-operation transfer interfaces, their bundles, and the game-time and definition-reference readers.
#include "zelto_system/values/transfer_interfaces.h"

#include "foundation/documents/ov3_node.h"
#include "zelto_system/handles/resource_name.h"
#include "zelto_system/handles/strong_handle.h"

void COV3TransferInterface_EHandle_Save_NoOp::SaveEHandle( COV3TransferSaveContext &, Orvane3 *pNode, const uint32_t *pHandle )
{
	// The 32-bit number widens with zeros: the invalid handle is stored as 4294967295, which the
	// load counterpart's uint branch cuts back to 0xFFFFFFFF.
	pNode->SetUInt64( *pHandle, OV3_SUBTYPE_UINT64 );
}

void COV3TransferInterface_EHandle_Load_NoOp::LoadEHandle( COV3TransferLoadContext &, Orvane3 *pNode, uint32_t *pHandle, int32_t )
{
	// A missing node takes the null type here, so it falls through to the invalid handle below
	// without being dereferenced.
	const uint8_t nBasicType = pNode ? pNode->GetBasicType() : uint8_t( OV3_BASIC_NULL );
	// Truncation keeps the sign bits of a negative int: -1 reads as 0xFFFFFFFF, the invalid
	// handle.
	if ( nBasicType == OV3_BASIC_INT )
		*pHandle = uint32_t( pNode->GetPayload() );
	else if ( nBasicType == OV3_BASIC_UINT )
		*pHandle = pNode->GetSubtype() == OV3_SUBTYPE_POINTER ? 0u : uint32_t( pNode->GetPayload() );
	else
		*pHandle = 0xFFFFFFFFu;
}

bool COV3Transfer_EmptyResourceLoadInterface::LoadResourceHandle( COV3TransferLoadContext &, Orvane3 *pNode, uint64_t nResourceType,
	CStrongHandle *pHandle )
{
	const char *pText = pNode ? pNode->GetString() : "";
	if ( !pText[ 0 ] )
	{
		// The handle may still hold a binding from an earlier load; releasing it keeps an empty
		// name from leaving the old resource in place.
		pHandle->Release();
		return true;
	}
	CResourceNameBuffer name( pText );
	// Emptiness is tested after the fixup, since a non-empty text can normalise to nothing.
	if ( !FixupResourceName( name, nResourceType ) || name.IsEmpty() )
	{
		pHandle->Release();
		return false;
	}
	// An unknown name still returns true: false reports only an unusable name, so callers must
	// check the handle itself to learn whether a resource was found.
	pHandle->AssignBinding( g_pResourceService ? g_pResourceService->FindResource( name.Get() ) : nullptr );
	return true;
}

// Each base subobject has its own address and virtual table, so the cast must match the interface
// type that a later lookup under that name asks for; a bare this could point at the wrong base.
CZeltoInterfaceHelpers_Save_NoOp::CZeltoInterfaceHelpers_Save_NoOp( COV3TransferSaveContext &ctx )
{
	ctx.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_INSTANCE_SAVE ), static_cast<IZeltoInstanceSaveAPI *>( this ) );
	ctx.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_GAMETIME_SAVE ), static_cast<IOV3TransferInterface_GameTime_Save *>( this ) );
	ctx.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_EHANDLE_SAVE ), static_cast<IOV3TransferInterface_EHandle_Save *>( this ) );
	ctx.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_WORLDSPACE_SAVE ),
		static_cast<IOV3TransferInterface_Worldspace_Save *>( this ) );
}

// Unless the caller also registers the resource interface, ZeltoLoadGraphResourceHandle on such a
// context nulls the handle even for a good name.
CZeltoInterfaceHelpers_Load_NoOp::CZeltoInterfaceHelpers_Load_NoOp( COV3TransferLoadContext &ctx )
{
	ctx.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_INSTANCE_LOAD ), static_cast<IZeltoInstanceLoadAPI *>( this ) );
	ctx.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_GAMETIME_LOAD ), static_cast<IOV3TransferInterface_GameTime_Load *>( this ) );
	ctx.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_EHANDLE_LOAD ), static_cast<IOV3TransferInterface_EHandle_Load *>( this ) );
	ctx.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_WORLDSPACE_LOAD ),
		static_cast<IOV3TransferInterface_Worldspace_Load *>( this ) );
}

void ZeltoLoadGameTime( COV3TransferLoadContext &ctx, const Orvane3 *pNode, float *pflTime )
{
	constexpr COV3MemberName interfaceName = OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_GAMETIME_LOAD );
	IOV3TransferInterface_GameTime_Load *pGameTime = ctx.GetTransferInterface<IOV3TransferInterface_GameTime_Load>( interfaceName, false );
	if ( !pGameTime )
		return;
	// A missing node counts as time 0.0 and still goes through the conversion, so *pflTime is
	// overwritten with whatever the interface makes of zero.
	const double flRead = pNode ? pNode->GetDouble() : 0.0;
	*pflTime = float( pGameTime->ConvertGameTime( flRead ) );
}

void ZeltoLoadGraphResourceHandle( COV3TransferLoadContext &ctx, Orvane3 *pNode, CStrongHandle *pHandle )
{
	const char *pText = pNode ? pNode->GetString() : "";
	// With an owner object, even an empty text goes on to the interface, which then decides what
	// no name means.
	if ( !ctx.HasOwnerObject() && !pText[ 0 ] )
	{
		pHandle->Release();
		return;
	}
	constexpr COV3MemberName interfaceName = OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_RESOURCE_LOAD );
	IOV3TransferInterface_ResourceLoad *pResources = ctx.GetTransferInterface<IOV3TransferInterface_ResourceLoad>( interfaceName, false );
	if ( !pResources )
	{
		pHandle->Release();
		return;
	}
	// A missing node is read as a null node of our own: the interface may touch the node it is given.
	Orvane3 null;
	// Initialised before use and alive only for this call, so the interface must not keep the
	// pointer.
	null.InitNull();
	pResources->LoadResourceHandle( ctx, pNode ? pNode : &null, ZeltoResourceTypeCode, pHandle );
}
