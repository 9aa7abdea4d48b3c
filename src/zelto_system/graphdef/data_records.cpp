// Construction, destruction and moves of the data records; their members (reflected: schema descriptions and
// documents, in the order of the lists below) and their two enumerations. Enumerations are written by enumerator
// name, a value without one as its decimal text.
#include "zelto_system/graphdef/data_records.h"

#include <utility>

#include "zelto_system/graphdef/record_nodes.h"
#include "zelto_system/graphdef/resource_transfer.h"
#include "zelto_system/values/reflected_class.h"

// The document node is set up by hand, while the other members rely on their own initialisers. The
// destructor and move assignment both count on this having run.
CZelto_Variable::CZelto_Variable() { ZeltoInitRecordNode( m_DefaultValue ); }

CZelto_Variable::~CZelto_Variable() { ZeltoReleaseRecordNode( m_DefaultValue ); }

// Delegating to the default constructor first gives m_DefaultValue a valid null node. The
// assignment then moves into an initialised record; without the delegation it would work on a node
// with indeterminate contents.
CZelto_Variable::CZelto_Variable( CZelto_Variable &&other ) noexcept : CZelto_Variable() { *this = std::move( other ); }

CZelto_Variable &CZelto_Variable::operator=( CZelto_Variable &&other ) noexcept
{
	// Stops a record from handing its own text, type and document node over to itself.
	if ( this == &other )
		return *this;
	// The symbol is copied, as are the offset, the flags and the editor id below, so the source
	// keeps those values. The description, the type and the default value are handed over.
	m_Name = other.m_Name;
	m_Description = std::move( other.m_Description );
	m_Type = std::move( other.m_Type );
	// The node goes through the helper because it has one owner: a plain copy would leave two
	// records releasing the same document.
	ZeltoMoveRecordNode( m_DefaultValue, other.m_DefaultValue );
	// The offset is not a document member, yet it must travel with the record, so that a variable
	// moved after the post-load pass still refers to its place in the storage block.
	m_nStorageOffset = other.m_nStorageOffset;
	m_nKeysSource = other.m_nKeysSource;
	m_bIsPublicBlackboardVariable = other.m_bIsPublicBlackboardVariable;
	m_bIsObservable = other.m_bIsObservable;
	m_nEditorNodeID = other.m_nEditorNodeID;
	return *this;
}

CZelto_Constant::CZelto_Constant() { ZeltoInitRecordNode( m_Value ); }

CZelto_Constant::~CZelto_Constant() { ZeltoReleaseRecordNode( m_Value ); }

// Same pattern as the variable: m_Value must be a valid null node before the assignment moves into
// it.
CZelto_Constant::CZelto_Constant( CZelto_Constant &&other ) noexcept : CZelto_Constant() { *this = std::move( other ); }

CZelto_Constant &CZelto_Constant::operator=( CZelto_Constant &&other ) noexcept
{
	if ( this == &other )
		return *this;
	m_Type = std::move( other.m_Type );
	// Ownership of the value document passes to this record; the source's destructor still runs
	// its own release afterwards.
	ZeltoMoveRecordNode( m_Value, other.m_Value );
	m_nStorageOffset = other.m_nStorageOffset;
	return *this;
}

namespace
{

// ---- Enumerations ----

// Metadata values of texts point at the text pointer.
const char *const kKeysSourceNames[] = { "Private", "Code", "Parent Map", "Parent MSHD", "Parent XML" };
// One row of a single entry for each enumerator. The enumerator table picks rows by index, so a
// new row in the middle shifts those after it. The last row belongs to COUNT and carries a marker
// without a value.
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
// Rows follow the order of the list, not the enumerator values: INVALID is -1 but uses row 0, and
// ENTITY_NAME is 0 but uses row 1. Indexing by value would be off by one.
const SchemaMetadataEntry_t kDomainValueTypeMetadata[][ 1 ] = {
	{ { "MPropertyFriendlyName", &kDomainValueTypeNames[ 0 ] } },
	{ { "MPropertyFriendlyName", &kDomainValueTypeNames[ 1 ] } },
	{ { "MPropertyFriendlyName", &kDomainValueTypeNames[ 2 ] } },
};
// COUNT has no metadata here, hence the count of 0 with a null pointer; the other enumeration
// gives its COUNT one entry.
const SchemaEnumeratorInfo_t kDomainValueTypeEnumerators[] = {
	{ "INVALID", int64_t( ZeltoDomainValueType_t::INVALID ), 1, kDomainValueTypeMetadata[ 0 ] },
	{ "ENTITY_NAME", int64_t( ZeltoDomainValueType_t::ENTITY_NAME ), 1, kDomainValueTypeMetadata[ 1 ] },
	{ "PANEL_ID", int64_t( ZeltoDomainValueType_t::PANEL_ID ), 1, kDomainValueTypeMetadata[ 2 ] },
	{ "COUNT", int64_t( ZeltoDomainValueType_t::COUNT ), 0, nullptr },
};

} // namespace

