// Function-binding records: the static description of every callable a graph can invoke (library functions, cell
// inflows, domain methods, entity-API methods), the tables they come in, and the calling convention of their invoke
// functions.
//
// Rules to keep:
//  - records, signature records and registration nodes are static data, read-only once the module initialiser ran;
//    other units write their tables against the layouts below, so the layouts are contract;
//  - the registration list is newest first and nodes never leave it;
//  - a parameter getter returns the same (count, pointer) on every call: its array is built once, on first use
//    (a function-local static: guarded against concurrent first use, destroyed at module unload);
//  - the lower half of m_nFlags holds kind flags, the upper half one bit per host-interface query the caller must
//    answer (bit 32 + q for query q).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "foundation/documents/ov3membername.h"
#include "zelto_system/bindings/binding_param_metadata.h"
#include "zelto_system/values/full_type.h"
#include "zelto_system/values/variant.h"

class CBaseZeltoGraphInstance;
class CZeltoExecCursor;
class CZeltoArgumentFrame;
struct ZeltoHostInterfaceSet_t;

// One metadata pair. For a key that carries a text, m_pData points at a const char * variable holding the text; for a
// key that carries a function it is the function; for a flag key it is null.
struct ZeltoBindingMetadata_t
{
	const char *m_pszKey;
	const void *m_pData;
};

static_assert( sizeof( ZeltoBindingMetadata_t ) == 16 && offsetof( ZeltoBindingMetadata_t, m_pData ) == 8 );

// One argument or result of a binding.
struct ZeltoBindingParam_t
{
	COV3MemberName m_Name;        // token of the lower-cased name, reserved -1, the name text
	CZeltoValueFullType m_Type;   // an array of any element type is ZVAL_ARRAY of ZVAL_UNKNOWN
	CZeltoVariant m_DefaultValue; // empty (ZVAL_VOID) when the parameter has none
	uint16_t m_nMetadataCount;
	const ZeltoBindingMetadata_t *m_pMetadata;
	ZeltoBindingParamMetadataFn_t m_pfnAddEditorMetadata; // adds the parameter's editor keys to a document table
	// Writes the default value into a document node (for editors); null for a parameter without default.
	ZeltoBindingParamDefaultWriterFn_t m_pfnWriteDefaultValue = nullptr;
};

static_assert( offsetof( ZeltoBindingParam_t, m_Type ) == 16 && offsetof( ZeltoBindingParam_t, m_DefaultValue ) == 40 );
static_assert( offsetof( ZeltoBindingParam_t, m_nMetadataCount ) == 72 && offsetof( ZeltoBindingParam_t, m_pMetadata ) == 80 );
static_assert( offsetof( ZeltoBindingParam_t, m_pfnAddEditorMetadata ) == 88 && offsetof( ZeltoBindingParam_t, m_pfnWriteDefaultValue ) == 96 );
static_assert( sizeof( ZeltoBindingParam_t ) == 104 );

// A binding's arguments or results, returned by value, count first. The empty list is (0, null).
struct ZeltoBindingParamList_t
{
	int32_t m_nCount;
	const ZeltoBindingParam_t *m_pParams;
};

static_assert( sizeof( ZeltoBindingParamList_t ) == 16 && offsetof( ZeltoBindingParamList_t, m_pParams ) == 8 );

// The list over a static array of parameters.
template <size_t N> constexpr ZeltoBindingParamList_t ZeltoMakeBindingParamList( const ZeltoBindingParam_t ( &params )[ N ] )
{
	return ZeltoBindingParamList_t{ int32_t( N ), params };
}

typedef ZeltoBindingParamList_t ( *ZeltoBindingParamGetterFn_t )();

// Performs one call. object is the cell for a cell inflow, null otherwise; hosts is the calling cursor's host-interface
// set (every interface the binding requires is present); arguments are in parameter order; bit i of nMovableMask lets
// the function take argument i's value out of the caller's register; results receive the outputs by index. Returns 0
// on success, ZELTO_INVOKE_TARGET_MISSING when the target object was missing, any other value as a failure code.
typedef int32_t ( *ZeltoBindingInvokeFn_t )( CBaseZeltoGraphInstance *pInstance, CZeltoExecCursor *pCursor, void *pObject,
	const ZeltoHostInterfaceSet_t *pHosts, CZeltoArgumentFrame *pArguments, uint64_t nMovableMask, CZeltoArgumentFrame *pResults );

