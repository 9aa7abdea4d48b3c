// Game times in documents, through the game-time transfer interfaces.
#include "zelto_system/values/game_time.h"

#include "foundation/documents/ov3_transfer.h"
#include "zelto_system/values/transfer_interfaces.h"
#include "zelto_system/values/value_transfer_interfaces.h"

void ZeltoAddMemberGameTime( COV3TransferSaveContext &context, const COV3MemberName &name, const GameTime_t &time )
{
	// The member is added before the interface is known, so a document saved without the interface
	// still has the member, as null.
	Orvane3 *pMember = context.AddMember( name );
	IOV3TransferInterface_GameTime_Save *pGameTime =
		context.GetTransferInterface<IOV3TransferInterface_GameTime_Save>( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_GAMETIME_SAVE ), false );
	if ( !pMember )
		return;
	if ( !pGameTime )
	{
		pMember->SetNull();
		return;
	}
	// The float is widened before the conversion, which loses nothing; the host's result is stored
	// in full double precision.
	pMember->SetDouble( pGameTime->ConvertGameTime( double( time.m_Value ) ) );
}

void ZeltoReadGameTime( COV3TransferLoadContext &context, const Orvane3 &node, GameTime_t &time )
{
	// The loader writes straight into the float, so the caller's earlier value serves as the
	// default.
	ZeltoLoadGameTime( context, &node, &time.m_Value );
}
