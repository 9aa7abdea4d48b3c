// Graph handles in saved documents.
#include "zelto_system/handles/graph_handle.h"

#include "foundation/documents/ov3_member_protocol.h"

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
