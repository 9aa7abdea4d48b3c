// The fake entities' function tables: functions graphs of any domain call on a fake entity through its test handle
// (argument 0, "_Target"): FakeEntity_tAPI for every entity, FakeEntityDerivedA_tAPI for "fake_derived_a" and its
// subclass, FakeEntityDerivedB_tAPI for "fake_derived_b", and TestComponent_tAPI for the component the derived
// entities carry.
//
// Rules to keep:
//  - each function resolves its own target through the weak handles with its table's class type; a target that does
//    not resolve (or has no component) answers ZELTO_INVOKE_TARGET_MISSING and changes and writes nothing;
//  - the destroyed mark is not consulted: a destroyed entity still answers every function;
//  - a function that records a tracepoint records it only on a test-domain instance (test_call_values.h).
#pragma once

#include <cstdint>

#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/values/schema_glue.h"

// The tables' classes: no members and no instances, each names its table (and its schema class).
class FakeEntity_tAPI
{
};
class FakeEntityDerivedA_tAPI
{
};
class FakeEntityDerivedB_tAPI
{
};
class TestComponent_tAPI
{
};

ZELTO_DECLARE_SCHEMA_CLASS( FakeEntity_tAPI );
ZELTO_DECLARE_SCHEMA_CLASS( FakeEntityDerivedA_tAPI );
ZELTO_DECLARE_SCHEMA_CLASS( FakeEntityDerivedB_tAPI );
ZELTO_DECLARE_SCHEMA_CLASS( TestComponent_tAPI );

constexpr int32_t ZELTO_FAKE_ENTITY_API_BINDING_COUNT = 7;

// The registration nodes of the four tables, in the order the unit links them: FakeEntity_tAPI,
// FakeEntityDerivedA_tAPI, TestComponent_tAPI, FakeEntityDerivedB_tAPI.
const ZeltoFunctionBindingRegistration_t *const *ZeltoFakeEntityApi_GetTables( int32_t *pnCount );

// Links the four tables at the head of the binding list (FakeEntityDerivedB_tAPI ends up first) and the entity-class
// description of "fake_derived_a" at the head of the description list. Once.
void ZeltoFakeEntityApi_Register();
