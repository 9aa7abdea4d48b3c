// The derived test domain: its domain, its cursors and their saved value, the observable scope, the cursor check,
// the further event and the bindings graphs reach the instance value and the cursor values through.
#include "zelto_system/test_domains/derived_test_domain.h"

#include "foundation/documents/ov3_node.h"
#include "kovo0/dbg.h"
#include "zelto_system/interfaces/zelto_system_interface.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/runtime/cursor_handle.h"
#include "zelto_system/runtime/domain_method_target.h"
#include "zelto_system/runtime/prepared_hook_call.h"
#include "zelto_system/values/reflected_class.h"

// Runs a test domain derived from another, with its own cursor type, and exposes its numbers to
// graphs. The instance creates the cursors, and each cursor keeps two integers that graph
// functions read and write through the binding tables at the end. HandleIntDerived and its delayed
// form build the same prepared hook call, which is then either fired at once or handed to the
// installed system. A yielded cursor writes its state into a document and reads it back by the
// same member name. Observables gathered in a scope reach the host instance as tracepoints.
template <>
struct ZeltoReflection<CZeltoGraphInstance_TestDomain_Derived>
	: ZeltoDescribedReflection<CZeltoGraphInstance_TestDomain_Derived, CZeltoGraphInstance_TestDomain>
{
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_nInstanceValueX ) }; }
};
ZELTO_DEFINE_REFLECTED_SCHEMA_CLASS( CZeltoGraphInstance_TestDomain_Derived );

template <> struct ZeltoReflection<CTestDomainDerived_Cursor> : ZeltoDescribedReflection<CTestDomainDerived_Cursor, CZeltoExecCursor>
{
	// Listing value B here does not make it part of a yielded cursor's document: SaveYieldedCursor
	// below names the members it writes one by one.
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_nCursorValueA ), ZELTO_MEMBER( m_nCursorValueB ) }; }
};
ZELTO_DEFINE_REFLECTED_SCHEMA_CLASS( CTestDomainDerived_Cursor );

namespace
{

// Shared by the save and the load, so the two cannot disagree on the member name.
constexpr COV3MemberName kCursorValueA = COV3MemberName::FromText( "m_nCursorValueA" );
// Both the hook fired below and the event signature at the end use this text. They must stay equal
// for the signature to describe the hook that is fired.
const char *const kHandleIntDerived = "CZeltoGraphInstance_TestDomain_Derived::HandleIntDerived";

// Built on the first call and kept for the process, so its construction does not depend on the
// order in which static objects of different units are initialised.
const ZeltoSymbol_t &DerivedSymbol()
{
	static const ZeltoSymbol_t s_Symbol( "TestDomain_Derived" );
	return s_Symbol;
}

// Fills in everything the immediate and the delayed call have in common: target instance, domain,
// hook name and the one argument. The caller sets m_bInvokedOrScheduled and decides how the call
// is delivered.
void PrepareHandleIntDerived( ZeltoPreparedHookCall_t &call, CZeltoGraphInstance_TestDomain_Derived &instance, int32_t nValue )
{
	static const ZeltoSymbol_t s_Hook( kHandleIntDerived );
	call.hInstance = &instance;
	call.m_DomainIdentifier = instance.GetDomainSymbol();
	call.m_HookName = s_Hook;
	// The slot is created in the argument frame by name and type, then written through the
	// returned pointer. The int32_t write must match ZVAL_INT and the name must match ValueArgs.
	// When no slot is returned, the call goes on without the value.
	if ( void *pValue = call.m_Inargs.PrepareReturnValue( COV3MemberName::FromText( "nValue" ), CZeltoValueFullType( ZVAL_INT ) ) )
		*static_cast<int32_t *>( pValue ) = nValue;
}

} // namespace

// ---- The instance ----

const SchemaClassInfo_t *CZeltoGraphInstance_TestDomain_Derived::GetSchemaClassBinding() const
{
	return g_SchemaClass_CZeltoGraphInstance_TestDomain_Derived.m_pBinding;
}

ZeltoSymbol_t CZeltoGraphInstance_TestDomain_Derived::GetDomainSymbol() const { return DerivedSymbol(); }

bool CZeltoGraphInstance_TestDomain_Derived::IsDomain( const ZeltoSymbol_t &domain, bool bForInit ) const
{
	// Symbols are compared, not text. The base is asked second, so this domain also answers to the
	// names its parent accepts.
	return domain.m_Symbol == DerivedSymbol().m_Symbol || CZeltoGraphInstance_TestDomain::IsDomain( domain, bForInit );
}

