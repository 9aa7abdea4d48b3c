// The math library's binding records, descriptor getters, registration node and schema class, all expanded from
// ZELTO_MATHLIB_BINDINGS (mathlib.h).
//
// Rules to keep:
//  - a record's metadata pairs are MZeltoValuePure (pure records only), then MZeltoExpressionAlias (records with an
//    alias only), in that order; flags are the library bit, plus bit 37 on pure records;
//  - each getter's array is a function-local static (built once under the language's guard, destroyed at exit, last
//    descriptor first); the argument getter of a function without arguments returns (0, null).
#include <cstddef>
#include <cstdint>

#include "foundation/documents/ov3_node.h"
#include "foundation/simd_startup.h"
#include "zelto_system/bindings/binding_param_metadata.h"
#include "zelto_system/libraries/mathlib.h"
#include "zelto_system/values/reflected_class.h"

namespace
{

// ---- Parameters ----

const ZeltoBindingMetadata_t kAdvanced[] = { { ZELTO_META_ADVANCED, nullptr } };

ZeltoBindingParam_t Param( const char *pszName, ZeltoValueType_t nType )
{
	return ZeltoBindingParam_t{ COV3MemberName::FromText( pszName ), CZeltoValueFullType( nType ), CZeltoVariant(), 0, nullptr, &ZeltoBindingParamMetadata_None,
		nullptr };
}

ZeltoBindingParam_t AdvancedParam( const char *pszName, ZeltoValueType_t nType )
{
	ZeltoBindingParam_t param = Param( pszName, nType );
	param.m_nMetadataCount = 1;
	param.m_pMetadata = kAdvanced;
	return param;
}

CZeltoVariant UnitScale()
{
	CZeltoVariant value;
	value.SetFloat( 1.0f );
	return value;
}

void WriteUnitScale( Orvane3 *pNode )
{
	ZeltoWriteBindingParamDefault( pNode, UnitScale() );
}

// A transform's scale: an advanced float that defaults to 1.
ZeltoBindingParam_t ScaleParam( const char *pszName )
{
	ZeltoBindingParam_t param = AdvancedParam( pszName, ZVAL_FLOAT );
	param.m_DefaultValue = UnitScale();
	param.m_pfnWriteDefaultValue = &WriteUnitScale;
	return param;
}

#define ZM_PARAM( name, TYPE ) Param( #name, ZVAL_##TYPE )
#define ZM_ADVANCED( name, TYPE ) AdvancedParam( #name, ZVAL_##TYPE )
#define ZM_SCALE( name ) ScaleParam( #name )

// ---- Metadata and flags ----

// A record's metadata: up to two pairs, in order.
struct RecordMetadata_t
{
	ZeltoBindingMetadata_t m_Pairs[ 2 ];
	uint16_t m_nCount;
};

constexpr RecordMetadata_t MakeRecordMetadata( bool bPure, const char *const *ppAlias )
{
	RecordMetadata_t metadata{ {}, 0 };
	if ( bPure )
		metadata.m_Pairs[ metadata.m_nCount++ ] = { ZELTO_META_VALUE_PURE, nullptr };
	if ( *ppAlias )
		metadata.m_Pairs[ metadata.m_nCount++ ] = { ZELTO_META_EXPRESSION_ALIAS, ppAlias };
	return metadata;
}

constexpr bool kPURE = true;
constexpr bool kIMPURE = false;
// Bit 37 marks a pure value function; the invoke path reads it as "needs the cursor's observable host", which every
// cursor has.
constexpr uint64_t kPureValueFunction = ZELTO_BINDING_REQUIRES_BASE_OBSERVABLE;
static_assert( kPureValueFunction == 1ull << 37 );

constexpr uint64_t Flags( bool bPure ) { return ZELTO_BINDING_FLAG_LIBRARY | ( bPure ? kPureValueFunction : 0 ); }

// The aliases and metadata of every record: kAlias_<Function> (a metadata pair points at it) and kMetadata_<Function>.
#define ZELTO_MATHLIB_METADATA( Function, Description, Alias, Purity, ... ) \
	constexpr const char *kAlias_##Function = Alias;                        \
	constexpr RecordMetadata_t kMetadata_##Function = MakeRecordMetadata( k##Purity, &kAlias_##Function );
ZELTO_MATHLIB_BINDINGS( ZELTO_MATHLIB_METADATA )
#undef ZELTO_MATHLIB_METADATA

} // namespace

