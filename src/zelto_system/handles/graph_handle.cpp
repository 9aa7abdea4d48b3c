// Graph handles in saved documents.
#include "zelto_system/handles/graph_handle.h"

#include "foundation/documents/ov3_member_protocol.h"

// Carries a reference to a graph instance through a document as a single id that the host may
// renumber in either direction. Saving maps the id before it is written and loading maps it after
// it is read, so the document holds the host's saved numbering. The nested variants hand these
// same two functions to the generic nested-record helpers.
void ZeltoSaveGraphHandle( const ZeltoGraphHandle_t &handle, COV3TransferSaveContext &ctx )
{
	constexpr COV3MemberName interfaceName = OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_INSTANCE_SAVE );
	uint32_t nGraphID = handle.m_nGraphID;
	if ( IZeltoInstanceSaveAPI *pSaveAPI = ctx.GetTransferInterface<IZeltoInstanceSaveAPI>( interfaceName, true ) )
		nGraphID = pSaveAPI->RemapGraphInstanceID( nGraphID );
	ctx.AddMember( OV3_MEMBER_NAME( "m_nGraphID" ) )->SetUInt64( nGraphID, OV3_SUBTYPE_UINT32 );
}

void ZeltoSaveGraphHandleNested( COV3TransferSaveContext &ctx, const ZeltoGraphHandle_t *pHandle, Orvane3 *pNode )
{
	OV3SaveNested( ctx, pHandle, pNode, OV3PrepareEmptyTable, &ZeltoSaveGraphHandle );
}

void ZeltoLoadGraphHandle( ZeltoGraphHandle_t &handle, COV3TransferLoadContext &ctx )
{
	constexpr COV3MemberName interfaceName = OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_INSTANCE_LOAD );
	constexpr COV3MemberName memberName = OV3_MEMBER_NAME( "m_nGraphID" );
	IZeltoInstanceLoadAPI *pLoadAPI = ctx.GetTransferInterface<IZeltoInstanceLoadAPI>( interfaceName, true );
	uint32_t nHint = 0;
	uint32_t nGraphID = 0;
	if ( const Orvane3 *pMember = ctx.FindMember( memberName, nHint ) )
	{
		// The path names the member while it is converted, so a problem reported by the checked
		// read is placed at "m_nGraphID"; each push needs its pop.
		ctx.PushMemberName( memberName );
		nGraphID = pMember->GetUInt32Checked( &ctx, 0 );
		ctx.PopPath();
	}
	if ( pLoadAPI )
		nGraphID = pLoadAPI->RemapGraphInstanceID( nGraphID );
	handle.m_nGraphID = nGraphID;
}

void ZeltoLoadGraphHandleNested( COV3TransferLoadContext &ctx, Orvane3 *pNode, ZeltoGraphHandle_t &handle )
{
	OV3LoadNested( ctx, pNode ? pNode : &Orvane3::GlobalNull, handle, &ZeltoLoadGraphHandle );
}