CZeltoExecCursor *CZeltoGraphInstance_TestDomain_Derived::CreateCursor( CZeltoExecCursor *pParent ) { return new CTestDomainDerived_Cursor( this, pParent ); }

// Checks exactly two positions and goes on after a failure, so one call can add 0, 1 or 2 to
// m_nValidationFailures. With value A at 4 and 9 and expected values 4 and 8, position 0 passes
// and position 1 adds one failure.
void CZeltoGraphInstance_TestDomain_Derived::Test_ValidateCursorValues( const CUtlVector<ZeltoCursorHandle_t> &cursors, const CUtlVector<int32_t> &values )
{
	// Both failures are raised from the same source line, so the condition text is what tells the
	// two positions apart. Keep one text per loop step.
	static const char *const kConditions[ 2 ] = {
		"cursors[ 0 ]->DomainCursorAssertCast< CZeltoGraphInstance_TestDomain_Derived >()->m_nCursorValueA == values[ 0 ]",
		"cursors[ 1 ]->DomainCursorAssertCast< CZeltoGraphInstance_TestDomain_Derived >()->m_nCursorValueA == values[ 1 ]",
	};
	for ( int32_t i = 0; i < 2; ++i )
	{
		// A check without its handle or value, or whose handle names no cursor of this domain, fails as well.
		const CTestDomainDerived_Cursor *pCursor =
			i < cursors.Count() ? dynamic_cast<const CTestDomainDerived_Cursor *>( cursors[ i ].GetCursor() ) : nullptr;
		// The right cursor class is not enough: a cursor that belongs to another instance of this
		// domain is treated like a missing one.
		if ( pCursor && pCursor->GetGraphInstance() != this )
			pCursor = nullptr;
		// The count test stands before values[ i ], so a short value list fails the check instead
		// of being indexed past its end.
		if ( pCursor && i < values.Count() && pCursor->m_nCursorValueA == values[ i ] )
			continue;
		++m_nValidationFailures;
		Assert_ConditionFailed( __FILE__, __LINE__, kConditions[ i ], "Test_ValidateCursorValues" );
	}
}

void CZeltoGraphInstance_TestDomain_Derived::HandleIntDerived( int32_t nValue )
{
	ZeltoPreparedHookCall_t call;
	PrepareHandleIntDerived( call, *this, nValue );
	call.m_bInvokedOrScheduled = true;
	// The hook runs inside this call, and its outcome is stored as 1 or 0.
	call.m_nFireResult = FireGraphHook( call.m_HookName, &call.m_Inargs, &call.m_Retval ) ? 1 : 0;
}

// Does not fire the hook itself: m_nFireResult is left as constructed. Without an installed system
// the prepared call is dropped and nothing reports it.
void CZeltoGraphInstance_TestDomain_Derived::HandleIntDerivedFloat( int32_t nValue, float flDelay )
{
	ZeltoPreparedHookCall_t call;
	PrepareHandleIntDerived( call, *this, nValue );
	call.m_bInvokedOrScheduled = true;
	if ( IZeltoSystem *pSystem = ZeltoGetInstalledSystem() )
		pSystem->ScheduleHook( call, flDelay );
}

// ---- The cursor ----

const SchemaClassInfo_t *CTestDomainDerived_Cursor::GetSchemaClassBinding() const { return g_SchemaClass_CTestDomainDerived_Cursor.m_pBinding; }

bool CTestDomainDerived_Cursor::SaveYieldedCursor( COV3TransferSaveContext &context ) const
{
	// The base part goes first, and its failure ends the save before value A is added.
	if ( !CZeltoExecCursor::SaveYieldedCursor( context ) )
		return false;
	context.AddMember( kCursorValueA )->SetInt32( m_nCursorValueA );
	return true;
}

// Restores the base state, then resets both values before looking for A, so nothing the cursor
// held earlier survives. A cursor saved with A = 7 and B = 9 comes back with A = 7 and B = 0.
bool CTestDomainDerived_Cursor::LoadYieldedCursor( COV3TransferLoadContext &context )
{
	if ( !CZeltoExecCursor::LoadYieldedCursor( context ) )
		return false;
	m_nCursorValueA = 0;
	m_nCursorValueB = 0;
	// A node that is no table is reported by the lookup, and reads as 0 like a null one.
	uint32_t nHint = 0;
	// An absent member is not an error: A keeps the 0 set above and the load still succeeds.
	if ( const Orvane3 *pValue = context.FindMember( kCursorValueA, nHint ) )
	{
		// The name is on the context's path only while the value is read with that context. Each
		// push needs its pop, or later members would be read under this name.
		context.PushMemberName( kCursorValueA );
		m_nCursorValueA = pValue->GetInt32Checked( &context );
		context.PopPath();
	}
	return true;
}