// ---- Descriptor getters ----

#define ZELTO_EXPAND( ... ) __VA_ARGS__
#define ZELTO_MATHLIB_CALL( macro, ... ) macro( __VA_ARGS__ )
// The body of a getter: its array, or (0, null) for an empty list.
#define ZELTO_MATHLIB_PARAM_LIST( ... )                                                                                      \
	__VA_OPT__( static const ZeltoBindingParam_t s_Params[] = { __VA_ARGS__ }; return ZeltoMakeBindingParamList( s_Params ); ) \
	return ZeltoBindingParamList_t{ 0, nullptr };

#define ZELTO_MATHLIB_GETTERS( Function, Description, Alias, Purity, Invoke, Args, Results )                                   \
	ZeltoBindingParamList_t CZeltoMathlib::GetArgs_##Function() { ZELTO_MATHLIB_CALL( ZELTO_MATHLIB_PARAM_LIST, ZELTO_EXPAND Args ) }       \
	ZeltoBindingParamList_t CZeltoMathlib::GetOutputs_##Function() { ZELTO_MATHLIB_CALL( ZELTO_MATHLIB_PARAM_LIST, ZELTO_EXPAND Results ) }
ZELTO_MATHLIB_BINDINGS( ZELTO_MATHLIB_GETTERS )
#undef ZELTO_MATHLIB_GETTERS

// ---- Records ----

namespace
{

#define ZELTO_MATHLIB_INVOKE_VALUE( Function ) &ZeltoInvokeValueFunction<&CZeltoMathlib::Function, &CZeltoMathlib::GetOutputs_##Function>
#define ZELTO_MATHLIB_INVOKE_OWN( Function ) &CZeltoMathlib::Invoke_##Function

#define ZELTO_MATHLIB_RECORD( Function, Description, Alias, Purity, Invoke, ... )                                                    \
	{ "CZeltoMathlib::" #Function, ZeltoFriendlyNameOf<#Function>::Text(), Description, &CZeltoMathlib::GetArgs_##Function,               \
		&CZeltoMathlib::GetOutputs_##Function, kMetadata_##Function.m_nCount, kMetadata_##Function.m_Pairs, Flags( k##Purity ), 0, \
		ZELTO_MATHLIB_INVOKE_##Invoke( Function ) },

const ZeltoFunctionBinding_t s_Bindings[] = { ZELTO_MATHLIB_BINDINGS( ZELTO_MATHLIB_RECORD ) };
#undef ZELTO_MATHLIB_RECORD

constexpr int32_t kBindingCount = int32_t( sizeof( s_Bindings ) / sizeof( s_Bindings[ 0 ] ) );
static_assert( kBindingCount == 70 );

ZeltoFunctionBindingRegistration_t s_Registration = { nullptr, "BaseDomain", 0, kBindingCount, s_Bindings, 0, nullptr, "CZeltoMathlib", 0, 0, 0 };

// ---- Schema class ----

const char *const kLibraryDescription = "Basic math support.";
const SchemaMetadataEntry_t kClassMetadata[] = { { ZELTO_META_PROPERTY_DESCRIPTION, &kLibraryDescription } };

} // namespace

template <> struct ZeltoReflection<CZeltoMathlib> : ZeltoSchemaOnlyReflection<CZeltoMathlib>
{
	static constexpr const SchemaMetadataEntry_t *kMetadata = kClassMetadata;
	static constexpr int32_t kMetadataCount = 1;
};
ZELTO_DEFINE_REFLECTED_SCHEMA_CLASS( CZeltoMathlib );

const ZeltoFunctionBinding_t *CZeltoMathlib::GetBindings() { return s_Bindings; }
int32_t CZeltoMathlib::GetBindingCount() { return kBindingCount; }

void ZeltoMathlib_Register()
{
	SimdConstants_StaticInit();
	ZeltoRegisterFunctionBindings( &s_Registration );
}
