// CZeltoGraphInstance_TestDomain: the graph instance of the domain "TestDomain", in which the module's tests run
// their graphs, and the complete example of what a domain host supplies: the domain and its test, the clock, the
// resolution of handle values, the instruction-budget report, the reaction to public outputs, and the test-domain
// host interface through which test code and the test cells drive and observe the graph.
//
// Rules to keep:
//  - instances are made only by the system's RestoreTestDomainInstance (the domain descriptor has no factory);
//  - an instance running under the unit tests (always) destroys every fake entity of the process when it goes;
//  - the tracepoint list only grows between resets; every tracepoint, public output and EntFire of the graph enters
//    it in recording order.
#pragma once

#include <cstdint>

#include "foundation/utlleanvector.h"
#include "kovo0/utlstring.h"
#include "zelto_system/runtime/blackboard_view.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/test_domains/test_domain_interface.h"

class CZeltoGraphInstance_TestDomain : public CBaseZeltoGraphInstance,
										public IZeltoGraphInstance_TestDomain,
										public CZeltoBlackboardViewFromGraphInstance
{
public:
	CZeltoGraphInstance_TestDomain();
	// Destroys every fake entity (running under the unit tests), then the tracepoints, then the instance.
	~CZeltoGraphInstance_TestDomain() override;

	// ---- CBaseZeltoGraphInstance ----
	const SchemaClassInfo_t *GetSchemaClassBinding() const override;
	const char *GetDomainName() const override { return "TestDomain"; }
	ZeltoSymbol_t GetDomainSymbol() const override;
	// "TestDomain" in any letter case, else the base's answer ("BaseDomain").
	bool IsDomain( const ZeltoSymbol_t &domain, bool bForInit ) const override;
	int32_t GetScopeIndex() const override { return 0; }
	// The explicit test clock ("TestClock_ExplicitStepped") or the platform time ("TestClock_AutoRun").
	void GetTime( float &flTime, ZeltoSymbol_t &clockScope ) const override;
	// Counted; swallowed once when expected, else reported as the base reports it.
	void ReportProbableInfiniteLoop( CZeltoExecCursor *pCursor, int32_t nCount ) override;
	// One tracepoint per argument ("public_output::<name>::<value>"), or "public_output::<name>" without any.
	void OnPublicOutput( int32_t nOutput, CZeltoArgumentFrame *pArguments ) override;
	// The target object of the live fake entity a test-handle value names, or null.
	void *ResolveHandleValue( const CZeltoVariant &value ) const override;
	// The view the system's blackboard registry holds under that name, or null; the same for listening.
	IZeltoBlackboardView *FindBlackboardInstance( const ZeltoSymbol_t &blackboardName ) override;
	IZeltoBlackboardView *FindListenedBlackboardInstance( const ZeltoSymbol_t &blackboardName ) override
	{
		return FindBlackboardInstance( blackboardName );
	}

	// ---- IZeltoGraphInstance_TestDomain ----
	CBaseZeltoGraphInstance *GetGraphInstance() override { return this; }
	// The instance's own live view, which a host registers to make the instance a blackboard.
	IZeltoBlackboardView *GetBlackboardView() override { return this; }
	void Tracepoint( const char *pszText ) override;
	void ValidatePublicOutput( const char *pszOutputName, const Orvane3 *pPayload ) override;
	void ValidatePublicOutputValue( const char *pszOutputName, const CZeltoVariant &value ) override;
	void ValidateNextTracepoint( const char *pszExpected ) override;
	void SkipRemainingTracepoints() override;
	void TestHook() override {}
	void ResetTestState() override;
	int32_t GetYieldedCursorCount() override;
	bool CallMethodWithArgument( const char *pszMethodName, const CZeltoVariant *pValue ) override;
	void RaisePublicOutput( int32_t nOutput, CZeltoArgumentFrame *pArguments ) override { OnPublicOutput( nOutput, pArguments ); }
	bool CallMethodBySymbol( const ZeltoSymbol_t &methodName, CZeltoArgumentFrame *pArguments, CZeltoVariant *pResult,
		ZeltoCursorHandle_t *phCursor ) override;
	bool CallMethodByName( const char *pszMethodName, CZeltoArgumentFrame *pArguments, CZeltoVariant *pResult, ZeltoCursorHandle_t *phCursor ) override;
	uint32_t CreateFakeEntity( const char *pszClassName, const char *pszName, void *pTargetObject ) override;
	void DestroyFakeEntity( uint32_t nHandle ) override;
	FakeEntity_t *GetFakeEntity( uint32_t nHandle ) override;
	uint32_t FindFakeEntityByName( const char *pszName ) override;
	CUtlLeanVector<ZeltoFakeEntityListEntry_t> GetFakeEntityList() override;
	Orvane3 GetVariableValueByName( const char *pszName ) override;
	void GetVariableValueByIndex( int32_t nVar, Orvane3 *pNode ) override;
	void ReadVariableValue( const char *pszName, Orvane3 *pNode ) override;
	void SetExplicitTimeStepping( bool bExplicit ) override { m_bExplicitTimeStepping = bExplicit; }
	void AdvanceExplicitClock( double flStep ) override;
	void RunExplicitClockFrame() override;
	void SetExplicitClockTime( double flTime ) override;
	void SetQuietTracepoints() override { m_bQuietTracepoints = true; }
	void ExpectCursorTerminatedDueToMaxInstructions() override { m_bExpectingCursorTerminatedDueToMaxInstructions = true; }
	void ExpectToDestroyWithYieldedCursors() override { m_bExpectingToDestroyWithYieldedCursors = true; }
	int32_t GetCursorsTerminatedDueToMaxInstructions() override { return m_nCursorsTerminatedDueToMaxInstructions; }
	void SetTestYesOrNoPath( bool bYes ) override { m_bTestYesOrNoPath = bYes; }
	bool GetTestYesOrNoPath() override { return m_bTestYesOrNoPath; }
	void GetCursorsYieldedAtNode( ZeltoDocNodeID_t nNodeID, CUtlVector<ZeltoCursorHandle_t> *pHandles ) override;
	// Both interfaces ask for it: one answer serves them.
	const CStrongHandle &GetGraphDefResource() override { return m_hDef; }
	const CZeltoGraphDef *GetGraphDef() override { return CBaseZeltoGraphInstance::GetGraphDef(); }
	void CopyVariableValue( const CZelto_Variable &variable, CZeltoVariant *pOut ) override;
	void CopyVariableValueByIndex( int32_t nVar, CZeltoVariant *pOut ) override;
	void CopyVariableValueByName( const char *pszName, CZeltoVariant *pOut ) override;
	void SetVariableByIndex( int32_t nVar, const CZeltoVariant &value ) override;
	void SetVariableByName( const char *pszName, const CZeltoVariant &value ) override;
	void AddMethodArgumentFromOV3( CZeltoArgumentFrame *pArguments, const char *pszName, int32_t nIndex, const CZeltoValueFullType &type,
		const Orvane3 *pNode ) override;
	bool HasYieldedCursors() override { return m_YieldedCursors.Count() > 0; }
	void GetYieldedCursorHandles( CUtlVector<ZeltoCursorHandle_t> *pHandles ) override;
	void Test_ValidateCursorValues( const CUtlVector<ZeltoCursorHandle_t> &, const CUtlVector<int32_t> & ) override {}
	int32_t QueryInstanceValueX() override { return -1; }
	void HandleInt( int32_t nValue ) override;
	void HandleIntDerived( int32_t ) override {}
	int32_t GenerateInt( int32_t nParam ) override;
	Vector GenerateVector() override;
	int32_t GenerateIntWithResult( int32_t *pnStatus ) override;
	void HandleIntFloat( int32_t nValue, float flDelay ) override;
	void HandleIntDerivedFloat( int32_t, float ) override {}
	int32_t GetTracepointCount() override { return m_Tracepoints.Count(); }
	const char *GetTracepoint( int32_t i ) override;
	int32_t GetNextValidateIndex() override { return m_nNextValidateIndex; }
	int32_t GetValidationFailureCount() override { return m_nValidationFailures; }

	bool m_bIsRunningUnitTests = true;
	bool m_bExplicitTimeStepping = false;
	bool m_bExpectingToDestroyWithYieldedCursors = false; // nothing reads it
	bool m_bQuietTracepoints = false;
	bool m_bExpectingCursorTerminatedDueToMaxInstructions = false;
	int32_t m_nCursorsTerminatedDueToMaxInstructions = 0;
	int32_t m_nNextValidateIndex = 0;
	CUtlLeanVector<CUtlString> m_Tracepoints; // in recording order
	bool m_bTestYesOrNoPath = true;
	int32_t m_nValidationFailures = 0;

private:
	// The variable record of an index, or null (any index outside the definition's variables is no variable).
	const CZelto_Variable *VariableAt( int32_t nVar ) const;
};