constexpr int32_t ZELTO_INVOKE_OK = 0;
constexpr int32_t ZELTO_INVOKE_TARGET_MISSING = -2;

// The most arguments (and results) one call carries.
constexpr int32_t ZELTO_MAX_CALL_ARGUMENTS = 16;

// One callable.
struct ZeltoFunctionBinding_t
{
	const char *m_pszBindingName;  // "Class::Function": the name definitions call it by
	const char *m_pszFriendlyName; // for editors (ZeltoFriendlyNameOf)
	const char *m_pszDescription;  // "" when none
	ZeltoBindingParamGetterFn_t m_pfnGetArgs;
	ZeltoBindingParamGetterFn_t m_pfnGetOutputs;
	uint16_t m_nMetadataCount;
	const ZeltoBindingMetadata_t *m_pMetadata;
	uint64_t m_nFlags;             // kind flags and required host interfaces, below
	uint8_t m_bDynamicSignature;   // 1: arguments are named at each call site instead of a fixed list
	ZeltoBindingInvokeFn_t m_pfnInvoke;
};

static_assert( offsetof( ZeltoFunctionBinding_t, m_pszFriendlyName ) == 8 && offsetof( ZeltoFunctionBinding_t, m_pfnGetArgs ) == 24 );
static_assert( offsetof( ZeltoFunctionBinding_t, m_nMetadataCount ) == 40 && offsetof( ZeltoFunctionBinding_t, m_pMetadata ) == 48 );
static_assert( offsetof( ZeltoFunctionBinding_t, m_nFlags ) == 56 && offsetof( ZeltoFunctionBinding_t, m_bDynamicSignature ) == 64 );
static_assert( offsetof( ZeltoFunctionBinding_t, m_pfnInvoke ) == 72 && sizeof( ZeltoFunctionBinding_t ) == 80 );

// An outflow or event a cell or library describes: the first eight fields of a binding, nothing to call.
struct ZeltoFunctionBindingSignature_t
{
	const char *m_pszBindingName;
	const char *m_pszFriendlyName;
	const char *m_pszDescription;
	ZeltoBindingParamGetterFn_t m_pfnGetArgs;
	ZeltoBindingParamGetterFn_t m_pfnGetOutputs;
	uint16_t m_nMetadataCount;
	const ZeltoBindingMetadata_t *m_pMetadata;
	uint64_t m_nFlags;
};

static_assert( sizeof( ZeltoFunctionBindingSignature_t ) == 64 );
static_assert( offsetof( ZeltoFunctionBindingSignature_t, m_nMetadataCount ) == offsetof( ZeltoFunctionBinding_t, m_nMetadataCount ) );
static_assert( offsetof( ZeltoFunctionBindingSignature_t, m_pMetadata ) == offsetof( ZeltoFunctionBinding_t, m_pMetadata ) );
static_assert( offsetof( ZeltoFunctionBindingSignature_t, m_nFlags ) == offsetof( ZeltoFunctionBinding_t, m_nFlags ) );

// The announcement of one table of bindings (one per library, cell class or domain class).
struct ZeltoFunctionBindingRegistration_t
{
	ZeltoFunctionBindingRegistration_t *m_pNext; // the node registered before this one
	const char *m_pszDomain;                     // "BaseDomain" for the standard cells and libraries
	uint32_t m_nTableFlags;                      // ZELTO_BINDING_TABLE_ENTITY_API on entity-API tables, else 0
	int32_t m_nBindingCount;
	const ZeltoFunctionBinding_t *m_pBindings;   // m_nBindingCount consecutive records
	int32_t m_nSignatureCount;
	const ZeltoFunctionBindingSignature_t *m_pSignatures; // outflow and event signatures; mostly 0 and null
	const char *m_pszClassName;                  // the class that owns the table
	uint8_t m_nKind;                             // ZELTO_BINDING_TABLE_KIND_CELL for a cell class's inflows, else 0
	uint8_t m_bDomainClass;                      // 1 for the tables of a domain's own instance or cursor class
	uint8_t m_bComponentApi;                     // 1 for a component API table
};

