// The fake entities' function tables: their records, parameter descriptors, registration nodes, schema classes and
// the entity-class description of "fake_derived_a".
#include "zelto_system/test_domains/fake_entity_api.h"

#include <iterator>

#include "kovo0/globalsymbol.h"
#include "zelto_system/bindings/entity_class_description.h"
#include "zelto_system/test_domains/fake_entities.h"
#include "zelto_system/test_domains/test_call_values.h"
#include "zelto_system/values/handle_resolution.h"
#include "zelto_system/values/reflected_class.h"
#include "zelto_system/values/value_convert.h"

// Lets graphs call functions on a fake entity through a weak test handle. Each invoke function
// resolves argument 0 to a FakeEntity_t, reads or changes it, writes into the result frame and
// returns a ZELTO_INVOKE code. A binding record joins such a function to the lists describing its
// arguments and results and to its flags, and one registration node per class groups the records.
// ZeltoFakeEntityApi_Register hands these static nodes and one class description to the global
// lists. The int and float functions share one stored float, m_flTestValue.
template <> struct ZeltoReflection<FakeEntity_tAPI> : ZeltoSchemaOnlyReflection<FakeEntity_tAPI>
{
};
template <> struct ZeltoReflection<FakeEntityDerivedA_tAPI> : ZeltoSchemaOnlyReflection<FakeEntityDerivedA_tAPI>
{
};
template <> struct ZeltoReflection<FakeEntityDerivedB_tAPI> : ZeltoSchemaOnlyReflection<FakeEntityDerivedB_tAPI>
{
};
template <> struct ZeltoReflection<TestComponent_tAPI> : ZeltoSchemaOnlyReflection<TestComponent_tAPI>
{
};
ZELTO_DEFINE_REFLECTED_SCHEMA_CLASS( FakeEntity_tAPI );
ZELTO_DEFINE_REFLECTED_SCHEMA_CLASS( FakeEntityDerivedA_tAPI );
ZELTO_DEFINE_REFLECTED_SCHEMA_CLASS( FakeEntityDerivedB_tAPI );
ZELTO_DEFINE_REFLECTED_SCHEMA_CLASS( TestComponent_tAPI );

