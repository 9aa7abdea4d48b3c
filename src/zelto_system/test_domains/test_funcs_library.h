// The test function library CZeltoTestFuncs_LibraryA: what the module's tests call from graphs of "TestDomain". It
// reads and writes the process's test values (the integer "A", a float, a string, a colour and a shape), fires the
// library's three events when "A" changes, spawns, destroys and finds fake entities, and exercises the binding
// machinery at its edges: code defaults, signatures swapped after a graph was compiled, renamed functions reached
// through legacy names, editor suggestions, array and by-reference arguments, and observables.
//
// Rules to keep:
//  - the test values are process-wide and unguarded; nothing here resets them;
//  - "A" lives with the system (its events reach every "TestDomain" instance from there): SetIntValue is the system's
//    SetTestInt with events;
//  - no function reports a failure code; a tracepoint is recorded only on a test-domain caller (test_call_values.h);
//  - an array argument is read in place or taken by one reference, never changed: a call that changes the elements
//    works on its own copy (copy on write) and hands it on as the result.
#pragma once

#include <cstdint>

#include "foundation/utlvector.h"
#include "zelto_system/bindings/choice_provider.h"
#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/values/schema_glue.h"

class CZeltoTestFuncs_LibraryA
{
public:
	// The invoke signature of every binding (function_binding.h).
	typedef int32_t Invoke_t( CBaseZeltoGraphInstance *pInstance, CZeltoExecCursor *pCursor, void *pObject, const ZeltoHostInterfaceSet_t *pHosts,
		CZeltoArgumentFrame *pArguments, uint64_t nMovableMask, CZeltoArgumentFrame *pResults );

	// The functions, in table order.
	static Invoke_t GetIntValue;
	static Invoke_t SetIntValue;
	static Invoke_t GetFloatValue;
	static Invoke_t SetFloatValue;
	static Invoke_t GetStringValue;
	static Invoke_t SetStringValue;
	static Invoke_t SetFloatValueOptional;
	static Invoke_t SetStringValueOptional;
	static Invoke_t GetStringWithDefault;
	static Invoke_t LibrarySpawnFakeEntity;
	static Invoke_t LibraryDestroyFakeEntity;
	static Invoke_t LibraryFindFakeEntityByName;
	static Invoke_t GetEnumColorValue;
	static Invoke_t SetEnumColor;
	static Invoke_t GetEnumShapeValue;
	static Invoke_t SetEnumShape;
	static Invoke_t PrintStringWithEditorSuggestions;
	static Invoke_t PrintStringWithLeafSuggestions;
	static Invoke_t TestOptionalParameters_BeforeDefaultsAdded;
	static Invoke_t TestOptionalParameters_AfterDefaultsAdded;
	static Invoke_t TestOptionalParameters_BeforeReorderSparseDefaults;
	static Invoke_t TestOptionalParameters_AfterReorderSparseDefaults;
	static Invoke_t TestCompiledParams_BeforeTypeChanges;
	static Invoke_t TestCompiledParams_AfterTypeChanges;
	static Invoke_t GetVectorLengthWithRef;
	static Invoke_t TestArrayIntSum;
	static Invoke_t TestArrayIntShuffle;
	static Invoke_t TestArrayArrayAccess;
	static Invoke_t TestFunctionRenamed_Old;
	static Invoke_t TestFunctionRenamed_New;
	static Invoke_t TestFunctionRenamed_WithArgs_Old;
	static Invoke_t TestFunctionRenamed__WithArgs_New;
	static Invoke_t TestObservableTrue;
	static Invoke_t TestObservableFalse;

	// Sets "A" and, when it changed, fires "CZeltoTestFuncs_LibraryA::AValueChanged" (nValue), then
	// "::AGreaterThan5" above 5 or "::AZeroed" for 0, on every "TestDomain" instance.
	static void SetGlobalIntAndFireEvents( int32_t nValue );
};

ZELTO_DECLARE_SCHEMA_CLASS( CZeltoTestFuncs_LibraryA );

constexpr int32_t ZELTO_TEST_FUNCS_BINDING_COUNT = 34;
constexpr int32_t ZELTO_TEST_FUNCS_EVENT_COUNT = 3;

// The function records and the event records, in table order.
const ZeltoFunctionBinding_t *ZeltoTestFuncs_GetBindings();
const ZeltoFunctionBindingSignature_t *ZeltoTestFuncs_GetEvents();

// The test colour and shape as the library holds them (i32; BLACK and CIRCLE at start).
int32_t ZeltoTestFuncs_GetColor();
int32_t ZeltoTestFuncs_GetShape();

// The choice provider of PrintStringWithLeafSuggestions: appends alpha, beta and gamma.
void ZeltoTestExampleSuggestions( CUtlVector<ZeltoChoice_t> &choices );

// The library unit's initialiser: the enum types its records use, its choice provider, its registration node. Once.
void ZeltoTestFuncsLibrary_Register();