static_assert( offsetof( ZeltoFunctionBindingRegistration_t, m_nTableFlags ) == 16 && offsetof( ZeltoFunctionBindingRegistration_t, m_nBindingCount ) == 20 );
static_assert( offsetof( ZeltoFunctionBindingRegistration_t, m_pBindings ) == 24 && offsetof( ZeltoFunctionBindingRegistration_t, m_nSignatureCount ) == 32 );
static_assert( offsetof( ZeltoFunctionBindingRegistration_t, m_pSignatures ) == 40 && offsetof( ZeltoFunctionBindingRegistration_t, m_pszClassName ) == 48 );
static_assert( offsetof( ZeltoFunctionBindingRegistration_t, m_nKind ) == 56 && offsetof( ZeltoFunctionBindingRegistration_t, m_bComponentApi ) == 58 );
static_assert( sizeof( ZeltoFunctionBindingRegistration_t ) == 64 );

constexpr uint32_t ZELTO_BINDING_TABLE_ENTITY_API = 16;
constexpr uint8_t ZELTO_BINDING_TABLE_KIND_CELL = 1;

// Kind flags (lower half of m_nFlags).
constexpr uint64_t ZELTO_BINDING_FLAG_LIBRARY = 1ull << 0;     // a library function
constexpr uint64_t ZELTO_BINDING_FLAG_FLOW = 1ull << 8;        // the cursor's flow passes through the call
constexpr uint64_t ZELTO_BINDING_FLAG_ENTITY_API = 1ull << 16; // first argument "_Target" names the entity acted on

// Host-interface queries a binding may require, and their bits in the upper half of m_nFlags.
enum ZeltoHostQuery_t : int32_t
{
	ZELTO_HOST_QUERY_CURSOR = 2,          // IZeltoHost_Cursor
	ZELTO_HOST_QUERY_YIELDING_CURSOR = 3, // IZeltoHost_YieldingCursor
	ZELTO_HOST_QUERY_BASE_OBSERVABLE = 5, // IZeltoHost_BaseObservable
	ZELTO_HOST_QUERY_COUNT = 7,           // 0, 1, 4 and 6 are the domains' own
};

constexpr uint64_t ZeltoBindingRequiresHost( int32_t nQuery ) { return 1ull << ( 32 + nQuery ); }
constexpr uint64_t ZELTO_BINDING_REQUIRES_CURSOR = ZeltoBindingRequiresHost( ZELTO_HOST_QUERY_CURSOR );
constexpr uint64_t ZELTO_BINDING_REQUIRES_YIELDING_CURSOR = ZeltoBindingRequiresHost( ZELTO_HOST_QUERY_YIELDING_CURSOR );
constexpr uint64_t ZELTO_BINDING_REQUIRES_BASE_OBSERVABLE = ZeltoBindingRequiresHost( ZELTO_HOST_QUERY_BASE_OBSERVABLE );

// The host requirements of a binding as the invoke path tests them: bit q for query q.
constexpr uint32_t ZeltoBindingRequiredHostMask( uint64_t nFlags ) { return uint32_t( nFlags >> 32 ); }

static_assert( ( ZELTO_BINDING_FLAG_LIBRARY | ZELTO_BINDING_REQUIRES_BASE_OBSERVABLE ) == 0x2000000001ull );
static_assert( ( ZELTO_BINDING_FLAG_LIBRARY | ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_CURSOR ) == 0x400000101ull );
static_assert( ( ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_YIELDING_CURSOR ) == 0x800000100ull );
static_assert( ( ZELTO_BINDING_FLAG_ENTITY_API | ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_CURSOR ) == 0x400010100ull );

