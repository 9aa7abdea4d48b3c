// IZeltoGraphInstance_TestDomain: the host interface of the test domains, through which test code and the test
// cells drive a test-domain instance and observe what its graph did: tracepoints and their validation, method
// calls, variables, fake entities, the test flags, the test clocks and the test events.
//
// Rules to keep:
//  - the operations keep their slot order (two destructors, then the 52 of the table in this order); readers the
//    test kit adds come after them;
//  - validation compares: each expected text is compared byte for byte with the next recorded tracepoint, and a
//    mismatch or a validation past the end is reported and counted; the index moves on only past recorded entries;
//  - a call that runs graph code runs it synchronously on the caller's thread.
#pragma once

#include <cstdint>

#include "foundation/utlleanvector.h"
#include "foundation/utlvector.h"
#include "kovo0/utlstring.h"
#include "kovo0/vector_types.h"
#include "zelto_system/graphdef/graphdef_types.h"
#include "zelto_system/runtime/cursor_handle.h"

class CBaseZeltoGraphInstance;
class CStrongHandle;
class CZeltoArgumentFrame;
class CZeltoGraphDef;
class CZeltoValueFullType;
class CZeltoVariant;
class FakeEntity_t;
class IZeltoBlackboardView;
class Orvane3;
struct CZelto_Variable;
struct ZeltoSymbol_t;

// One fake entity as the host interface lists it.
struct ZeltoFakeEntityListEntry_t
{
	CUtlString m_ClassName;
	CUtlString m_Name;
	bool m_bDestroyed;
};

class IZeltoGraphInstance_TestDomain
{
public:
	virtual ~IZeltoGraphInstance_TestDomain() = default;

