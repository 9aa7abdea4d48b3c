// The array library CZeltoArraylib: eleven functions on array values (count, resize, cut, append, insert, remove,
// concatenate, shuffle, find), bound for every domain ("BaseDomain") and called through LIBRARY_INVOKE.
//
// Rules to keep:
//  - an array argument is taken once, before anything else is read: moved out of the caller's value when its movable
//    bit is set, else held by one reference more; the call works on that one reference and hands it on as the result;
//  - before the first change the array is made unique, and only then: a moved-in or unshared array is changed in
//    place, a shared one is copied once per call, however many changes follow;
//  - the element type of a call is the one of argument 0's full type (its type override when the call site set one);
//  - counts are computed in 64 bits: a count beyond the header's 32-bit range is reported and changes nothing;
//  - every function returns ZELTO_INVOKE_OK, also after reporting bad input, and writes its one result last, so a
//    result bound to an input's register never changes what the function still reads.
#pragma once

#include <cstdint>

#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/values/schema_glue.h"

// The library's class: no members and no instances, it names the library (and its schema class).
class CZeltoArraylib
{
public:
	// The invoke signature of every binding (function_binding.h).
	typedef int32_t Invoke_t( CBaseZeltoGraphInstance *pInstance, CZeltoExecCursor *pCursor, void *pObject, const ZeltoHostInterfaceSet_t *pHosts,
		CZeltoArgumentFrame *pArguments, uint64_t nMovableMask, CZeltoArgumentFrame *pResults );

	static Invoke_t ArrayCount;
	static Invoke_t ArraySetCount;
	static Invoke_t ArrayFirstNElements;
	static Invoke_t ArrayAppend;
	static Invoke_t ArrayInsert;
	static Invoke_t ArrayRemoveIndex;
	static Invoke_t ArrayRemoveElementMatching;
	static Invoke_t ArrayRemoveInvalidElements;
	static Invoke_t ArrayConcatenate;
	static Invoke_t ArrayShuffle;
	static Invoke_t ArrayFindElementMatching;
};

ZELTO_DECLARE_SCHEMA_CLASS( CZeltoArraylib );

constexpr int32_t ZELTO_ARRAYLIB_BINDING_COUNT = 11;

// The binding records, in table order (ZELTO_ARRAYLIB_BINDING_COUNT of them).
const ZeltoFunctionBinding_t *ZeltoArraylib_GetBindings();

// The unit initialiser: links the library's registration node at the head of the module's binding list.
void ZeltoArraylib_Register();
