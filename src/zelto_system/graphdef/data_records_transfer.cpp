// Variables, constants, domain values and blackboard references to and from documents.
//
// Members in the order written and read ("skippable": left out when empty by a filtered save):
//   variable   m_Name (skippable), m_Description (skippable), m_Type, m_DefaultValue (skippable), m_nKeysSource,
//              m_bIsPublicBlackboardVariable, m_bIsObservable, m_nEditorNodeID
//   constant   m_Type, m_Value (skippable)
//   domain     m_nType, m_Value (skippable, a case-sensitive symbol), m_RequiredRuntimeType
//   blackboard m_hBlackboardResource (skippable), m_BlackboardResource (skippable), m_nNodeID,
//              m_NodeName (skippable, a case-insensitive symbol)
// Enumerations are written by enumerator name, a value without one as its decimal text.
#include "zelto_system/graphdef/data_records.h"
#include "zelto_system/graphdef/record_transfer.h"
#include "zelto_system/graphdef/resource_transfer.h"

namespace
{

constexpr COV3MemberName kName = OV3_MEMBER_NAME( "m_Name" );
constexpr COV3MemberName kDescription = OV3_MEMBER_NAME( "m_Description" );
constexpr COV3MemberName kType = OV3_MEMBER_NAME( "m_Type" );
constexpr COV3MemberName kDefaultValue = OV3_MEMBER_NAME( "m_DefaultValue" );
constexpr COV3MemberName kKeysSource = OV3_MEMBER_NAME( "m_nKeysSource" );
constexpr COV3MemberName kIsPublicBlackboardVariable = OV3_MEMBER_NAME( "m_bIsPublicBlackboardVariable" );
constexpr COV3MemberName kIsObservable = OV3_MEMBER_NAME( "m_bIsObservable" );
constexpr COV3MemberName kEditorNodeID = OV3_MEMBER_NAME( "m_nEditorNodeID" );

constexpr COV3MemberName kValue = OV3_MEMBER_NAME( "m_Value" );

constexpr COV3MemberName kDomainValueType = OV3_MEMBER_NAME( "m_nType" );
constexpr COV3MemberName kRequiredRuntimeType = OV3_MEMBER_NAME( "m_RequiredRuntimeType" );

constexpr COV3MemberName kBlackboardResourceHandle = OV3_MEMBER_NAME( "m_hBlackboardResource" );
constexpr COV3MemberName kBlackboardResource = OV3_MEMBER_NAME( "m_BlackboardResource" );
constexpr COV3MemberName kNodeID = OV3_MEMBER_NAME( "m_nNodeID" );
constexpr COV3MemberName kNodeName = OV3_MEMBER_NAME( "m_NodeName" );

// A member the save writes: allowed by the filter, and not a skippable one that is empty under a filter.
bool Writes( COV3TransferSaveContext &context, bool bSkippableAndEmpty )
{
	return ZeltoRecordSaveAllows( context ) && !( bSkippableAndEmpty && ZeltoRecordSaveSkipsEmpty( context ) );
}

} // namespace

// ---- Variables ----

void CZelto_Variable::SaveToOV3( COV3TransferSaveContext &context ) const
{
	if ( Writes( context, m_Name.IsEmpty() ) )
		ZeltoRecordAddText( context, kName, m_Name.String() );
	if ( Writes( context, m_Description.IsEmpty() ) )
		ZeltoRecordAddText( context, kDescription, m_Description.Get() );
	if ( Writes( context, false ) )
		ZeltoRecordAddFullType( context, kType, m_Type );
	if ( Writes( context, m_DefaultValue.IsNull() ) )
		ZeltoRecordAddDocument( context, kDefaultValue, m_DefaultValue );
	if ( Writes( context, false ) )
		ZeltoRecordAddEnum( context, kKeysSource, g_SchemaEnum_ZeltoVariableKeysSource_t, int64_t( m_nKeysSource ) );
	if ( Writes( context, false ) )
		ZeltoRecordAddBool( context, kIsPublicBlackboardVariable, m_bIsPublicBlackboardVariable );
	if ( Writes( context, false ) )
		ZeltoRecordAddBool( context, kIsObservable, m_bIsObservable );
	if ( Writes( context, false ) )
		ZeltoRecordAddInt32( context, kEditorNodeID, m_nEditorNodeID );
}

void CZelto_Variable::LoadFromOV3( COV3TransferLoadContext &context )
{
	const ZeltoRecordDefaults_t &defaults = ZeltoRecordDefaultsFor( context, &CZelto_Variable::GetOV3ClassDefaults );
	uint32_t nHint = 0;
	ZeltoRecordLoadSymbol( context, kName, nHint, m_Name, defaults );
	ZeltoRecordLoadText( context, kDescription, nHint, m_Description, defaults );
	ZeltoRecordLoadFullType( context, kType, nHint, m_Type, defaults );
	ZeltoRecordLoadDocument( context, kDefaultValue, nHint, m_DefaultValue, defaults );
	int32_t nKeysSource = int32_t( m_nKeysSource );
	ZeltoRecordLoadEnum( context, kKeysSource, nHint, g_SchemaEnum_ZeltoVariableKeysSource_t, nKeysSource, defaults );
	m_nKeysSource = ZeltoVariableKeysSource_t( nKeysSource );
	ZeltoRecordLoadBool( context, kIsPublicBlackboardVariable, nHint, m_bIsPublicBlackboardVariable, defaults );
	ZeltoRecordLoadBool( context, kIsObservable, nHint, m_bIsObservable, defaults );
	ZeltoRecordLoadInt32( context, kEditorNodeID, nHint, m_nEditorNodeID.m_Value, defaults );
}