// The enumerator count comes from the table, 6 here and 4 for the domain value types, so adding a
// row needs no change in this line. The tables stay local to this file and only the descriptions
// are visible outside.
SchemaEnumInfo_t g_SchemaEnum_ZeltoVariableKeysSource_t = { nullptr, "ZeltoVariableKeysSource_t", uint8_t( sizeof( ZeltoVariableKeysSource_t ) ),
	uint8_t( alignof( ZeltoVariableKeysSource_t ) ), 0, uint16_t( ARRAYSIZE( kKeysSourceEnumerators ) ), kKeysSourceEnumerators, 0, nullptr,
	nullptr };
SchemaEnumInfo_t g_SchemaEnum_ZeltoDomainValueType_t = { nullptr, "ZeltoDomainValueType_t", uint8_t( sizeof( ZeltoDomainValueType_t ) ),
	uint8_t( alignof( ZeltoDomainValueType_t ) ), 0, uint16_t( ARRAYSIZE( kDomainValueTypeEnumerators ) ), kDomainValueTypeEnumerators, 0,
	nullptr, nullptr };

// ---- Records ----

namespace
{

// The blackboard's graph-definition resource: its name as a resource text, or, under a host's save filter, whatever
// the host's resource-save interface writes (nothing without one).
template <typename V> struct GraphResourceHandleKind : ZeltoMemberKindBase
{
	static SchemaType_t *SchemaType( const CZeltoSchemaFieldTypes &types )
	{
		return types.Template( "CStrongHandle", 8, 8, types.Atomic( "InfoForResourceTypeIZeltoGraphDef", 1, 1 ) );
	}
	// A null handle is what counts as an empty member for this kind.
	static bool IsEmpty( const CStrongHandle &handle ) { return handle.IsNull(); }
	static void Write( COV3TransferSaveContext &context, const COV3MemberName &name, const CStrongHandle &handle )
	{
		// Without a save filter the handle is written as text. The resource subtype marks that
		// text as a resource name rather than an ordinary string.
		if ( !context.GetSaveFilter() )
		{
			CResourceNameBuffer resourceName;
			handle.GetResourceName( resourceName );
			ZeltoAddMemberText( context, name, resourceName.Get(), OV3_SUBTYPE_STRING_RESOURCE );
			return;
		}
		// A host's save writes handles its own way; without its interface the member is not written.
		static constexpr COV3MemberName kInterface = OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_RESOURCE_SAVE );
		// The member is added inside the condition, as an argument of the call, so a missing
		// interface does not leave an empty member behind.
		if ( auto *pInterface = context.GetTransferInterface<IOV3TransferInterface_ResourceSave>( kInterface, false ) )
			pInterface->SaveResourceHandle( context, context.AddMember( name ), ZeltoResourceTypeCode, handle );
	}
	// Reading does not look at the save filter: whatever form the node has is passed to the graph
	// resource loader.
	static void Read( COV3TransferLoadContext &context, const Orvane3 &node, CStrongHandle &handle )
	{
		ZeltoLoadGraphResourceHandleMember( context, node, handle );
	}
};

} // namespace

template <> struct ZeltoReflection<CZelto_Variable> : ZeltoRecordReflection<CZelto_Variable>
{
	static constexpr auto Members()
	{
		// m_nStorageOffset is deliberately absent, being a run-time value that has no place in a
		// document. A field added to the struct is neither described nor saved until it is listed
		// here, and its position in the list sets its place in the document.
		return std::tuple{ ZELTO_MEMBER( m_Name ), ZELTO_MEMBER( m_Description ), ZELTO_MEMBER( m_Type ), ZELTO_MEMBER( m_DefaultValue ),
			ZELTO_MEMBER( m_nKeysSource ), ZELTO_MEMBER( m_bIsPublicBlackboardVariable ), ZELTO_MEMBER( m_bIsObservable ),
			ZELTO_MEMBER( m_nEditorNodeID ) };
	}
};

template <> struct ZeltoReflection<CZelto_Constant> : ZeltoRecordReflection<CZelto_Constant>
{
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_Type ), ZELTO_MEMBER( m_Value ) }; }
};

template <> struct ZeltoReflection<CZelto_DomainValue> : ZeltoRecordReflection<CZelto_DomainValue>
{
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_nType ), ZELTO_MEMBER( m_Value ), ZELTO_MEMBER( m_RequiredRuntimeType ) }; }
};

template <> struct ZeltoReflection<CZelto_BlackboardReference> : ZeltoRecordReflection<CZelto_BlackboardReference>
{
	static constexpr auto Members()
	{
		// The handle names its kind explicitly so that it is written through
		// GraphResourceHandleKind; the other members use the kind chosen for their type. The
		// resource name is a separate member, so it does not depend on how the handle is written.
		return std::tuple{ ZELTO_MEMBER_AS( m_hBlackboardResource, GraphResourceHandleKind ), ZELTO_MEMBER( m_BlackboardResource ),
			ZELTO_MEMBER( m_nNodeID ), ZELTO_MEMBER( m_NodeName ) };
	}
};

// These follow the ZeltoReflection specialisations because C++ requires an explicit specialisation
// to be declared before its first use.
ZELTO_DEFINE_REFLECTED_RECORD( CZelto_Variable )
ZELTO_DEFINE_REFLECTED_RECORD( CZelto_Constant )
ZELTO_DEFINE_REFLECTED_RECORD( CZelto_DomainValue )
ZELTO_DEFINE_REFLECTED_RECORD( CZelto_BlackboardReference )
