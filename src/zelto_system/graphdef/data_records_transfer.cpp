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

// Converts four record types to and from documents, each through a save and a load half that must
// agree on the member keys. Saving wraps the context in a COV3RecordSaver, whose Allows decides
// whether a member is written. Loading wraps it in a COV3RecordLoader, which is also given the
// class defaults, and passes members to a converter where a plain string, bool or integer read is
// not enough. Both halves use the same key constants, so changing one alters what is written and
// what is looked up together, and documents saved under the old key no longer match.
constexpr COV3MemberName kName = OV3_MEMBER_NAME( "m_Name" );
constexpr COV3MemberName kDescription = OV3_MEMBER_NAME( "m_Description" );
// Shared by variables and constants; a domain value keeps its type under m_nType instead.
constexpr COV3MemberName kType = OV3_MEMBER_NAME( "m_Type" );
constexpr COV3MemberName kDefaultValue = OV3_MEMBER_NAME( "m_DefaultValue" );
constexpr COV3MemberName kKeysSource = OV3_MEMBER_NAME( "m_nKeysSource" );
constexpr COV3MemberName kIsPublicBlackboardVariable = OV3_MEMBER_NAME( "m_bIsPublicBlackboardVariable" );
constexpr COV3MemberName kIsObservable = OV3_MEMBER_NAME( "m_bIsObservable" );
constexpr COV3MemberName kEditorNodeID = OV3_MEMBER_NAME( "m_nEditorNodeID" );

// One key with two kinds of content: a constant stores a document under it, a domain value the
// text of a symbol.
constexpr COV3MemberName kValue = OV3_MEMBER_NAME( "m_Value" );

constexpr COV3MemberName kDomainValueType = OV3_MEMBER_NAME( "m_nType" );
constexpr COV3MemberName kRequiredRuntimeType = OV3_MEMBER_NAME( "m_RequiredRuntimeType" );

constexpr COV3MemberName kBlackboardResourceHandle = OV3_MEMBER_NAME( "m_hBlackboardResource" );
constexpr COV3MemberName kBlackboardResource = OV3_MEMBER_NAME( "m_BlackboardResource" );
constexpr COV3MemberName kNodeID = OV3_MEMBER_NAME( "m_nNodeID" );
constexpr COV3MemberName kNodeName = OV3_MEMBER_NAME( "m_NodeName" );

} // namespace

// ---- Variables ----

void CZelto_Variable::SaveToOV3( COV3TransferSaveContext &context ) const
{
	COV3RecordSaver save( context );
	ZeltoAddMemberSymbol( context, kName, m_Name );
	save.String( kDescription, m_Description );
	// Allows gets no emptiness flag here, so the type is offered for saving whatever it holds.
	if ( save.Allows() )
		ZeltoAddMemberFullType( context, kType, m_Type );
	// A null default passes true, which lets a filtered save leave the member out.
	if ( save.Allows( m_DefaultValue.IsNull() ) )
		ZeltoAddMemberDocument( context, kDefaultValue, m_DefaultValue );
	if ( save.Allows() )
		ZeltoAddMemberEnum( context, kKeysSource, g_SchemaEnum_ZeltoVariableKeysSource_t, int64_t( m_nKeysSource ) );
	save.Bool( kIsPublicBlackboardVariable, m_bIsPublicBlackboardVariable );
	save.Bool( kIsObservable, m_bIsObservable );
	save.Int32( kEditorNodeID, m_nEditorNodeID );
}

void CZelto_Variable::LoadFromOV3( COV3TransferLoadContext &context )
{
	COV3RecordLoader load( context, CZelto_Variable::GetOV3ClassDefaults() );
	load.Member( kName, m_Name, &ZeltoConvertSymbol );
	load.String( kDescription, m_Description );
	load.Member( kType, m_Type, &ZeltoConvertFullType );
	load.Member( kDefaultValue, m_DefaultValue, &ZeltoConvertDocument );
	// The loader fills an int32_t, so the enum takes a detour through a local. The local starts
	// from the current value: if the loader leaves it untouched, the cast back changes nothing.
	int32_t nKeysSource = int32_t( m_nKeysSource );
	load.Member( kKeysSource, nKeysSource, ZeltoConvertEnum{ g_SchemaEnum_ZeltoVariableKeysSource_t } );
	// The cast makes no range check; whatever number the converter delivers is stored, with or
	// without an enumerator.
	m_nKeysSource = ZeltoVariableKeysSource_t( nKeysSource );
	load.Bool( kIsPublicBlackboardVariable, m_bIsPublicBlackboardVariable );
	load.Bool( kIsObservable, m_bIsObservable );
	// Loading writes straight into the integer inside the ID, while the save passes the ID object
	// itself.
	load.Int32( kEditorNodeID, m_nEditorNodeID.m_Value );
}