// ---- Constants ----

void CZelto_Constant::SaveToOV3( COV3TransferSaveContext &context ) const
{
	if ( Writes( context, false ) )
		ZeltoRecordAddFullType( context, kType, m_Type );
	if ( Writes( context, m_Value.IsNull() ) )
		ZeltoRecordAddDocument( context, kValue, m_Value );
}

void CZelto_Constant::LoadFromOV3( COV3TransferLoadContext &context )
{
	const ZeltoRecordDefaults_t &defaults = ZeltoRecordDefaultsFor( context, &CZelto_Constant::GetOV3ClassDefaults );
	uint32_t nHint = 0;
	ZeltoRecordLoadFullType( context, kType, nHint, m_Type, defaults );
	ZeltoRecordLoadDocument( context, kValue, nHint, m_Value, defaults );
}

// ---- Domain values ----

void CZelto_DomainValue::SaveToOV3( COV3TransferSaveContext &context ) const
{
	if ( Writes( context, false ) )
		ZeltoRecordAddEnum( context, kDomainValueType, g_SchemaEnum_ZeltoDomainValueType_t, int64_t( m_nType ) );
	if ( Writes( context, m_Value.IsNull() ) )
		ZeltoRecordAddText( context, kValue, m_Value.String() );
	if ( Writes( context, false ) )
		ZeltoRecordAddFullType( context, kRequiredRuntimeType, m_RequiredRuntimeType );
}

void CZelto_DomainValue::LoadFromOV3( COV3TransferLoadContext &context )
{
	const ZeltoRecordDefaults_t &defaults = ZeltoRecordDefaultsFor( context, &CZelto_DomainValue::GetOV3ClassDefaults );
	uint32_t nHint = 0;
	int32_t nType = int32_t( m_nType );
	ZeltoRecordLoadEnum( context, kDomainValueType, nHint, g_SchemaEnum_ZeltoDomainValueType_t, nType, defaults );
	m_nType = ZeltoDomainValueType_t( nType );
	ZeltoRecordLoadSymbolCaseSensitive( context, kValue, nHint, m_Value, defaults );
	ZeltoRecordLoadFullType( context, kRequiredRuntimeType, nHint, m_RequiredRuntimeType, defaults );
}

// ---- Blackboard references ----

void CZelto_BlackboardReference::SaveToOV3( COV3TransferSaveContext &context ) const
{
	if ( Writes( context, m_hBlackboardResource.IsNull() ) )
	{
		if ( !context.GetSaveFilter() )
		{
			CResourceNameBuffer name;
			m_hBlackboardResource.GetResourceName( name );
			ZeltoRecordAddText( context, kBlackboardResourceHandle, name.Get(), OV3_SUBTYPE_STRING_RESOURCE );
		}
		else
		{
			// A host's save writes handles its own way; without its interface the member is not written.
			static constexpr COV3MemberName kInterface = OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_RESOURCE_SAVE );
			if ( auto *pInterface = context.GetTransferInterface<IOV3TransferInterface_ResourceSave>( kInterface, false ) )
				pInterface->SaveResourceHandle(
					context, ZeltoRecordAddMember( context, kBlackboardResourceHandle ), ZeltoResourceTypeCode, m_hBlackboardResource );
		}
	}
	if ( Writes( context, m_BlackboardResource.IsEmpty() ) )
		ZeltoRecordAddText( context, kBlackboardResource, m_BlackboardResource.String() );
	if ( Writes( context, false ) )
		ZeltoRecordAddInt32( context, kNodeID, m_nNodeID );
	if ( Writes( context, m_NodeName.IsNull() ) )
		ZeltoRecordAddText( context, kNodeName, m_NodeName.String() );
}

void CZelto_BlackboardReference::LoadFromOV3( COV3TransferLoadContext &context )
{
	const ZeltoRecordDefaults_t &defaults = ZeltoRecordDefaultsFor( context, &CZelto_BlackboardReference::GetOV3ClassDefaults );
	uint32_t nHint = 0;
	ZeltoRecordLoadMember( context, kBlackboardResourceHandle, nHint, defaults,
		[ & ]( const Orvane3 &node ) { ZeltoLoadGraphResourceHandle( context, node, m_hBlackboardResource ); } );
	ZeltoRecordLoadSymbol( context, kBlackboardResource, nHint, m_BlackboardResource, defaults );
	ZeltoRecordLoadInt32( context, kNodeID, nHint, m_nNodeID.m_Value, defaults );
	ZeltoRecordLoadSymbolCaseInsensitive( context, kNodeName, nHint, m_NodeName, defaults );
}

// ---- Class defaults ----

ZELTO_RECORD_CLASS_DEFAULTS( CZelto_Variable )
ZELTO_RECORD_CLASS_DEFAULTS( CZelto_Constant )
ZELTO_RECORD_CLASS_DEFAULTS( CZelto_DomainValue )
ZELTO_RECORD_CLASS_DEFAULTS( CZelto_BlackboardReference )
