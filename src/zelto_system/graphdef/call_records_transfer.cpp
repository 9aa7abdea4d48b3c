// Invoke bindings, call infos, output connections, public outputs and argument records to and from documents.
//
// Members in the order written and read ("skippable": left out when empty by a filtered save):
//   invoke binding    m_RegisterMap (a nested map table), m_FuncName (skippable), m_nCellIndex, m_nSrcChunk,
//                     m_nSrcInstruction
//   call info         m_PortName (skippable), m_nEditorNodeID, m_RegisterMap, m_CallMethodID, m_nSrcChunk,
//                     m_nSrcInstruction
//   output connection m_SourceOutput, m_TargetEntity, m_TargetInput, m_Param (each skippable)
//   public output     m_Name (skippable), m_Description (skippable), m_Args (skippable, an array of arguments);
//                     an older document's "m_ParamType" adds one argument "param" of that type
//   argument          m_Name (skippable), m_Description (skippable), m_Type
// Run-time parts (an invoke binding's tables, an argument's default value) are never in documents.
#include "zelto_system/graphdef/call_records.h"
#include "zelto_system/graphdef/record_transfer.h"

namespace
{

constexpr COV3MemberName kRegisterMap = OV3_MEMBER_NAME( "m_RegisterMap" );
constexpr COV3MemberName kFuncName = OV3_MEMBER_NAME( "m_FuncName" );
constexpr COV3MemberName kCellIndex = OV3_MEMBER_NAME( "m_nCellIndex" );
constexpr COV3MemberName kSrcChunk = OV3_MEMBER_NAME( "m_nSrcChunk" );
constexpr COV3MemberName kSrcInstruction = OV3_MEMBER_NAME( "m_nSrcInstruction" );

constexpr COV3MemberName kPortName = OV3_MEMBER_NAME( "m_PortName" );
constexpr COV3MemberName kEditorNodeID = OV3_MEMBER_NAME( "m_nEditorNodeID" );
constexpr COV3MemberName kCallMethodID = OV3_MEMBER_NAME( "m_CallMethodID" );

constexpr COV3MemberName kSourceOutput = OV3_MEMBER_NAME( "m_SourceOutput" );
constexpr COV3MemberName kTargetEntity = OV3_MEMBER_NAME( "m_TargetEntity" );
constexpr COV3MemberName kTargetInput = OV3_MEMBER_NAME( "m_TargetInput" );
constexpr COV3MemberName kParam = OV3_MEMBER_NAME( "m_Param" );

constexpr COV3MemberName kName = OV3_MEMBER_NAME( "m_Name" );
constexpr COV3MemberName kDescription = OV3_MEMBER_NAME( "m_Description" );
constexpr COV3MemberName kArgs = OV3_MEMBER_NAME( "m_Args" );
constexpr COV3MemberName kParamType = OV3_MEMBER_NAME( "m_ParamType" );
constexpr COV3MemberName kType = OV3_MEMBER_NAME( "m_Type" );

} // namespace

// ---- Invoke bindings ----

void CZelto_InvokeBinding::SaveToOV3( COV3TransferSaveContext &context ) const
{
	COV3RecordSaver save( context );
	save.Record( kRegisterMap, m_RegisterMap, &ZeltoRegisterMap_t::SaveToOV3 );
	ZeltoAddMemberSymbol( context, kFuncName, m_FuncName );
	save.Int32( kCellIndex, m_nCellIndex );
	save.Int32( kSrcChunk, m_nSrcChunk );
	save.Int32( kSrcInstruction, m_nSrcInstruction );
}

void CZelto_InvokeBinding::LoadFromOV3( COV3TransferLoadContext &context )
{
	COV3RecordLoader load( context, CZelto_InvokeBinding::GetOV3ClassDefaults() );
	// Absent (or in a record node that is no table), the defaults' map is read.
	load.Record( kRegisterMap, m_RegisterMap, &ZeltoRegisterMap_t::LoadFromOV3 );
	load.Member( kFuncName, m_FuncName, &ZeltoConvertSymbol );
	load.Int32( kCellIndex, m_nCellIndex.m_Value );
	load.Int32( kSrcChunk, m_nSrcChunk.m_Value );
	load.Int32( kSrcInstruction, m_nSrcInstruction );
}

// ---- Call infos ----

void CZelto_CallInfo::SaveToOV3( COV3TransferSaveContext &context ) const
{
	COV3RecordSaver save( context );
	ZeltoAddMemberSymbol( context, kPortName, m_PortName );
	save.Int32( kEditorNodeID, m_nEditorNodeID );
	save.Record( kRegisterMap, m_RegisterMap, &ZeltoRegisterMap_t::SaveToOV3 );
	save.Int32( kCallMethodID, m_CallMethodID );
	save.Int32( kSrcChunk, m_nSrcChunk );
	save.Int32( kSrcInstruction, m_nSrcInstruction );
}

void CZelto_CallInfo::LoadFromOV3( COV3TransferLoadContext &context )
{
	COV3RecordLoader load( context, CZelto_CallInfo::GetOV3ClassDefaults() );
	load.Member( kPortName, m_PortName, &ZeltoConvertSymbol );
	load.Int32( kEditorNodeID, m_nEditorNodeID.m_Value );
	load.Record( kRegisterMap, m_RegisterMap, &ZeltoRegisterMap_t::LoadFromOV3 );
	load.Int32( kCallMethodID, m_CallMethodID.m_Value );
	load.Int32( kSrcChunk, m_nSrcChunk.m_Value );
	load.Int32( kSrcInstruction, m_nSrcInstruction );
}

// ---- Output connections ----

