// CZeltoGraphInstance_TestDomain_Derived: the test domain "TestDomain_Derived", a test-domain instance with a domain
// hierarchy and a cursor class of its own. It adds an instance value, a further event, cursors that carry two values
// (the first saved with a yielded cursor, the second not) and an observable scope that reports what a re-evaluated
// condition read as tracepoints. Graphs of "TestDomain" run in it too.
//
// Rules to keep:
//  - every cursor of the instance is a CTestDomainDerived_Cursor: the instance makes all of them;
//  - a cursor check that cannot be made (a missing handle or value, a cursor of another class) is reported as a
//    failed check, never read past or cast blindly.
#pragma once

#include <cstdint>

#include "foundation/utlleanvector.h"
#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/runtime/cursor_control_storage.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/host_interfaces.h"
#include "zelto_system/test_domains/test_domain_instance.h"

class CZeltoGraphInstance_TestDomain_Derived : public CZeltoGraphInstance_TestDomain
{
public:
	const SchemaClassInfo_t *GetSchemaClassBinding() const override;
	const char *GetDomainName() const override { return "TestDomain_Derived"; }
	ZeltoSymbol_t GetDomainSymbol() const override;
	// Its own name, else the test domain's answer ("TestDomain", "BaseDomain"), in any letter case.
	bool IsDomain( const ZeltoSymbol_t &domain, bool bForInit ) const override;
	CZeltoExecCursor *CreateCursor( CZeltoExecCursor *pParent ) override;

	// Checks cursor value A of the first two cursors against the first two values, each mismatch an assertion
	// failure (and a validation failure of the instance).
	void Test_ValidateCursorValues( const CUtlVector<ZeltoCursorHandle_t> &cursors, const CUtlVector<int32_t> &values ) override;
	int32_t QueryInstanceValueX() override { return m_nInstanceValueX; }
	// Fires "CZeltoGraphInstance_TestDomain_Derived::HandleIntDerived" with nValue now, or after the delay.
	void HandleIntDerived( int32_t nValue ) override;
	void HandleIntDerivedFloat( int32_t nValue, float flDelay ) override;

	int32_t m_nInstanceValueX = 0;
};

class CTestDomainDerived_Cursor final : public CZeltoExecCursor
{
public:
	// Made only by CZeltoGraphInstance_TestDomain_Derived::CreateCursor.
	CTestDomainDerived_Cursor( CZeltoGraphInstance_TestDomain_Derived *pInstance, CZeltoExecCursor *pParent ) : CZeltoExecCursor( pInstance, pParent ) {}

	const SchemaClassInfo_t *GetSchemaClassBinding() const override;
	// The base cursor document, then m_nCursorValueA (value B is not saved).
	bool SaveYieldedCursor( COV3TransferSaveContext &context ) const override;
	// The base cursor, then m_nCursorValueA (0 when absent); value B is 0 after a load.
	bool LoadYieldedCursor( COV3TransferLoadContext &context ) override;
	CZeltoCursorBaseObservableScope *CreateObservableScope() override;

	int32_t m_nCursorValueA = 0;
	int32_t m_nCursorValueB = 0;
};

// The observable scope of a derived cursor: the observables a re-evaluation read, each key once in the order first
// seen, reported as tracepoints of the cursor's test-domain instance.
class CZeltoCursorTestObservableScope final : public CZeltoCursorBaseObservableScope
{
public:
	// Records nothing when the handle names no yielded cursor of a test-domain instance.
	void ReportObservables( const ZeltoCursorHandle_t &hCursor ) override;
	void Clear() override { m_Observables.RemoveAll(); }
	void AddObservable( const ZeltoObservableEntry_t &entry ) override;

	CUtlLeanVector<ZeltoObservableEntry_t> m_Observables;
};

ZELTO_DECLARE_SCHEMA_CLASS( CZeltoGraphInstance_TestDomain_Derived );
ZELTO_DECLARE_SCHEMA_CLASS( CTestDomainDerived_Cursor );

// SetInstanceValueX, GetInstanceValueX.
extern const ZeltoFunctionBinding_t g_ZeltoTestDomainDerivedInstanceBindings[ 2 ];
// SetCursorValueA, GetCursorValueA, SetCursorValueB, GetCursorValueB.
extern const ZeltoFunctionBinding_t g_ZeltoTestDomainDerivedCursorBindings[ 4 ];
// The HandleIntDerived event.
extern const ZeltoFunctionBindingSignature_t g_ZeltoTestDomainDerivedEventSignature;