// Metadata keys of bindings and parameters. Keys compare exactly.
#define ZELTO_META_VALUE_PURE "MZeltoValuePure"
#define ZELTO_META_EXPRESSION_ALIAS "MZeltoExpressionAlias"
#define ZELTO_META_POLYMORPHIC_DEPENDENT_RETURN "MZeltoPolymorphicDependentReturn"
#define ZELTO_META_POLYMORPHIC_DEPENDENT_ARG "MZeltoPolymorphicDependentArg"
#define ZELTO_META_ADVANCED "MZeltoAdvanced"
#define ZELTO_META_PROPERTY_DESCRIPTION "MPropertyDescription"
#define ZELTO_META_SUGGESTION_NAME "MPropertyAttributeSuggestionName"
#define ZELTO_META_LEAF_SUGGESTION_PROVIDER "MPropertyLeafSuggestionProviderFn"
#define ZELTO_META_LEGACY_NAME "MZeltoLegacyName"
#define ZELTO_META_REQUIREMENT_CHECK "MZeltoRequirementCheck"
#define ZELTO_META_REQUIREMENT_COMMIT "MZeltoRequirementCommit"
#define ZELTO_META_CELL_INFLOW_IS_DEFAULT "MZeltoCellInflow_IsDefault"
#define ZELTO_META_CURSOR_TERMINATES "MZeltoCursorTerminates"
#define ZELTO_META_EDITOR_HEADER_ICON "MZeltoEditorHeaderIcon"
#define ZELTO_META_EDITOR_CANVAS_ITEM_SPEC "MZeltoEditorCanvasItemSpecOV3"
#define ZELTO_META_SIGNATURE_FOR_OUTFLOW "MZeltoSignatureForOutflow"

// The name results carry unless a library names them itself.
#define ZELTO_BINDING_RESULT_NAME "retval"

// The text of a metadata pair that carries one (m_pData points at the text pointer); null for a flag key, a null
// pointer or a pair without data.
inline const char *ZeltoBindingMetadataText( const ZeltoBindingMetadata_t &metadata )
{
	return metadata.m_pData ? *static_cast<const char *const *>( metadata.m_pData ) : nullptr;
}

// ---- Registration list ----

// Links a node at the head of the module's binding registration list. A node already in the list stays where it is.
void ZeltoRegisterFunctionBindings( ZeltoFunctionBindingRegistration_t *pNode );
// The newest node, or null while nothing is registered.
ZeltoFunctionBindingRegistration_t *ZeltoGetFunctionBindingRegistrations();
// The registered node whose table holds the record itself (compared by address, not by name), or null for a
// record of no registered table.
const ZeltoFunctionBindingRegistration_t *ZeltoFindBindingRegistration( const ZeltoFunctionBinding_t *pBinding );

// ---- Friendly names ----

// The friendly name of a function name: a blank before every capital letter but the first character, and every
// underscore a blank ("RSqrt" -> "R Sqrt", "TestFunctionRenamed_Old" -> "Test Function Renamed  Old").
constexpr size_t ZeltoFriendlyNameLength( const char *pName )
{
	size_t n = 0;
	for ( size_t i = 0; pName[ i ]; ++i )
		n += ( i > 0 && pName[ i ] >= 'A' && pName[ i ] <= 'Z' ) ? 2 : 1;
	return n;
}

// Writes the friendly name and its NUL; pOut holds ZeltoFriendlyNameLength( pName ) + 1 characters.
constexpr void ZeltoWriteFriendlyName( const char *pName, char *pOut )
{
	size_t n = 0;
	for ( size_t i = 0; pName[ i ]; ++i )
	{
		char c = pName[ i ];
		if ( i > 0 && c >= 'A' && c <= 'Z' )
			pOut[ n++ ] = ' ';
		pOut[ n++ ] = c == '_' ? ' ' : c;
	}
	pOut[ n ] = 0;
}

// A literal as a template argument.
template <size_t N> struct ZeltoNameLiteral
{
	char m_Text[ N ];
	consteval ZeltoNameLiteral( const char ( &text )[ N ] )
	{
		for ( size_t i = 0; i < N; ++i )
			m_Text[ i ] = text[ i ];
	}
};

// The friendly name of a literal function name as a static text, made while building:
// ZeltoFriendlyNameOf<"ArrayRemoveIndex">::Text() is "Array Remove Index".
template <ZeltoNameLiteral Name> struct ZeltoFriendlyNameOf
{
	static constexpr size_t LENGTH = ZeltoFriendlyNameLength( Name.m_Text );
	static constexpr std::array<char, LENGTH + 1> STORAGE = [] {
		std::array<char, LENGTH + 1> text{};
		ZeltoWriteFriendlyName( Name.m_Text, text.data() );
		return text;
	}();
	static constexpr const char *Text() { return STORAGE.data(); }
};
