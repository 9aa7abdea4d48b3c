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

bool Writes( COV3TransferSaveContext &context, bool bSkippableAndEmpty )
{
	return ZeltoRecordSaveAllows( context ) && !( bSkippableAndEmpty && ZeltoRecordSaveSkipsEmpty( context ) );
}

void SaveRegisterMap( COV3TransferSaveContext &context, const ZeltoRegisterMap_t &map )
{
	if ( !Writes( context, false ) )
		return;
	Orvane3 *pMember = ZeltoRecordAddMember( context, kRegisterMap );
	pMember->MakeEmptyTable();
	ZeltoRecordSaveNested( context, pMember, [ & ] { map.SaveToOV3( context ); } );
}

// The map member entered and read; absent (or in a record node that is not a table), the defaults' map is read.
void LoadRegisterMap( COV3TransferLoadContext &context, uint32_t &nHint, ZeltoRegisterMap_t &map, const ZeltoRecordDefaults_t &defaults )
{
	ZeltoRecordLoadMember( context, kRegisterMap, nHint, defaults,
		[ & ]( const Orvane3 &node ) { ZeltoRecordLoadNested( context, node, [ & ] { map.LoadFromOV3( context ); } ); } );
}

} // namespace

// ---- Invoke bindings ----

void CZelto_InvokeBinding::SaveToOV3( COV3TransferSaveContext &context ) const
{
	SaveRegisterMap( context, m_RegisterMap );
	if ( Writes( context, m_FuncName.IsEmpty() ) )
		ZeltoRecordAddText( context, kFuncName, m_FuncName.String() );
	if ( Writes( context, false ) )
		ZeltoRecordAddInt32( context, kCellIndex, m_nCellIndex );
	if ( Writes( context, false ) )
		ZeltoRecordAddInt32( context, kSrcChunk, m_nSrcChunk );
	if ( Writes( context, false ) )
		ZeltoRecordAddInt32( context, kSrcInstruction, m_nSrcInstruction );
}

void CZelto_InvokeBinding::LoadFromOV3( COV3TransferLoadContext &context )
{
	const ZeltoRecordDefaults_t &defaults = ZeltoRecordDefaultsFor( context, &CZelto_InvokeBinding::GetOV3ClassDefaults );
	uint32_t nHint = 0;
	LoadRegisterMap( context, nHint, m_RegisterMap, defaults );
	ZeltoRecordLoadSymbol( context, kFuncName, nHint, m_FuncName, defaults );
	ZeltoRecordLoadInt32( context, kCellIndex, nHint, m_nCellIndex.m_Value, defaults );
	ZeltoRecordLoadInt32( context, kSrcChunk, nHint, m_nSrcChunk.m_Value, defaults );
	ZeltoRecordLoadInt32( context, kSrcInstruction, nHint, m_nSrcInstruction, defaults );
}

// ---- Call infos ----

void CZelto_CallInfo::SaveToOV3( COV3TransferSaveContext &context ) const
{
	if ( Writes( context, m_PortName.IsEmpty() ) )
		ZeltoRecordAddText( context, kPortName, m_PortName.String() );
	if ( Writes( context, false ) )
		ZeltoRecordAddInt32( context, kEditorNodeID, m_nEditorNodeID );
	SaveRegisterMap( context, m_RegisterMap );
	if ( Writes( context, false ) )
		ZeltoRecordAddInt32( context, kCallMethodID, m_CallMethodID );
	if ( Writes( context, false ) )
		ZeltoRecordAddInt32( context, kSrcChunk, m_nSrcChunk );
	if ( Writes( context, false ) )
		ZeltoRecordAddInt32( context, kSrcInstruction, m_nSrcInstruction );
}

void CZelto_CallInfo::LoadFromOV3( COV3TransferLoadContext &context )
{
	const ZeltoRecordDefaults_t &defaults = ZeltoRecordDefaultsFor( context, &CZelto_CallInfo::GetOV3ClassDefaults );
	uint32_t nHint = 0;
	ZeltoRecordLoadSymbol( context, kPortName, nHint, m_PortName, defaults );
	ZeltoRecordLoadInt32( context, kEditorNodeID, nHint, m_nEditorNodeID.m_Value, defaults );
	LoadRegisterMap( context, nHint, m_RegisterMap, defaults );
	ZeltoRecordLoadInt32( context, kCallMethodID, nHint, m_CallMethodID.m_Value, defaults );
	ZeltoRecordLoadInt32( context, kSrcChunk, nHint, m_nSrcChunk.m_Value, defaults );
	ZeltoRecordLoadInt32( context, kSrcInstruction, nHint, m_nSrcInstruction, defaults );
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
	{
		if ( Writes( context, member.m_Symbol.IsEmpty() ) )
			ZeltoRecordAddText( context, member.m_Name, member.m_Symbol.String() );
	}
}