void CZelto_OutputConnection::SaveToOV3( COV3TransferSaveContext &context ) const
{
	const struct
	{
		const COV3MemberName &m_Name;
		const ZeltoSymbol_t &m_Symbol;
	} members[] = { { kSourceOutput, m_SourceOutput }, { kTargetEntity, m_TargetEntity }, { kTargetInput, m_TargetInput }, { kParam, m_Param } };
	for ( const auto &member : members )
		ZeltoAddMemberSymbol( context, member.m_Name, member.m_Symbol );
}

void CZelto_OutputConnection::LoadFromOV3( COV3TransferLoadContext &context )
{
	COV3RecordLoader load( context, CZelto_OutputConnection::GetOV3ClassDefaults() );
	load.Member( kSourceOutput, m_SourceOutput, &ZeltoConvertSymbol );
	load.Member( kTargetEntity, m_TargetEntity, &ZeltoConvertSymbol );
	load.Member( kTargetInput, m_TargetInput, &ZeltoConvertSymbol );
	load.Member( kParam, m_Param, &ZeltoConvertSymbol );
}

// ---- Arguments ----

void CZeltoRuntimeMethodArg::SaveToOV3( COV3TransferSaveContext &context ) const
{
	COV3RecordSaver save( context );
	if ( save.Allows( m_Name.m_nToken == 0 ) )
		context.AddMemberString( kName, m_Name.Get() );
	save.String( kDescription, m_Description );
	if ( save.Allows() )
		ZeltoAddMemberFullType( context, kType, m_Type );
}

namespace
{

// One argument from the entered element; its default value is not in documents and stays as it is.
void LoadArgument( CZeltoRuntimeMethodArg &arg, COV3TransferLoadContext &context )
{
	COV3RecordLoader load( context, CZeltoRuntimeMethodArg::GetOV3ClassDefaults() );
	load.Member( kName, arg.m_Name,
		[]( COV3TransferLoadContext &, const Orvane3 &node, COV3MemberNameWithStorage &name ) { name.Set( node.GetString() ); } );
	load.String( kDescription, arg.m_Description );
	load.Member( kType, arg.m_Type, &ZeltoConvertFullType );
}

} // namespace

void CZeltoRuntimeMethodArg::LoadVectorFromOV3( COV3TransferLoadContext &context, const COV3MemberName &name, uint32_t &nHint,
	CUtlLeanVector<CZeltoRuntimeMethodArg> &args, const COV3ClassDefaults &ownerDefaults )
{
	bool bFound = false;
	Orvane3 *pNode = OV3FindMemberOrDefault( context, name, nHint, ownerDefaults, bFound );
	if ( !pNode )
		return;
	const int nCount = pNode->IsArray() ? pNode->GetArrayCount() : 0;
	ZeltoSizeLoadedVector( context, args, nCount );
	for ( int i = 0; i < nCount; ++i )
		OV3LoadNestedElement( context, pNode, i, args[ i ], &LoadArgument );
	if ( bFound )
		context.PopPath();
}

// ---- Public outputs ----

void CZelto_PublicOutput::SaveToOV3( COV3TransferSaveContext &context ) const
{
	COV3RecordSaver save( context );
	ZeltoAddMemberSymbol( context, kName, m_Name );
	save.String( kDescription, m_Description );
	if ( !save.Allows( m_Args.IsEmpty() ) )
		return;
	Orvane3 *pMember = context.AddMember( kArgs );
	const int nCount = m_Args.Count();
	pMember->SetArrayCount( nCount );
	context.AddScratchBytes( uint64_t( nCount ) * sizeof( CZeltoRuntimeMethodArg ) );
	for ( int i = 0; i < nCount; ++i )
		OV3SaveNested( context, &m_Args[ i ], pMember->GetArrayElement( i ), OV3PrepareEmptyTable, &CZeltoRuntimeMethodArg::SaveToOV3 );
}

void CZelto_PublicOutput::LoadFromOV3( COV3TransferLoadContext &context )
{
	COV3RecordLoader load( context, CZelto_PublicOutput::GetOV3ClassDefaults() );
	load.Member( kName, m_Name, &ZeltoConvertSymbol );
	load.String( kDescription, m_Description );
	CZeltoRuntimeMethodArg::LoadVectorFromOV3( context, kArgs, load.Hint(), m_Args, load.Defaults() );

	// The older form: one argument of the type "m_ParamType" names, after the listed ones.
	uint32_t nHint = 0;
	Orvane3 *pCurrent = context.GetCurrentNode();
	Orvane3 *pParamType = pCurrent && pCurrent->IsTable() ? context.FindMember( kParamType, nHint ) : nullptr;
	if ( !pParamType )
		return;
	context.PushMemberName( kParamType );
	CZeltoValueFullType type;
	ZeltoConvertFullType( context, *pParamType, type );
	context.PopPath();
	if ( type.GetType() == ZVAL_VOID )
		return;
	CZeltoRuntimeMethodArg &arg = m_Args[ m_Args.AddToTail() ];
	arg.m_Name.Set( "param" );
	arg.m_Type.CopyFrom( type );
}

// ---- Class defaults ----

ZELTO_RECORD_CLASS_DEFAULTS( CZelto_InvokeBinding )
ZELTO_RECORD_CLASS_DEFAULTS( CZelto_CallInfo )
ZELTO_RECORD_CLASS_DEFAULTS( CZelto_OutputConnection )
ZELTO_RECORD_CLASS_DEFAULTS( CZelto_PublicOutput )
ZELTO_RECORD_CLASS_DEFAULTS( CZeltoRuntimeMethodArg )