CZeltoCursorBaseObservableScope *CTestDomainDerived_Cursor::CreateObservableScope() { return new CZeltoCursorTestObservableScope; }

// ---- The observable scope ----

void CZeltoCursorTestObservableScope::AddObservable( const ZeltoObservableEntry_t &entry )
{
	// A linear search by key; the first entry for a key wins and later ones are dropped, even if
	// their name differs. Keys 5, 8, 5 leave 5, 8.
	for ( int32_t i = 0; i < m_Observables.Count(); ++i )
		if ( m_Observables[ i ].m_nKey == entry.m_nKey )
			return;
	m_Observables.AddToTail( entry );
}

// Reporting does not empty the list, so a second call without Clear would send the same
// tracepoints again.
void CZeltoCursorTestObservableScope::ReportObservables( const ZeltoCursorHandle_t &hCursor )
{
	CZeltoExecCursor *pCursor = hCursor.GetCursor();
	// The host is reached by a cast to the interface, so any instance implementing it will do, not
	// just the derived domain.
	IZeltoGraphInstance_TestDomain *pHost = pCursor ? dynamic_cast<IZeltoGraphInstance_TestDomain *>( pCursor->GetGraphInstance() ) : nullptr;
	if ( !pHost )
		return;
	// A null name is sent as an empty string, so every recorded entry yields one tracepoint.
	for ( int32_t i = 0; i < m_Observables.Count(); ++i )
		pHost->Tracepoint( m_Observables[ i ].m_pszName ? m_Observables[ i ].m_pszName : "" );
}

// ---- Bindings ----

namespace
{

// Reads the first argument. A missing frame or value gives 0, so a setter called without its
// argument stores 0 and does not leave the old number in place.
int32_t IntArgument( const CZeltoArgumentFrame *pArguments )
{
	const int32_t *pnValue = pArguments ? static_cast<const int32_t *>( pArguments->GetArgumentValue( 0 ) ) : nullptr;
	return pnValue ? *pnValue : 0;
}

// With no result frame, or no slot in it, the value is dropped quietly and the getters still
// return ZELTO_INVOKE_OK.
void SetIntResult( CZeltoArgumentFrame *pResults, int32_t nValue )
{
	if ( void *pValue = pResults ? pResults->PrepareReturnValue( OV3_MEMBER_NAME( ZELTO_BINDING_RESULT_NAME ), CZeltoValueFullType( ZVAL_INT ) ) : nullptr )
		*static_cast<int32_t *>( pValue ) = nValue;
}

CZeltoGraphInstance_TestDomain_Derived *DerivedOf( CBaseZeltoGraphInstance *pInstance )
{
	return ZeltoDomainInstanceOf<CZeltoGraphInstance_TestDomain_Derived>( pInstance );
}

CTestDomainDerived_Cursor *DerivedCursorOf( CZeltoExecCursor *pCursor ) { return ZeltoDomainCursorOf<CTestDomainDerived_Cursor>( pCursor ); }

int32_t SetInstanceValueX( CBaseZeltoGraphInstance *pInstance, CZeltoExecCursor *, void *, const ZeltoHostInterfaceSet_t *, CZeltoArgumentFrame *pArguments,
	uint64_t, CZeltoArgumentFrame * )
{
	CZeltoGraphInstance_TestDomain_Derived *pDerived = DerivedOf( pInstance );
	if ( !pDerived )
		return ZELTO_INVOKE_TARGET_MISSING;
	pDerived->m_nInstanceValueX = IntArgument( pArguments );
	return ZELTO_INVOKE_OK;
}

int32_t GetInstanceValueX( CBaseZeltoGraphInstance *pInstance, CZeltoExecCursor *, void *, const ZeltoHostInterfaceSet_t *, CZeltoArgumentFrame *, uint64_t,
	CZeltoArgumentFrame *pResults )
{
	CZeltoGraphInstance_TestDomain_Derived *pDerived = DerivedOf( pInstance );
	if ( !pDerived )
		return ZELTO_INVOKE_TARGET_MISSING;
	SetIntResult( pResults, pDerived->m_nInstanceValueX );
	return ZELTO_INVOKE_OK;
}

// The member is a template argument, so each instantiation is an ordinary function whose address
// fits the binding table. A new cursor integer needs only new table rows.
template <int32_t CTestDomainDerived_Cursor::*pValue>
int32_t SetCursorValue( CBaseZeltoGraphInstance *, CZeltoExecCursor *pCursor, void *, const ZeltoHostInterfaceSet_t *, CZeltoArgumentFrame *pArguments,
	uint64_t, CZeltoArgumentFrame * )
{
	CTestDomainDerived_Cursor *pDerived = DerivedCursorOf( pCursor );
	if ( !pDerived )
		return ZELTO_INVOKE_TARGET_MISSING;
	pDerived->*pValue = IntArgument( pArguments );
	return ZELTO_INVOKE_OK;
}

template <int32_t CTestDomainDerived_Cursor::*pValue>
int32_t GetCursorValue( CBaseZeltoGraphInstance *, CZeltoExecCursor *pCursor, void *, const ZeltoHostInterfaceSet_t *, CZeltoArgumentFrame *, uint64_t,
	CZeltoArgumentFrame *pResults )
{
	CTestDomainDerived_Cursor *pDerived = DerivedCursorOf( pCursor );
	if ( !pDerived )
		return ZELTO_INVOKE_TARGET_MISSING;
	SetIntResult( pResults, pDerived->*pValue );
	return ZELTO_INVOKE_OK;
}

ZeltoBindingParamList_t ValueArgs()
{
	static const ZeltoBindingParam_t s_Params[] = { { OV3_MEMBER_NAME( "nValue" ), CZeltoValueFullType( ZVAL_INT ), CZeltoVariant(), 0, nullptr, nullptr } };
	return ZeltoMakeBindingParamList( s_Params );
}
// The result name has to be the one SetIntResult writes under.
ZeltoBindingParamList_t IntResult()
{
	static const ZeltoBindingParam_t s_Params[] = {
		{ OV3_MEMBER_NAME( ZELTO_BINDING_RESULT_NAME ), CZeltoValueFullType( ZVAL_INT ), CZeltoVariant(), 0, nullptr, nullptr } };
	return ZeltoMakeBindingParamList( s_Params );
}

constexpr uint64_t kFlow = ZELTO_BINDING_FLAG_FLOW;
// The metadata entry stores the address of this pointer, so it must be an object with static
// storage and not a bare literal.
const char *const kDerivedDescription = "Derived";
const ZeltoBindingMetadata_t kEventMetadata[] = { { ZELTO_META_PROPERTY_DESCRIPTION, &kDerivedDescription } };

} // namespace