// Its nine fields from m_bIsRunningUnitTests to m_bTestYesOrNoPath are described to the schema service, on the base
// CBaseZeltoGraphInstance; the tracepoints as the collection they are in memory, a "CUtlLeanVector" of "CUtlString"
// (texts do not move bytewise, so they never sit in a CUtlVector), reached through the accessor below.
ZELTO_DECLARE_SCHEMA_CLASS( CZeltoGraphInstance_TestDomain );

// The instance class the "TestDomainEntity" registrations name. No instance of it is ever made: it exists to be
// described to the schema service, on the base CBaseZeltoGraphInstance and without fields of its own.
class CZeltoGraphInstance_TestDomain_FakeEntityOwner : public CBaseZeltoGraphInstance
{
public:
	CZeltoGraphInstance_TestDomain_FakeEntityOwner() = delete;
};
ZELTO_DECLARE_SCHEMA_CLASS( CZeltoGraphInstance_TestDomain_FakeEntityOwner );

// The element accessor of a tracepoint list (operation, the CUtlLeanVector<CUtlString>, a, b): 0 the count; 1 and 2 the
// address of string a; 3 swaps strings a and b; 4 inserts b empty strings before a; 5 removes b strings from a; 6
// sets the count to a. An index or number outside the list answers null (1, 2) or -1 and changes nothing; an
// unknown operation answers -1.
intptr_t ZeltoTestDomainTracepointListAccessor( uint32_t nOperation, void *pVector, int32_t a, int32_t b );

// The text a public-output argument is recorded and validated with: the value alone, one line of the document
// encoding.
void ZeltoTestDomainValueText( const CZeltoVariant &value, CUtlString &text );
