// Construction, destruction and moves of the data records; the schema descriptions of the records and of their two
// enumerations.
#include "zelto_system/graphdef/data_records.h"

#include <utility>

#include "zelto_system/graphdef/record_nodes.h"
#include "zelto_system/graphdef/record_transfer.h"
#include "zelto_system/values/schema_glue.h"

CZelto_Variable::CZelto_Variable() { ZeltoInitRecordNode( m_DefaultValue ); }

CZelto_Variable::~CZelto_Variable() { ZeltoReleaseRecordNode( m_DefaultValue ); }

CZelto_Variable::CZelto_Variable( CZelto_Variable &&other ) noexcept : CZelto_Variable() { *this = std::move( other ); }

CZelto_Variable &CZelto_Variable::operator=( CZelto_Variable &&other ) noexcept
{
	if ( this == &other )
		return *this;
	m_Name = other.m_Name;
	m_Description = std::move( other.m_Description );
	m_Type = std::move( other.m_Type );
	ZeltoMoveRecordNode( m_DefaultValue, other.m_DefaultValue );
	m_nStorageOffset = other.m_nStorageOffset;
	m_nKeysSource = other.m_nKeysSource;
	m_bIsPublicBlackboardVariable = other.m_bIsPublicBlackboardVariable;
	m_bIsObservable = other.m_bIsObservable;
	m_nEditorNodeID = other.m_nEditorNodeID;
	return *this;
}

CZelto_Constant::CZelto_Constant() { ZeltoInitRecordNode( m_Value ); }

CZelto_Constant::~CZelto_Constant() { ZeltoReleaseRecordNode( m_Value ); }

CZelto_Constant::CZelto_Constant( CZelto_Constant &&other ) noexcept : CZelto_Constant() { *this = std::move( other ); }

CZelto_Constant &CZelto_Constant::operator=( CZelto_Constant &&other ) noexcept
{
	if ( this == &other )
		return *this;
	m_Type = std::move( other.m_Type );
	ZeltoMoveRecordNode( m_Value, other.m_Value );
	m_nStorageOffset = other.m_nStorageOffset;
	return *this;
}

