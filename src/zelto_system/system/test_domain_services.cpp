// The system's test values and the creation of test-domain instances.
#include "zelto_system/system/test_domain_services.h"

#include <iterator>

#include "kovo0/utlstring.h"

#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/graphdef/data_records.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/graph_load_context.h"
#include "zelto_system/system/zelto_system.h"
#include "zelto_system/values/transfer_interfaces.h"

namespace
{

double s_flExplicitTestTime = 1000.0;
int32_t s_nTestInt = 0;
float s_flTestFloat = 0.0f;
// Freed by its destructor at process exit.
CUtlString s_TestString;
const ZeltoTestDomainMaker_t *s_pTestDomainMaker = nullptr;

// The domains RestoreTestDomainInstance accepts, as names.
const char *const kTestDomainNames[] = { "TestDomain", "TestDomain_Derived", "TestDomainReadOnlyBlackboardConsumer" };

const char *TestDomainName( const ZeltoSymbol_t &domain )
{
	// Built on the first call, in the same order as kTestDomainNames, so a match at index i also
	// picks the name text to return.
	static const ZeltoSymbol_t s_Symbols[] = { ZeltoSymbol_t( kTestDomainNames[ 0 ] ), ZeltoSymbol_t( kTestDomainNames[ 1 ] ),
		ZeltoSymbol_t( kTestDomainNames[ 2 ] ) };
	for ( int i = 0; i < int( std::size( s_Symbols ) ); ++i )
	{
		// An empty domain matches nothing, so the loop runs out and the caller gets null; other
		// symbols are compared by their m_Symbol values rather than as text.
		if ( !domain.IsEmpty() && domain.m_Symbol == s_Symbols[ i ].m_Symbol )
			return kTestDomainNames[ i ];
	}
	return nullptr;
}

void DispatchTestIntEvent( CZeltoSystem &system, const char *pszEvent, CZeltoArgumentFrame *pArguments )
{
	static const ZeltoSymbol_t s_TestDomain( "TestDomain" );
	system.DispatchEventToDomainInstances( s_TestDomain, ZeltoSymbol_t( pszEvent ), pArguments );
}

} // namespace

double ZeltoGetExplicitTestTime() { return s_flExplicitTestTime; }
void ZeltoSetExplicitTestTime( double flTime ) { s_flExplicitTestTime = flTime; }

void ZeltoInstallTestDomainMaker( const ZeltoTestDomainMaker_t *pMaker ) { s_pTestDomainMaker = pMaker; }
const ZeltoTestDomainMaker_t *ZeltoGetTestDomainMaker() { return s_pTestDomainMaker; }

int32_t CZeltoSystem::GetTestInt() { return s_nTestInt; }

void CZeltoSystem::SetTestInt( int32_t nValue, bool bFireEvents )
{
	// The quiet path stores the value even when it is unchanged and sends nothing.
	if ( !bFireEvents )
	{
		s_nTestInt = nValue;
		return;
	}
	// Setting the current value again fires nothing: SetTestInt( 0, true ) while the value is
	// already 0 sends no AZeroed.
	if ( nValue == s_nTestInt )
		return;
	// Stored before the dispatches, so a handler that calls GetTestInt sees the new value.
	s_nTestInt = nValue;

	static constexpr COV3MemberName kValue = COV3MemberName::FromText( "nValue" );
	CZeltoArgumentFrame changed;
	CZeltoVariant value;
	value.SetInt( nValue );
	changed.SetArgument( kValue, 0, value, CZeltoValueFullType( ZVAL_INT ) );
	DispatchTestIntEvent( *this, "CZeltoTestFuncs_LibraryA::AValueChanged", &changed );
	// The second event depends on nValue alone: going from 3 to 7 sends AValueChanged then
	// AGreaterThan5, from 7 to 5 only AValueChanged, and from 5 to 0 AValueChanged then AZeroed.
	if ( nValue > 5 )
		DispatchTestIntEvent( *this, "CZeltoTestFuncs_LibraryA::AGreaterThan5", nullptr );
	else if ( nValue == 0 )
		DispatchTestIntEvent( *this, "CZeltoTestFuncs_LibraryA::AZeroed", nullptr );
}

// Writes through this pointer go straight into the global, so a change made that way sends no
// event.
float *CZeltoSystem::GetTestFloatPtr() { return &s_flTestFloat; }
CUtlString *CZeltoSystem::GetTestStringPtr() { return &s_TestString; }

void CZeltoSystem::SetExplicitTestClockTime( double flTime ) { ZeltoSetExplicitTestTime( flTime ); }

IZeltoGraphInstance_TestDomain *CZeltoSystem::RestoreTestDomainInstance( const ZeltoSymbol_t &domain, const CStrongHandle &hDef,
	const Orvane3 *pDocument )
{
	const char *pszDomain = TestDomainName( domain );
	const ZeltoTestDomainMaker_t *pMaker = s_pTestDomainMaker;
	if ( !pszDomain || !pMaker )
		return nullptr;

	CZeltoGraphLoadContext loadContext;
	COV3TransferLoadContext &context = loadContext.GetLoadContext();
	CZeltoInterfaceHelpers_Load_NoOp noOp( context );
	context.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_RESOURCE_LOAD ), noOp.ResourceLoadInterface() );
	loadContext.SetDocument( ZeltoVariableKeysSource_t::CPP, pDocument );

	// A domain in this module's scope is made by the installed maker, another one by
	// CreateDomainInstance; either way the maker does the cast to the test interface.
	CBaseZeltoGraphInstance *pInstance = IsDomainInScope( pszDomain, ZeltoGetModuleScopeIndex() ) ? pMaker->m_pfnCreate( pszDomain )
																								: CreateDomainInstance( pszDomain );
	IZeltoGraphInstance_TestDomain *pInterface = pInstance ? pMaker->m_pfnInterfaceOf( pInstance ) : nullptr;
	// An instance without the interface is deleted before a restore is tried, and a failed restore
	// deletes it too; when creation gave null, the delete does nothing.
	if ( !pInterface || !RestoreGraphInstance( pInstance, hDef, &loadContext ) )
	{
		delete pInstance;
		return nullptr;
	}
	return pInterface;
}

ITestScriptManager *g_pTestScriptManager = nullptr;