// Setters list ValueArgs and carry the flow flag; getters list IntResult and carry no flag. The
// array length is repeated in the header's extern declaration and must change with it.
const ZeltoFunctionBinding_t g_ZeltoTestDomainDerivedInstanceBindings[ 2 ] = {
	{ "CZeltoGraphInstance_TestDomain_Derived::SetInstanceValueX", "Set Instance Value X", "Set the 'ValueX' number on the graph instance.", &ValueArgs,
		nullptr, 0, nullptr, kFlow, 0, &SetInstanceValueX },
	{ "CZeltoGraphInstance_TestDomain_Derived::GetInstanceValueX", "Get Instance Value X", "Get the 'ValueX' number off the graph instance.", nullptr,
		&IntResult, 0, nullptr, 0, 0, &GetInstanceValueX },
};

const ZeltoFunctionBinding_t g_ZeltoTestDomainDerivedCursorBindings[ 4 ] = {
	{ "CTestDomainDerived_Cursor::SetCursorValueA", "Set Cursor Value A", "Set the 'ValueA' number on the cursor.", &ValueArgs, nullptr, 0, nullptr, kFlow,
		0, &SetCursorValue<&CTestDomainDerived_Cursor::m_nCursorValueA> },
	{ "CTestDomainDerived_Cursor::GetCursorValueA", "Get Cursor Value A", "Get the 'ValueA' number off the cursor.", nullptr, &IntResult, 0, nullptr, 0, 0,
		&GetCursorValue<&CTestDomainDerived_Cursor::m_nCursorValueA> },
	{ "CTestDomainDerived_Cursor::SetCursorValueB", "Set Cursor Value B", "Set the 'ValueB' number on the cursor.", &ValueArgs, nullptr, 0, nullptr, kFlow,
		0, &SetCursorValue<&CTestDomainDerived_Cursor::m_nCursorValueB> },
	{ "CTestDomainDerived_Cursor::GetCursorValueB", "Get Cursor Value B", "Get the 'ValueB' number off the cursor.", nullptr, &IntResult, 0, nullptr, 0, 0,
		&GetCursorValue<&CTestDomainDerived_Cursor::m_nCursorValueB> },
};

const ZeltoFunctionBindingSignature_t g_ZeltoTestDomainDerivedEventSignature = {
	kHandleIntDerived, "HandleIntDerived", kDerivedDescription, &ValueArgs, nullptr, 1, kEventMetadata, 0 };
