// Register maps and outflow connections to and from documents. Neither has class defaults and neither asks a save
// filter: whatever a document lacks reads as the null node.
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

// The member converted into out, with its name on the path, or the null node converted when absent.
template <typename T, typename Convert> void ReadMemberOrNull( COV3TransferLoadContext &context, const COV3MemberName &name, T &out, Convert &&convert )
{
	uint32_t nHint = 0;
	if ( Orvane3 *pMember = context.FindMember( name, nHint ) )
	{
		context.PushMemberName( name );
		convert( context, *pMember, out );
		context.PopPath();
		return;
	}
	convert( context, Orvane3::GlobalNull, out );
}

// A document without a destination leads nowhere rather than to the first instruction of the first chunk.
void ConvertDestination( COV3TransferLoadContext &context, const Orvane3 &node, int32_t &nOut )
{
	nOut = node.IsNull() ? -1 : node.GetInt32Checked( &context );
}

} // namespace

void ZeltoRegisterMap_t::SaveToOV3( COV3TransferSaveContext &context ) const
{
	ZeltoAddMemberDocument( context, kInparams, m_Inparams );
	if ( !m_InparamsWhichCanBeMoved.IsNull() )
		ZeltoAddMemberDocument( context, kInparamsWhichCanBeMoved, m_InparamsWhichCanBeMoved );
	ZeltoAddMemberDocument( context, kOutparams, m_Outparams );
}

void ZeltoRegisterMap_t::LoadFromOV3( COV3TransferLoadContext &context )
{
	ReadMemberOrNull( context, kInparams, m_Inparams, &ZeltoConvertDocument );
	ReadMemberOrNull( context, kInparamsWhichCanBeMoved, m_InparamsWhichCanBeMoved, &ZeltoConvertDocument );
	ReadMemberOrNull( context, kOutparams, m_Outparams, &ZeltoConvertDocument );
}

void CZelto_OutflowConnection::SaveToOV3( COV3TransferSaveContext &context ) const
{
	context.AddMemberString( kSourceOutflowName, m_SourceOutflowName.String() );
	context.AddMemberInt32( kDestChunk, m_nDestChunk );
	context.AddMemberInt32( kInstruction, m_nInstruction );
	// The movable set alone does not make the map worth writing.
	if ( m_OutflowRegisterMap.m_Inparams.IsNull() && m_OutflowRegisterMap.m_Outparams.IsNull() )
		return;
	OV3AddMemberNested( context, kOutflowRegisterMap, &m_OutflowRegisterMap, OV3PrepareEmptyTable, &ZeltoRegisterMap_t::SaveToOV3 );
}

void CZelto_OutflowConnection::LoadFromOV3( COV3TransferLoadContext &context )
{
	ReadMemberOrNull( context, kSourceOutflowName, m_SourceOutflowName, &ZeltoConvertSymbol );
	ReadMemberOrNull( context, kDestChunk, m_nDestChunk.m_Value, &ConvertDestination );
	ReadMemberOrNull( context, kInstruction, m_nInstruction, &ConvertDestination );
	// An absent map reads the null node: all three tables become null.
	ReadMemberOrNull( context, kOutflowRegisterMap, m_OutflowRegisterMap, []( COV3TransferLoadContext &ctx, const Orvane3 &node, ZeltoRegisterMap_t &map ) {
		OV3LoadNested( ctx, const_cast<Orvane3 *>( &node ), map, &ZeltoRegisterMap_t::LoadFromOV3 );
	} );
}

void ZeltoAddMemberOutflowConnection( COV3TransferSaveContext &context, const COV3MemberName &name, const CZelto_OutflowConnection *pConnection )
{
	OV3AddMemberNested( context, name, pConnection, OV3PrepareEmptyTable, &CZelto_OutflowConnection::SaveToOV3 );
}

void ZeltoLoadMemberOutflowConnection( COV3TransferLoadContext &context, const COV3MemberName &name, uint32_t &nHint,
	CZelto_OutflowConnection &connection, const COV3ClassDefaults &defaults )
{
	OV3LoadMemberNested( context, name, nHint, connection, defaults, &CZelto_OutflowConnection::LoadFromOV3 );
}