// ---- Constants ----

void CZelto_Constant::SaveToOV3( COV3TransferSaveContext &context ) const
{
	COV3RecordSaver save( context );
	if ( save.Allows() )
		ZeltoAddMemberFullType( context, kType, m_Type );
	// Only null counts as empty: a stored 0 or false is a value and is not offered for skipping.
	if ( save.Allows( m_Value.IsNull() ) )
		ZeltoAddMemberDocument( context, kValue, m_Value );
}

void CZelto_Constant::LoadFromOV3( COV3TransferLoadContext &context )
{
	COV3RecordLoader load( context, CZelto_Constant::GetOV3ClassDefaults() );
	load.Member( kType, m_Type, &ZeltoConvertFullType );
	load.Member( kValue, m_Value, &ZeltoConvertDocument );
}

// ---- Domain values ----

void CZelto_DomainValue::SaveToOV3( COV3TransferSaveContext &context ) const
{
	COV3RecordSaver save( context );
	if ( save.Allows() )
		ZeltoAddMemberEnum( context, kDomainValueType, g_SchemaEnum_ZeltoDomainValueType_t, int64_t( m_nType ) );
	// The symbol goes out as plain text with its case kept, since the load makes a case-sensitive
	// symbol of it again: "Idle" and "idle" must stay two values.
	save.String( kValue, m_Value.String() );
	if ( save.Allows() )
		ZeltoAddMemberFullType( context, kRequiredRuntimeType, m_RequiredRuntimeType );
}

void CZelto_DomainValue::LoadFromOV3( COV3TransferLoadContext &context )
{
	COV3RecordLoader load( context, CZelto_DomainValue::GetOV3ClassDefaults() );
	int32_t nType = int32_t( m_nType );
	load.Member( kDomainValueType, nType, ZeltoConvertEnum{ g_SchemaEnum_ZeltoDomainValueType_t } );
	m_nType = ZeltoDomainValueType_t( nType );
	load.Member( kValue, m_Value, &ZeltoConvertSymbolCaseSensitive );
	load.Member( kRequiredRuntimeType, m_RequiredRuntimeType, &ZeltoConvertFullType );
}

// ---- Blackboard references ----

void CZelto_BlackboardReference::SaveToOV3( COV3TransferSaveContext &context ) const
{
	COV3RecordSaver save( context );
	if ( save.Allows( m_hBlackboardResource.IsNull() ) )
	{
		// Without a save filter the handle is stored as its resource name, in text marked with the
		// resource subtype. With a filter the form is left to the host's interface.
		if ( !context.GetSaveFilter() )
		{
			CResourceNameBuffer name;
			m_hBlackboardResource.GetResourceName( name );
			ZeltoAddMemberText( context, kBlackboardResourceHandle, name.Get(), OV3_SUBTYPE_STRING_RESOURCE );
		}
		else
		{
			// A host's save writes handles its own way; without its interface the member is not written.
			static constexpr COV3MemberName kInterface = OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_RESOURCE_SAVE );
			// AddMember runs only after the interface is found, so a missing interface leaves no
			// empty member behind.
			if ( auto *pInterface = context.GetTransferInterface<IOV3TransferInterface_ResourceSave>( kInterface, false ) )
				pInterface->SaveResourceHandle( context, context.AddMember( kBlackboardResourceHandle ), ZeltoResourceTypeCode, m_hBlackboardResource );
		}
	}
	ZeltoAddMemberSymbol( context, kBlackboardResource, m_BlackboardResource );
	save.Int32( kNodeID, m_nNodeID );
	save.String( kNodeName, m_NodeName.String() );
}

void CZelto_BlackboardReference::LoadFromOV3( COV3TransferLoadContext &context )
{
	COV3RecordLoader load( context, CZelto_BlackboardReference::GetOV3ClassDefaults() );
	// The key can hold a resource name or whatever the host's interface wrote, so reading it is
	// left to a function of its own.
	load.Member( kBlackboardResourceHandle, m_hBlackboardResource, &ZeltoLoadGraphResourceHandleMember );
	load.Member( kBlackboardResource, m_BlackboardResource, &ZeltoConvertSymbol );
	load.Int32( kNodeID, m_nNodeID.m_Value );
	// Node names ignore case, unlike domain values: "Health" and "health" load as equal symbols.
	load.Member( kNodeName, m_NodeName, &ZeltoConvertSymbolCaseInsensitive );
}

// ---- Class defaults ----

ZELTO_RECORD_CLASS_DEFAULTS( CZelto_Variable )
ZELTO_RECORD_CLASS_DEFAULTS( CZelto_Constant )
ZELTO_RECORD_CLASS_DEFAULTS( CZelto_DomainValue )
ZELTO_RECORD_CLASS_DEFAULTS( CZelto_BlackboardReference )