void CZelto_OutputConnection::LoadFromOV3( COV3TransferLoadContext &context )
{
	const ZeltoRecordDefaults_t &defaults = ZeltoRecordDefaultsFor( context, &CZelto_OutputConnection::GetOV3ClassDefaults );
	uint32_t nHint = 0;
	ZeltoRecordLoadSymbol( context, kSourceOutput, nHint, m_SourceOutput, defaults );
	ZeltoRecordLoadSymbol( context, kTargetEntity, nHint, m_TargetEntity, defaults );
	ZeltoRecordLoadSymbol( context, kTargetInput, nHint, m_TargetInput, defaults );
	ZeltoRecordLoadSymbol( context, kParam, nHint, m_Param, defaults );
}

// ---- Arguments ----

void CZeltoRuntimeMethodArg::SaveToOV3( COV3TransferSaveContext &context ) const
{
	if ( Writes( context, m_Name.m_nToken == 0 ) )
		ZeltoRecordAddText( context, kName, m_Name.Get() );
	if ( Writes( context, m_Description.IsEmpty() ) )
		ZeltoRecordAddText( context, kDescription, m_Description.Get() );
	if ( Writes( context, false ) )
		ZeltoRecordAddFullType( context, kType, m_Type );
}

void CZeltoRuntimeMethodArg::LoadVectorFromOV3( COV3TransferLoadContext &context, const COV3MemberName &name, uint32_t &nHint,
	CUtlLeanVector<CZeltoRuntimeMethodArg> &args, const ZeltoRecordDefaults_t &ownerDefaults )
{
	Orvane3 *pMember = ZeltoRecordFindMember( context, name, nHint );
	const Orvane3 *pNode = pMember;
	if ( pMember )
		context.PushMemberName( name );
	else if ( context.KeepsAbsentMembers() )
		return;
	else
	{
		pNode = ZeltoFindRecordDefault( ownerDefaults, name );
		if ( !pNode )
			pNode = &Orvane3::GlobalNull;
	}

	const int nCount = pNode->IsArray() ? pNode->GetArrayCount() : 0;
	ZeltoSizeLoadedVector( context, args, nCount );
	const ZeltoRecordDefaults_t &defaults = ZeltoRecordDefaultsFor( context, &CZeltoRuntimeMethodArg::GetOV3ClassDefaults );
	// Reading elements normalises a packed array of the document being read.
	Orvane3 *pArray = const_cast<Orvane3 *>( pNode );
	for ( int i = 0; i < nCount; ++i )
	{
		context.PushArrayIndex( i );
		if ( const Orvane3 *pElement = pArray->GetArrayElement( i ) )
		{
			CZeltoRuntimeMethodArg &arg = args[ i ];
			ZeltoRecordLoadNested( context, *pElement, [ & ] {
				uint32_t nElementHint = 0;
				ZeltoRecordLoadMember(
					context, kName, nElementHint, defaults, [ & ]( const Orvane3 &node ) { arg.m_Name.Set( node.GetString() ); } );
				ZeltoRecordLoadText( context, kDescription, nElementHint, arg.m_Description, defaults );
				ZeltoRecordLoadFullType( context, kType, nElementHint, arg.m_Type, defaults );
			} );
		}
		context.PopPath();
	}
	if ( pMember )
		context.PopPath();
}

// ---- Public outputs ----

void CZelto_PublicOutput::SaveToOV3( COV3TransferSaveContext &context ) const
{
	if ( Writes( context, m_Name.IsEmpty() ) )
		ZeltoRecordAddText( context, kName, m_Name.String() );
	if ( Writes( context, m_Description.IsEmpty() ) )
		ZeltoRecordAddText( context, kDescription, m_Description.Get() );
	if ( !Writes( context, m_Args.IsEmpty() ) )
		return;
	Orvane3 *pMember = ZeltoRecordAddMember( context, kArgs );
	const int nCount = m_Args.Count();
	pMember->SetArrayCount( nCount );
	context.AddScratchBytes( uint64_t( nCount ) * sizeof( CZeltoRuntimeMethodArg ) );
	for ( int i = 0; i < nCount; ++i )
	{
		Orvane3 *pElement = pMember->GetArrayElement( i );
		pElement->MakeEmptyTable();
		ZeltoRecordSaveNested( context, pElement, [ & ] { m_Args[ i ].SaveToOV3( context ); } );
	}
}

void CZelto_PublicOutput::LoadFromOV3( COV3TransferLoadContext &context )
{
	const ZeltoRecordDefaults_t &defaults = ZeltoRecordDefaultsFor( context, &CZelto_PublicOutput::GetOV3ClassDefaults );
	uint32_t nHint = 0;
	ZeltoRecordLoadSymbol( context, kName, nHint, m_Name, defaults );
	ZeltoRecordLoadText( context, kDescription, nHint, m_Description, defaults );
	CZeltoRuntimeMethodArg::LoadVectorFromOV3( context, kArgs, nHint, m_Args, defaults );

	// The older form: one argument of the type "m_ParamType" names, after the listed ones.
	Orvane3 *pCurrent = context.GetCurrentNode();
	Orvane3 *pParamType = pCurrent && pCurrent->IsTable() ? pCurrent->FindMember( kParamType ) : nullptr;
	if ( !pParamType )
		return;
	context.PushMemberName( kParamType );
	CZeltoValueFullType type;
	ZeltoRecordNodeToFullType( context, *pParamType, type );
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
