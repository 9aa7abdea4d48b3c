// Register maps and outflow connections to and from documents. Neither has class defaults: whatever a document
// lacks reads as the null node.
#include "zelto_system/graphdef/record_transfer.h"
#include "zelto_system/graphdef/register_map.h"

namespace
{

constexpr COV3MemberName kInparams = OV3_MEMBER_NAME( "m_Inparams" );
constexpr COV3MemberName kInparamsWhichCanBeMoved = OV3_MEMBER_NAME( "m_InparamsWhichCanBeMoved" );
constexpr COV3MemberName kOutparams = OV3_MEMBER_NAME( "m_Outparams" );

constexpr COV3MemberName kSourceOutflowName = OV3_MEMBER_NAME( "m_SourceOutflowName" );
constexpr COV3MemberName kDestChunk = OV3_MEMBER_NAME( "m_nDestChunk" );
constexpr COV3MemberName kInstruction = OV3_MEMBER_NAME( "m_nInstruction" );
constexpr COV3MemberName kOutflowRegisterMap = OV3_MEMBER_NAME( "m_OutflowRegisterMap" );

// The member read by fn( node ), with its name on the path, or the null node when absent.
template <typename Fn> void ReadMemberOrNull( COV3TransferLoadContext &context, const COV3MemberName &name, Fn &&fn )
{
	uint32_t nHint = 0;
	if ( Orvane3 *pMember = ZeltoRecordFindMember( context, name, nHint ) )
	{
		context.PushMemberName( name );
		fn( *pMember );
		context.PopPath();
		return;
	}
	fn( Orvane3::GlobalNull );
}

} // namespace

void ZeltoRegisterMap_t::SaveToOV3( COV3TransferSaveContext &context ) const
{
	ZeltoRecordAddDocument( context, kInparams, m_Inparams );
	if ( !m_InparamsWhichCanBeMoved.IsNull() )
		ZeltoRecordAddDocument( context, kInparamsWhichCanBeMoved, m_InparamsWhichCanBeMoved );
	ZeltoRecordAddDocument( context, kOutparams, m_Outparams );
}

void ZeltoRegisterMap_t::LoadFromOV3( COV3TransferLoadContext &context )
{
	ReadMemberOrNull( context, kInparams, [ & ]( const Orvane3 &node ) { m_Inparams.CopyFrom( &node ); } );
	ReadMemberOrNull( context, kInparamsWhichCanBeMoved, [ & ]( const Orvane3 &node ) { m_InparamsWhichCanBeMoved.CopyFrom( &node ); } );
	ReadMemberOrNull( context, kOutparams, [ & ]( const Orvane3 &node ) { m_Outparams.CopyFrom( &node ); } );
}

void CZelto_OutflowConnection::SaveToOV3( COV3TransferSaveContext &context ) const
{
	ZeltoRecordAddText( context, kSourceOutflowName, m_SourceOutflowName.String() );
	ZeltoRecordAddInt32( context, kDestChunk, m_nDestChunk );
	ZeltoRecordAddInt32( context, kInstruction, m_nInstruction );
	// The movable set alone does not make the map worth writing.
	if ( m_OutflowRegisterMap.m_Inparams.IsNull() && m_OutflowRegisterMap.m_Outparams.IsNull() )
		return;
	Orvane3 *pMember = ZeltoRecordAddMember( context, kOutflowRegisterMap );
	pMember->MakeEmptyTable();
	ZeltoRecordSaveNested( context, pMember, [ & ] { m_OutflowRegisterMap.SaveToOV3( context ); } );
}

void CZelto_OutflowConnection::LoadFromOV3( COV3TransferLoadContext &context )
{
	ReadMemberOrNull( context, kSourceOutflowName, [ & ]( const Orvane3 &node ) { m_SourceOutflowName.SetText( node.GetString() ); } );
	// A document without a destination leads nowhere rather than to the first instruction of the first chunk.
	ReadMemberOrNull( context, kDestChunk,
		[ & ]( const Orvane3 &node ) { m_nDestChunk = node.IsNull() ? -1 : node.GetInt32Checked( &context ); } );
	ReadMemberOrNull( context, kInstruction,
		[ & ]( const Orvane3 &node ) { m_nInstruction = node.IsNull() ? -1 : node.GetInt32Checked( &context ); } );
	ReadMemberOrNull( context, kOutflowRegisterMap,
		[ & ]( const Orvane3 &node ) { ZeltoRecordLoadNested( context, node, [ & ] { m_OutflowRegisterMap.LoadFromOV3( context ); } ); } );
}
