// The test domain's events: graph hooks that test code fires to push an int into a graph or pull an int or a vector
// out of it, now or after a delay on the instance's clock.
//
// Rules to keep:
//  - a firing lives on the stack for the call alone: a hook cursor that yields and returns a value later never
//    reaches its result holder (the run drops a late result);
//  - a result is read back only in the type the event gives it: a graph that returns another type has it converted,
//    and a value that does not convert reads as the event's default.
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/interfaces/zelto_system_interface.h"
#include "zelto_system/runtime/prepared_hook_call.h"
#include "zelto_system/test_domains/test_domain_instance.h"
#include "zelto_system/values/value_convert.h"

namespace
{

enum TestEvent_t
{
	TEST_EVENT_HANDLE_INT,
	TEST_EVENT_GENERATE_INT,
	TEST_EVENT_GENERATE_VECTOR,
	TEST_EVENT_GENERATE_INT_WITH_RESULT,
	TEST_EVENT_COUNT,
};

const ZeltoSymbol_t &HookName( TestEvent_t nEvent )
{
	static const ZeltoSymbol_t s_Names[ TEST_EVENT_COUNT ] = {
		ZeltoSymbol_t( "CZeltoGraphInstance_TestDomain::HandleInt" ),
		ZeltoSymbol_t( "CZeltoGraphInstance_TestDomain::GenerateInt" ),
		ZeltoSymbol_t( "CZeltoGraphInstance_TestDomain::GenerateVector" ),
		ZeltoSymbol_t( "CZeltoGraphInstance_TestDomain::GenerateIntWithResult" ),
	};
	return s_Names[ nEvent ];
}

// The prepared call of an event with its one int parameter (pszParam null: none).
void PrepareCall( ZeltoPreparedHookCall_t &call, CZeltoGraphInstance_TestDomain &instance, TestEvent_t nEvent, const char *pszParam, int32_t nValue )
{
	call.hInstance = &instance;
	call.m_DomainIdentifier = instance.GetDomainSymbol();
	call.m_HookName = HookName( nEvent );
	if ( pszParam )
	{
		void *pValue = call.m_Inargs.PrepareReturnValue( COV3MemberName::FromText( pszParam ), CZeltoValueFullType( ZVAL_INT ) );
		if ( pValue )
			*static_cast<int32_t *>( pValue ) = nValue;
	}
}

void Fire( CZeltoGraphInstance_TestDomain &instance, ZeltoPreparedHookCall_t &call )
{
	call.m_bInvokedOrScheduled = true;
	call.m_nFireResult = instance.FireGraphHook( call.m_HookName, &call.m_Inargs, &call.m_Retval ) ? 1 : 0;
}

// The result in the event's type: the hook's value (converted when it came in another type), else the default when
// it has one, else the type's zero. False when the zero was taken.
bool ReadResult( const ZeltoPreparedHookCall_t &call, const CZeltoValueFullType &type, void *pOut )
{
	const CZeltoVariant &result = call.m_Retval;
	if ( call.m_nFireResult == 1 && !result.IsEmpty() )
	{
		if ( result.GetType() == type )
		{
			ZeltoCopyTypedValue( type, result.GetDataPointer(), pOut );
			return true;
		}
		if ( ZeltoFindValueConverter( result.GetType(), type, false ) )
		{
			ZeltoConvertTypedValue( result.GetType(), result.GetDataPointer(), type, pOut );
			return true;
		}
	}
	if ( call.m_MissingRetvalDefault.GetType() == type )
	{
		ZeltoCopyTypedValue( type, call.m_MissingRetvalDefault.GetDataPointer(), pOut );
		return true;
	}
	return false;
}

} // namespace

void CZeltoGraphInstance_TestDomain::HandleInt( int32_t nValue )
{
	ZeltoPreparedHookCall_t call;
	PrepareCall( call, *this, TEST_EVENT_HANDLE_INT, "nValue", nValue );
	Fire( *this, call );
}

int32_t CZeltoGraphInstance_TestDomain::GenerateInt( int32_t nParam )
{
	ZeltoPreparedHookCall_t call;
	PrepareCall( call, *this, TEST_EVENT_GENERATE_INT, "nParam", nParam );
	Fire( *this, call );
	int32_t nResult = 0;
	ReadResult( call, CZeltoValueFullType( ZVAL_INT ), &nResult );
	return nResult;
}

Vector CZeltoGraphInstance_TestDomain::GenerateVector()
{
	ZeltoPreparedHookCall_t call;
	PrepareCall( call, *this, TEST_EVENT_GENERATE_VECTOR, nullptr, 0 );
	Fire( *this, call );
	Vector vResult = { 0.0f, 0.0f, 0.0f };
	ReadResult( call, CZeltoValueFullType( ZVAL_VEC3 ), &vResult );
	return vResult;
}

int32_t CZeltoGraphInstance_TestDomain::GenerateIntWithResult( int32_t *pnStatus )
{
	ZeltoPreparedHookCall_t call;
	PrepareCall( call, *this, TEST_EVENT_GENERATE_INT_WITH_RESULT, nullptr, 0 );
	call.m_MissingRetvalDefault.SetInt( 999 );
	Fire( *this, call );
	int32_t nResult = 0;
	ReadResult( call, CZeltoValueFullType( ZVAL_INT ), &nResult );
	if ( pnStatus )
		*pnStatus = call.m_nFireResult;
	return nResult;
}

void CZeltoGraphInstance_TestDomain::HandleIntFloat( int32_t nValue, float flDelay )
{
	ZeltoPreparedHookCall_t call;
	PrepareCall( call, *this, TEST_EVENT_HANDLE_INT, "nValue", nValue );
	// The system keeps a copy; it fires it when the instance's clock reaches the delay, in that clock's frame.
	call.m_bInvokedOrScheduled = true;
	if ( IZeltoSystem *pSystem = ZeltoGetInstalledSystem() )
		pSystem->ScheduleHook( call, flDelay );
}