	virtual CBaseZeltoGraphInstance *GetGraphInstance() = 0;
	// The instance's blackboard view; null while the module has no blackboard views.
	virtual IZeltoBlackboardView *GetBlackboardView() = 0;
	// Records the text (null: the empty text); unless quiet, prints and logs it.
	virtual void Tracepoint( const char *pszText ) = 0;
	// Validates "public_output::<name>" (null payload) or "public_output::<name>::<payload's one-line text>".
	virtual void ValidatePublicOutput( const char *pszOutputName, const Orvane3 *pPayload ) = 0;
	// The value alone as the payload.
	virtual void ValidatePublicOutputValue( const char *pszOutputName, const CZeltoVariant &value ) = 0;
	// Compares the expected text with the next recorded tracepoint and moves on.
	virtual void ValidateNextTracepoint( const char *pszExpected ) = 0;
	virtual void SkipRemainingTracepoints() = 0;
	virtual void TestHook() = 0;
	// Destroys every fake entity of the process and empties the tracepoints (index 0); flags and counters stay.
	virtual void ResetTestState() = 0;
	virtual int32_t GetYieldedCursorCount() = 0;
	// Runs the method with the value (may be null) as its first parameter, when it declares one.
	virtual bool CallMethodWithArgument( const char *pszMethodName, const CZeltoVariant *pValue ) = 0;
	virtual void RaisePublicOutput( int32_t nOutput, CZeltoArgumentFrame *pArguments ) = 0;
	// Runs the method: false when there is no definition or no method of that name. *phCursor (may be null) gets the
	// handle of the cursor when it yielded, else the null handle; a method without entry chunk runs nothing and
	// writes no handle.
	virtual bool CallMethodBySymbol( const ZeltoSymbol_t &methodName, CZeltoArgumentFrame *pArguments, CZeltoVariant *pResult,
		ZeltoCursorHandle_t *phCursor ) = 0;
	virtual bool CallMethodByName( const char *pszMethodName, CZeltoArgumentFrame *pArguments, CZeltoVariant *pResult,
		ZeltoCursorHandle_t *phCursor ) = 0;
	virtual uint32_t CreateFakeEntity( const char *pszClassName, const char *pszName, void *pTargetObject ) = 0;
	// Marks the entity destroyed (it keeps its handle until every entity is deleted).
	virtual void DestroyFakeEntity( uint32_t nHandle ) = 0;
	// The live entity a handle names; null for a stale handle or a destroyed-marked entity.
	virtual FakeEntity_t *GetFakeEntity( uint32_t nHandle ) = 0;
	// The first entity of that name, ignoring case (destroyed ones too), or ZELTO_WEAK_HANDLE_INVALID.
	virtual uint32_t FindFakeEntityByName( const char *pszName ) = 0;
	virtual CUtlLeanVector<ZeltoFakeEntityListEntry_t> GetFakeEntityList() = 0;
	// The variable's value as a variant document (a null node when the instance has no such variable's value);
	// the caller releases the node.
	virtual Orvane3 GetVariableValueByName( const char *pszName ) = 0;
	virtual void GetVariableValueByIndex( int32_t nVar, Orvane3 *pNode ) = 0;
	virtual void ReadVariableValue( const char *pszName, Orvane3 *pNode ) = 0;
	virtual void SetExplicitTimeStepping( bool bExplicit ) = 0;
	// Adds the step to the explicit test time, then runs the explicit clock's frame.
	virtual void AdvanceExplicitClock( double flStep ) = 0;
	// The frame update of "TestClock_ExplicitStepped" (every instance on that clock).
	virtual void RunExplicitClockFrame() = 0;
	virtual void SetExplicitClockTime( double flTime ) = 0;
	virtual void SetQuietTracepoints() = 0;
	virtual void ExpectCursorTerminatedDueToMaxInstructions() = 0;
	virtual void ExpectToDestroyWithYieldedCursors() = 0;
	virtual int32_t GetCursorsTerminatedDueToMaxInstructions() = 0;
	virtual void SetTestYesOrNoPath( bool bYes ) = 0;
	virtual bool GetTestYesOrNoPath() = 0;
	// Appends to *pHandles (may be null) the handles of the yielded cursors waiting at the cell of that node.
	virtual void GetCursorsYieldedAtNode( ZeltoDocNodeID_t nNodeID, CUtlVector<ZeltoCursorHandle_t> *pHandles ) = 0;
	virtual const CStrongHandle &GetGraphDefResource() = 0;
	virtual const CZeltoGraphDef *GetGraphDef() = 0;
	virtual void CopyVariableValue( const CZelto_Variable &variable, CZeltoVariant *pOut ) = 0;
	virtual void CopyVariableValueByIndex( int32_t nVar, CZeltoVariant *pOut ) = 0;
	virtual void CopyVariableValueByName( const char *pszName, CZeltoVariant *pOut ) = 0;
	virtual void SetVariableByIndex( int32_t nVar, const CZeltoVariant &value ) = 0;
	virtual void SetVariableByName( const char *pszName, const CZeltoVariant &value ) = 0;
	// Reads a value of the type from the node and sets it as argument nIndex under the name.
	virtual void AddMethodArgumentFromOV3( CZeltoArgumentFrame *pArguments, const char *pszName, int32_t nIndex, const CZeltoValueFullType &type,
		const Orvane3 *pNode ) = 0;
	virtual bool HasYieldedCursors() = 0;
	virtual void GetYieldedCursorHandles( CUtlVector<ZeltoCursorHandle_t> *pHandles ) = 0;
	virtual void Test_ValidateCursorValues( const CUtlVector<ZeltoCursorHandle_t> &cursors, const CUtlVector<int32_t> &values ) = 0;
	virtual int32_t QueryInstanceValueX() = 0;
	// Fires "CZeltoGraphInstance_TestDomain::HandleInt" with nValue now.
	virtual void HandleInt( int32_t nValue ) = 0;
	virtual void HandleIntDerived( int32_t nValue ) = 0;
	// Fires "::GenerateInt" with nParam; the graph's int, else 0.
	virtual int32_t GenerateInt( int32_t nParam ) = 0;
	// Fires "::GenerateVector"; the graph's vector, else the zero vector.
	virtual Vector GenerateVector() = 0;
	// Fires "::GenerateIntWithResult"; the graph's int, else 999. *pnStatus (may be null): 1 when the hook ran.
	virtual int32_t GenerateIntWithResult( int32_t *pnStatus ) = 0;
	// Fires "::HandleInt" with nValue after the delay on the instance's clock.
	virtual void HandleIntFloat( int32_t nValue, float flDelay ) = 0;
	virtual void HandleIntDerivedFloat( int32_t nValue, float flDelay ) = 0;

	// ---- Readers for test code ----
	virtual int32_t GetTracepointCount() = 0;
	// The text of tracepoint i in recording order; the empty text outside the list.
	virtual const char *GetTracepoint( int32_t i ) = 0;
	virtual int32_t GetNextValidateIndex() = 0;
	// Validations that found another text than expected, or no recorded text at all.
	virtual int32_t GetValidationFailureCount() = 0;
};