namespace
{

// ---- Enumerations ----

// Metadata values of texts point at the text pointer.
const char *const kKeysSourceNames[] = { "Private", "Code", "Parent Map", "Parent MSHD", "Parent XML" };
const SchemaMetadataEntry_t kKeysSourceMetadata[][ 1 ] = {
	{ { "MPropertyFriendlyName", &kKeysSourceNames[ 0 ] } },
	{ { "MPropertyFriendlyName", &kKeysSourceNames[ 1 ] } },
	{ { "MPropertyFriendlyName", &kKeysSourceNames[ 2 ] } },
	{ { "MPropertyFriendlyName", &kKeysSourceNames[ 3 ] } },
	{ { "MPropertyFriendlyName", &kKeysSourceNames[ 4 ] } },
	{ { "MPropertySuppressEnumerator", nullptr } },
};
const SchemaEnumeratorInfo_t kKeysSourceEnumerators[] = {
	{ "PRIVATE", int64_t( ZeltoVariableKeysSource_t::PRIVATE ), 1, kKeysSourceMetadata[ 0 ] },
	{ "CPP", int64_t( ZeltoVariableKeysSource_t::CPP ), 1, kKeysSourceMetadata[ 1 ] },
	{ "WRLD", int64_t( ZeltoVariableKeysSource_t::WRLD ), 1, kKeysSourceMetadata[ 2 ] },
	{ "MSHD", int64_t( ZeltoVariableKeysSource_t::MSHD ), 1, kKeysSourceMetadata[ 3 ] },
	{ "XML", int64_t( ZeltoVariableKeysSource_t::XML ), 1, kKeysSourceMetadata[ 4 ] },
	{ "COUNT", int64_t( ZeltoVariableKeysSource_t::COUNT ), 1, kKeysSourceMetadata[ 5 ] },
};

const char *const kDomainValueTypeNames[] = { "Invalid", "Parent Map Entity", "Parent XML Panel" };
const SchemaMetadataEntry_t kDomainValueTypeMetadata[][ 1 ] = {
	{ { "MPropertyFriendlyName", &kDomainValueTypeNames[ 0 ] } },
	{ { "MPropertyFriendlyName", &kDomainValueTypeNames[ 1 ] } },
	{ { "MPropertyFriendlyName", &kDomainValueTypeNames[ 2 ] } },
};
const SchemaEnumeratorInfo_t kDomainValueTypeEnumerators[] = {
	{ "INVALID", int64_t( ZeltoDomainValueType_t::INVALID ), 1, kDomainValueTypeMetadata[ 0 ] },
	{ "ENTITY_NAME", int64_t( ZeltoDomainValueType_t::ENTITY_NAME ), 1, kDomainValueTypeMetadata[ 1 ] },
	{ "PANEL_ID", int64_t( ZeltoDomainValueType_t::PANEL_ID ), 1, kDomainValueTypeMetadata[ 2 ] },
	{ "COUNT", int64_t( ZeltoDomainValueType_t::COUNT ), 0, nullptr },
};

// ---- Records ----

SchemaType_t *SymbolType( const CZeltoSchemaFieldTypes &types ) { return types.Atomic( "ZeltoSymbol_t", 16, 8 ); }
SchemaType_t *FullTypeType( const CZeltoSchemaFieldTypes &types )
{
	return types.Atomic( "CZeltoValueFullType", int32_t( sizeof( CZeltoValueFullType ) ), int32_t( alignof( CZeltoValueFullType ) ) );
}
SchemaType_t *DocumentType( const CZeltoSchemaFieldTypes &types ) { return types.Atomic( "Orvane3", 16, 8 ); }

void ResolveVariableTypes( CZeltoSchemaFieldTypes &types )
{
	types.Set( 0, SymbolType( types ) );
	types.Set( 1, types.Atomic( "CUtlString", 8, 8 ) );
	types.Set( 2, FullTypeType( types ) );
	types.Set( 3, DocumentType( types ) );
	types.Set( 4, types.Enum( "ZeltoVariableKeysSource_t" ) );
	types.Set( 7, types.Class( "ZeltoDocNodeID_t" ) );
}

SchemaFieldInfo_t g_VariableFields[] = {
	ZELTO_SCHEMA_FIELD( CZelto_Variable, m_Name, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZelto_Variable, m_Description, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZelto_Variable, m_Type, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZelto_Variable, m_DefaultValue, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZelto_Variable, m_nKeysSource, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZelto_Variable, m_bIsPublicBlackboardVariable, SCHEMA_BUILTIN_BOOL ),
	ZELTO_SCHEMA_FIELD( CZelto_Variable, m_bIsObservable, SCHEMA_BUILTIN_BOOL ),
	ZELTO_SCHEMA_FIELD( CZelto_Variable, m_nEditorNodeID, SCHEMA_BUILTIN_NONE ),
};

void ResolveConstantTypes( CZeltoSchemaFieldTypes &types )
{
	types.Set( 0, FullTypeType( types ) );
	types.Set( 1, DocumentType( types ) );
}

SchemaFieldInfo_t g_ConstantFields[] = {
	ZELTO_SCHEMA_FIELD( CZelto_Constant, m_Type, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZelto_Constant, m_Value, SCHEMA_BUILTIN_NONE ),
};

void ResolveDomainValueTypes( CZeltoSchemaFieldTypes &types )
{
	types.Set( 0, types.Enum( "ZeltoDomainValueType_t" ) );
	types.Set( 1, types.Atomic( "CGlobalSymbolCaseSensitive", 8, 8 ) );
	types.Set( 2, FullTypeType( types ) );
}

SchemaFieldInfo_t g_DomainValueFields[] = {
	ZELTO_SCHEMA_FIELD( CZelto_DomainValue, m_nType, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZelto_DomainValue, m_Value, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZelto_DomainValue, m_RequiredRuntimeType, SCHEMA_BUILTIN_NONE ),
};

void ResolveBlackboardReferenceTypes( CZeltoSchemaFieldTypes &types )
{
	// A strong handle over the resource type of graph definitions.
	types.Set( 0, types.Template( "CStrongHandle", 8, 8, types.Atomic( "InfoForResourceTypeIZeltoGraphDef", 1, 1 ) ) );
	types.Set( 1, SymbolType( types ) );
	types.Set( 2, types.Class( "ZeltoDocNodeID_t" ) );
	types.Set( 3, types.Atomic( "CGlobalSymbol", 8, 8 ) );
}

SchemaFieldInfo_t g_BlackboardReferenceFields[] = {
	ZELTO_SCHEMA_FIELD( CZelto_BlackboardReference, m_hBlackboardResource, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZelto_BlackboardReference, m_BlackboardResource, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZelto_BlackboardReference, m_nNodeID, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CZelto_BlackboardReference, m_NodeName, SCHEMA_BUILTIN_NONE ),
};

// The getters of the class-defaults documents.
const SchemaMetadataEntry_t kClassDefaults_CZelto_Variable[] = { { ZELTO_SCHEMA_META_CLASS_DEFAULTS, reinterpret_cast<const void *>( &CZelto_Variable::GetOV3ClassDefaults ) } };
const SchemaMetadataEntry_t kClassDefaults_CZelto_Constant[] = { { ZELTO_SCHEMA_META_CLASS_DEFAULTS, reinterpret_cast<const void *>( &CZelto_Constant::GetOV3ClassDefaults ) } };
const SchemaMetadataEntry_t kClassDefaults_CZelto_DomainValue[] = { { ZELTO_SCHEMA_META_CLASS_DEFAULTS, reinterpret_cast<const void *>( &CZelto_DomainValue::GetOV3ClassDefaults ) } };
const SchemaMetadataEntry_t kClassDefaults_CZelto_BlackboardReference[] = { { ZELTO_SCHEMA_META_CLASS_DEFAULTS, reinterpret_cast<const void *>( &CZelto_BlackboardReference::GetOV3ClassDefaults ) } };

} // namespace