namespace
{

// DerivedFuncA's resolve, its parameter descriptor and DescribeDerivedA all take the type from
// here, so what a graph is told about the target and what the call checks cannot drift apart.
const CZeltoValueFullType &DerivedAType()
{
	static const CZeltoValueFullType s_Type( ZVAL_TEST_HANDLE, "fake_derived_a" );
	return s_Type;
}
const CZeltoValueFullType &DerivedBType()
{
	static const CZeltoValueFullType s_Type( ZVAL_TEST_HANDLE, "fake_derived_b" );
	return s_Type;
}

// ComponentFunc and TestComponentOf look the component up by this one symbol, which is made once
// on first use.
const CGlobalSymbol &TestComponentSymbol()
{
	static const CGlobalSymbol s_Symbol = _MakeGlobalSymbol( "TestComponent_t" );
	return s_Symbol;
}

// The entity "_Target" names when it is of the class (or a subclass), else null.
FakeEntity_t *Target( const CZeltoArgumentFrame *pArguments, const CZeltoValueFullType &type )
{
	// A missing argument reads as the invalid handle. The resolver gives an untyped pointer, so
	// the cast holds only for test-handle types, whose objects are FakeEntity_t.
	return static_cast<FakeEntity_t *>( ZeltoResolveHandleObject( HandleArgument( pArguments, 0 ), type ) );
}

// The signature must match the function pointer that ends a ZeltoFunctionBinding_t. Only the
// hosts, arguments and results get names; a body that leaves one of them unused casts it to void
// to keep the compiler quiet.
#define ENTITY_INVOKE( Name )                                                                                                              \
	int32_t Name( CBaseZeltoGraphInstance *, CZeltoExecCursor *, void *, const ZeltoHostInterfaceSet_t *pHosts, CZeltoArgumentFrame *pArguments, \
		uint64_t, CZeltoArgumentFrame *pResults )

ENTITY_INVOKE( GetName )
{
	( void )pHosts;
	// The plain handle type accepts an entity of any class, so this table also serves the derived
	// entities.
	FakeEntity_t *pEntity = Target( pArguments, ZeltoPlainTestHandleType() );
	if ( !pEntity )
		return ZELTO_INVOKE_TARGET_MISSING;
	SetTextResult( pResults, pEntity->m_Name.Get() );
	return ZELTO_INVOKE_OK;
}

ENTITY_INVOKE( BasicFunction )
{
	( void )pHosts, ( void )pResults;
	FakeEntity_t *pEntity = Target( pArguments, ZeltoPlainTestHandleType() );
	if ( !pEntity )
		return ZELTO_INVOKE_TARGET_MISSING;
	pEntity->m_bBasicFunctionCalled = true;
	return ZELTO_INVOKE_OK;
}

ENTITY_INVOKE( GetFloatValue )
{
	( void )pHosts;
	FakeEntity_t *pEntity = Target( pArguments, ZeltoPlainTestHandleType() );
	if ( !pEntity )
		return ZELTO_INVOKE_TARGET_MISSING;
	// The kind given here, the C++ type of the value and the kind in FloatResult must agree,
	// because SetPlainResult writes through an untyped pointer.
	SetPlainResult( pResults, CZeltoValueFullType( ZVAL_FLOAT ), pEntity->m_flTestValue );
	return ZELTO_INVOKE_OK;
}

ENTITY_INVOKE( GetIntValue )
{
	( void )pHosts;
	FakeEntity_t *pEntity = Target( pArguments, ZeltoPlainTestHandleType() );
	if ( !pEntity )
		return ZELTO_INVOKE_TARGET_MISSING;
	// A plain cast from float to int is undefined in C++ for NaN and for values outside the int32
	// range, so the conversion goes through the helper. SetAndGetIntValue uses the same one, so
	// both report a stored value alike.
	SetPlainResult( pResults, CZeltoValueFullType( ZVAL_INT ), ZeltoFloatToInt32( pEntity->m_flTestValue ) );
	return ZELTO_INVOKE_OK;
}

ENTITY_INVOKE( MultipleReturnTest )
{
	( void )pHosts;
	FakeEntity_t *pEntity = Target( pArguments, ZeltoPlainTestHandleType() );
	// A missing target is reported even when there is no result frame. With a target but no frame
	// the call succeeds and writes nothing.
	if ( !pEntity || !pResults )
		return pEntity ? ZELTO_INVOKE_OK : ZELTO_INVOKE_TARGET_MISSING;
	// Names and order must match the descriptors in TwoHandleResults, since the loop index selects
	// both the slot and the name.
	static const COV3MemberName s_Names[] = { OV3_MEMBER_NAME( "A" ), OV3_MEMBER_NAME( "B" ) };
	// Result A is the target's own handle, while B is the invalid handle on every call.
	const uint32_t nHandles[] = { pEntity->m_nHandle, ZELTO_WEAK_HANDLE_INVALID };
	for ( int32_t i = 0; i < 2; ++i )
	{
		// A slot that cannot be prepared is skipped, and the other one is still written.
		if ( void *pValue = pResults->PrepareArgumentValue( i, s_Names[ i ], ZeltoPlainTestHandleType() ) )
			*static_cast<uint32_t *>( pValue ) = nHandles[ i ];
	}
	return ZELTO_INVOKE_OK;
}

ENTITY_INVOKE( SetIntValue )
{
	( void )pHosts, ( void )pResults;
	FakeEntity_t *pEntity = Target( pArguments, ZeltoPlainTestHandleType() );
	if ( !pEntity )
		return ZELTO_INVOKE_TARGET_MISSING;
	// Argument 1 is nValue, and a missing one reads as 0. The int is kept as a float, so beyond
	// 2^24 not every value survives: 16777217 is stored as 16777216.
	pEntity->m_flTestValue = float( PlainArgument<int32_t>( pArguments, 1 ) );
	return ZELTO_INVOKE_OK;
}

ENTITY_INVOKE( SetAndGetIntValue )
{
	( void )pHosts;
	FakeEntity_t *pEntity = Target( pArguments, ZeltoPlainTestHandleType() );
	if ( !pEntity )
		return ZELTO_INVOKE_TARGET_MISSING;
	// Read back from the stored float: a value a float cannot hold comes back rounded.
	pEntity->m_flTestValue = float( PlainArgument<int32_t>( pArguments, 1 ) );
	SetPlainResult( pResults, CZeltoValueFullType( ZVAL_INT ), ZeltoFloatToInt32( pEntity->m_flTestValue ) );
	return ZELTO_INVOKE_OK;
}

ENTITY_INVOKE( DerivedFuncA )
{
	// The target is resolved only as a check on its class; nothing is read from the entity. The
	// check comes first so that a failed call leaves no tracepoint.
	if ( !Target( pArguments, DerivedAType() ) )
		return ZELTO_INVOKE_TARGET_MISSING;
	TraceOnCaller( pHosts, "DerivedFuncA" );
	// The result is true in every domain, also where TraceOnCaller finds no test-domain instance
	// and records nothing.
	SetPlainResult( pResults, CZeltoValueFullType( ZVAL_BOOL ), true );
	return ZELTO_INVOKE_OK;
}

ENTITY_INVOKE( DerivedFuncB )
{
	// Same course as DerivedFuncA, but the handle must resolve as "fake_derived_b".
	if ( !Target( pArguments, DerivedBType() ) )
		return ZELTO_INVOKE_TARGET_MISSING;
	TraceOnCaller( pHosts, "DerivedFuncB" );
	SetPlainResult( pResults, CZeltoValueFullType( ZVAL_BOOL ), true );
	return ZELTO_INVOKE_OK;
}

ENTITY_INVOKE( ComponentFunc )
{
	( void )pResults;
	FakeEntity_t *pEntity = Target( pArguments, ZeltoPlainTestHandleType() );
	// An unresolved entity and an entity without the component both end as a null component, so
	// one test below answers both with the same code.
	const TestComponent_t *pComponent = pEntity ? pEntity->FindComponent( TestComponentSymbol() ) : nullptr;
	if ( !pComponent )
		return ZELTO_INVOKE_TARGET_MISSING;
	// The recorded text is the component's own data, not the function's name as in the derived
	// functions.
	TraceOnCaller( pHosts, pComponent->m_ComponentData.Get() );
	return ZELTO_INVOKE_OK;
}

#undef ENTITY_INVOKE

// ---- Parameter descriptors ----

#define TARGET_PARAM( Type ) { OV3_MEMBER_NAME( "_Target" ), Type, CZeltoVariant(), 0, nullptr, &ZeltoBindingParamMetadata_None }
// PARAM wraps a bare value kind in a full type, while TARGET_PARAM takes a finished type because a
// handle type can also carry a class name.
#define PARAM( name, Type ) { OV3_MEMBER_NAME( name ), CZeltoValueFullType( Type ), CZeltoVariant(), 0, nullptr, &ZeltoBindingParamMetadata_None }

// The argument and result lists are functions, so their arrays are built on first call, after the
// types they ask for. Each array is static so that it outlives the list returned for it.
ZeltoBindingParamList_t TargetArgs()
{
	static const ZeltoBindingParam_t s_Params[] = { TARGET_PARAM( ZeltoPlainTestHandleType() ) };
	return ZeltoMakeBindingParamList( s_Params );
}
ZeltoBindingParamList_t TargetAndValueArgs()
{
	// Position matters: the setters read nValue as argument 1 and as int32_t, which is what
	// ZVAL_INT has to stand for here.
	static const ZeltoBindingParam_t s_Params[] = { TARGET_PARAM( ZeltoPlainTestHandleType() ), PARAM( "nValue", ZVAL_INT ) };
	return ZeltoMakeBindingParamList( s_Params );
}
ZeltoBindingParamList_t DerivedATargetArgs()
{
	static const ZeltoBindingParam_t s_Params[] = { TARGET_PARAM( DerivedAType() ) };
	return ZeltoMakeBindingParamList( s_Params );
}
ZeltoBindingParamList_t DerivedBTargetArgs()
{
	static const ZeltoBindingParam_t s_Params[] = { TARGET_PARAM( DerivedBType() ) };
	return ZeltoMakeBindingParamList( s_Params );
}
// ENTITY_BINDING takes the address of a result function, so a record without results still needs
// one, and it answers a zero count.
ZeltoBindingParamList_t NoResults() { return ZeltoBindingParamList_t{ 0, nullptr }; }
ZeltoBindingParamList_t TextResult()
{
	static const ZeltoBindingParam_t s_Params[] = { PARAM( ZELTO_BINDING_RESULT_NAME, ZVAL_STRING ) };
	return ZeltoMakeBindingParamList( s_Params );
}
ZeltoBindingParamList_t FloatResult()
{
	static const ZeltoBindingParam_t s_Params[] = { PARAM( ZELTO_BINDING_RESULT_NAME, ZVAL_FLOAT ) };
	return ZeltoMakeBindingParamList( s_Params );
}
ZeltoBindingParamList_t IntResult()
{
	static const ZeltoBindingParam_t s_Params[] = { PARAM( ZELTO_BINDING_RESULT_NAME, ZVAL_INT ) };
	return ZeltoMakeBindingParamList( s_Params );
}
ZeltoBindingParamList_t BoolResult()
{
	static const ZeltoBindingParam_t s_Params[] = { PARAM( ZELTO_BINDING_RESULT_NAME, ZVAL_BOOL ) };
	return ZeltoMakeBindingParamList( s_Params );
}
ZeltoBindingParamList_t TwoHandleResults()
{
	// Descriptor order is slot order: MultipleReturnTest writes A to slot 0 and B to slot 1.
	static const ZeltoBindingParam_t s_Params[] = { { OV3_MEMBER_NAME( "A" ), ZeltoPlainTestHandleType(), CZeltoVariant(), 0, nullptr,
														&ZeltoBindingParamMetadata_None },
		{ OV3_MEMBER_NAME( "B" ), ZeltoPlainTestHandleType(), CZeltoVariant(), 0, nullptr, &ZeltoBindingParamMetadata_None } };
	return ZeltoMakeBindingParamList( s_Params );
}

#undef TARGET_PARAM
#undef PARAM

// The getters carry no flow flag; the functions that change the entity or record a tracepoint do.
constexpr uint64_t kEntity = ZELTO_BINDING_FLAG_ENTITY_API;
constexpr uint64_t kEntityStep = ZELTO_BINDING_FLAG_ENTITY_API | ZELTO_BINDING_FLAG_FLOW;
// Tracing functions also require a cursor, because TraceOnCaller reaches the graph instance only
// through the host set's cursor.
constexpr uint64_t kEntityStepTracing = ZELTO_BINDING_FLAG_ENTITY_API | ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_CURSOR;

// One name serves as text and as code: GetName becomes "FakeEntity_tAPI::GetName", the key for the
// friendly name, and the address of the invoke function. Renaming an invoke function therefore
// also renames its binding.
#define ENTITY_BINDING( Class, Name, Description, Args, Results, Flags )                                                          \
	{                                                                                                                              \
		#Class "::" #Name, ZeltoFriendlyNameOf<#Name>::Text(), Description, &Args, &Results, 0, nullptr, Flags, 0, &Name \
	}

const ZeltoFunctionBinding_t s_EntityBindings[] = {
	ENTITY_BINDING( FakeEntity_tAPI, GetName, "Get the name the entity was created with.", TargetArgs, TextResult, kEntity ),
	ENTITY_BINDING( FakeEntity_tAPI, BasicFunction, "Record that the function was called", TargetArgs, NoResults, kEntityStep ),
	ENTITY_BINDING( FakeEntity_tAPI, GetFloatValue, "Get the test value as a float", TargetArgs, FloatResult, kEntity ),
	ENTITY_BINDING( FakeEntity_tAPI, GetIntValue, "Get the test value as an int", TargetArgs, IntResult, kEntity ),
	ENTITY_BINDING( FakeEntity_tAPI, MultipleReturnTest, "Multiple pointer returns", TargetArgs, TwoHandleResults, kEntity ),
	ENTITY_BINDING( FakeEntity_tAPI, SetIntValue, "Set the test value as an int", TargetAndValueArgs, NoResults, kEntityStep ),
	ENTITY_BINDING( FakeEntity_tAPI, SetAndGetIntValue, "Test step with return value", TargetAndValueArgs, IntResult, kEntityStep ),
};
// A record added or removed above must be matched in the header's constant, or the build stops
// here.
static_assert( std::size( s_EntityBindings ) == ZELTO_FAKE_ENTITY_API_BINDING_COUNT );

const ZeltoFunctionBinding_t s_DerivedABindings[] = {
	ENTITY_BINDING( FakeEntityDerivedA_tAPI, DerivedFuncA, "", DerivedATargetArgs, BoolResult, kEntityStepTracing ),
};
const ZeltoFunctionBinding_t s_DerivedBBindings[] = {
	ENTITY_BINDING( FakeEntityDerivedB_tAPI, DerivedFuncB, "", DerivedBTargetArgs, BoolResult, kEntityStepTracing ),
};
const ZeltoFunctionBinding_t s_ComponentBindings[] = {
	ENTITY_BINDING( TestComponent_tAPI, ComponentFunc, "", TargetArgs, NoResults, kEntityStepTracing ),
};

#undef ENTITY_BINDING

// Records must be an array, not a pointer, for std::size to count it. Only the last value, the
// component mark, differs in kind between the four nodes.
#define ENTITY_TABLE( Records, Class, bComponent )                                                                                    \
	{                                                                                                                                 \
		nullptr, "BaseDomain", ZELTO_BINDING_TABLE_ENTITY_API, int32_t( std::size( Records ) ), Records, 0, nullptr, #Class, 0, 0, bComponent \
	}

// Registration receives the nodes by address, so they are static objects, and s_Tables points at
// the same ones.
ZeltoFunctionBindingRegistration_t s_EntityTable = ENTITY_TABLE( s_EntityBindings, FakeEntity_tAPI, 0 );
ZeltoFunctionBindingRegistration_t s_DerivedATable = ENTITY_TABLE( s_DerivedABindings, FakeEntityDerivedA_tAPI, 0 );
ZeltoFunctionBindingRegistration_t s_ComponentTable = ENTITY_TABLE( s_ComponentBindings, TestComponent_tAPI, 1 );
ZeltoFunctionBindingRegistration_t s_DerivedBTable = ENTITY_TABLE( s_DerivedBBindings, FakeEntityDerivedB_tAPI, 0 );

#undef ENTITY_TABLE

// In link order.
const ZeltoFunctionBindingRegistration_t *const s_Tables[] = { &s_EntityTable, &s_DerivedATable, &s_ComponentTable, &s_DerivedBTable };

// Callback given to the describer: it takes an entity as an untyped pointer, which must be a
// FakeEntity_t, and answers null for a null entity or one without the component.
void *TestComponentOf( void *pEntity )
{
	return pEntity ? static_cast<FakeEntity_t *>( pEntity )->FindComponent( TestComponentSymbol() ) : nullptr;
}

void DescribeDerivedA( IZeltoEntityClassDescriber &describer )
{
	// The calls nest, and their order carries meaning: a table added before BeginComponent belongs
	// to the entity class itself, one added before EndComponent to the component.
	describer.BeginEntityClass( DerivedAType() );
	describer.AddFunctionTable( &s_DerivedATable );
	describer.BeginComponent( "TestComponent_t", &TestComponentOf );
	describer.AddFunctionTable( &s_ComponentTable );
	describer.EndComponent();
	describer.EndEntityClass();
}

// Holds a pointer to the describing function, so nothing is described until that function is
// called.
ZeltoEntityClassDescription_t s_DerivedADescription = { nullptr, &DescribeDerivedA };

} // namespace

// The count pointer must not be null, as it is written unconditionally. The array is static and
// readable whether or not the tables have been registered.
const ZeltoFunctionBindingRegistration_t *const *ZeltoFakeEntityApi_GetTables( int32_t *pnCount )
{
	*pnCount = int32_t( std::size( s_Tables ) );
	return s_Tables;
}

void ZeltoFakeEntityApi_Register()
{
	// Calls after the first stop here, so no node is linked a second time. The flag is set before
	// any linking begins.
	static bool s_bDone = false;
	if ( s_bDone )
		return;
	s_bDone = true;
	ZeltoRegisterEntityClassDescription( &s_DerivedADescription );
	// Each node goes to the head of the list, so the last one linked comes first: derived B,
	// component, derived A, then the base entity. Keep this order in step with s_Tables.
	ZeltoRegisterFunctionBindings( &s_EntityTable );
	ZeltoRegisterFunctionBindings( &s_DerivedATable );
	ZeltoRegisterFunctionBindings( &s_ComponentTable );
	ZeltoRegisterFunctionBindings( &s_DerivedBTable );
}