SchemaEnumInfo_t g_SchemaEnum_ZeltoVariableKeysSource_t = { nullptr, "ZeltoVariableKeysSource_t", uint8_t( sizeof( ZeltoVariableKeysSource_t ) ),
	uint8_t( alignof( ZeltoVariableKeysSource_t ) ), 0, uint16_t( ARRAYSIZE( kKeysSourceEnumerators ) ), kKeysSourceEnumerators, 0, nullptr,
	nullptr };
SchemaEnumInfo_t g_SchemaEnum_ZeltoDomainValueType_t = { nullptr, "ZeltoDomainValueType_t", uint8_t( sizeof( ZeltoDomainValueType_t ) ),
	uint8_t( alignof( ZeltoDomainValueType_t ) ), 0, uint16_t( ARRAYSIZE( kDomainValueTypeEnumerators ) ), kDomainValueTypeEnumerators, 0,
	nullptr, nullptr };

SchemaClassInfo_t g_SchemaClass_CZelto_Variable = ZeltoSchemaClassInfo<CZelto_Variable>( "CZelto_Variable", g_VariableFields,
	SCHEMA_CLASS_FLAG_ALLOCATABLE, &CZelto_Variable::SchemaClassInfoCallback,
	ZeltoSchemaClassExtras_t{}.WithMetadata( kClassDefaults_CZelto_Variable ) );
SchemaClassInfo_t g_SchemaClass_CZelto_Constant = ZeltoSchemaClassInfo<CZelto_Constant>( "CZelto_Constant", g_ConstantFields,
	SCHEMA_CLASS_FLAG_ALLOCATABLE, &CZelto_Constant::SchemaClassInfoCallback,
	ZeltoSchemaClassExtras_t{}.WithMetadata( kClassDefaults_CZelto_Constant ) );
SchemaClassInfo_t g_SchemaClass_CZelto_DomainValue = ZeltoSchemaClassInfo<CZelto_DomainValue>( "CZelto_DomainValue", g_DomainValueFields,
	SCHEMA_CLASS_FLAG_ALLOCATABLE, &CZelto_DomainValue::SchemaClassInfoCallback,
	ZeltoSchemaClassExtras_t{}.WithMetadata( kClassDefaults_CZelto_DomainValue ) );
SchemaClassInfo_t g_SchemaClass_CZelto_BlackboardReference = ZeltoSchemaClassInfo<CZelto_BlackboardReference>( "CZelto_BlackboardReference",
	g_BlackboardReferenceFields, SCHEMA_CLASS_FLAG_ALLOCATABLE, &CZelto_BlackboardReference::SchemaClassInfoCallback,
	ZeltoSchemaClassExtras_t{}.WithMetadata( kClassDefaults_CZelto_BlackboardReference ) );

intptr_t CZelto_Variable::SchemaClassInfoCallback( uint32_t nOperation, void *pArgument )
{
	return ZeltoSchemaClassCallback<CZelto_Variable, g_SchemaClass_CZelto_Variable, ZELTO_SCHEMA_GLUE_FACTORY, &ResolveVariableTypes>(
		nOperation, pArgument );
}

intptr_t CZelto_Constant::SchemaClassInfoCallback( uint32_t nOperation, void *pArgument )
{
	return ZeltoSchemaClassCallback<CZelto_Constant, g_SchemaClass_CZelto_Constant, ZELTO_SCHEMA_GLUE_FACTORY, &ResolveConstantTypes>(
		nOperation, pArgument );
}

intptr_t CZelto_DomainValue::SchemaClassInfoCallback( uint32_t nOperation, void *pArgument )
{
	return ZeltoSchemaClassCallback<CZelto_DomainValue, g_SchemaClass_CZelto_DomainValue, ZELTO_SCHEMA_GLUE_FACTORY, &ResolveDomainValueTypes>(
		nOperation, pArgument );
}

intptr_t CZelto_BlackboardReference::SchemaClassInfoCallback( uint32_t nOperation, void *pArgument )
{
	return ZeltoSchemaClassCallback<CZelto_BlackboardReference, g_SchemaClass_CZelto_BlackboardReference, ZELTO_SCHEMA_GLUE_FACTORY,
		&ResolveBlackboardReferenceTypes>( nOperation, pArgument );
}
