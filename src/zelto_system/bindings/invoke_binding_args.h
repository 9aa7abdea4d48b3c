// The run-time part of an invoke binding: what one call site of a function binding needs at every call, prepared
// once when its definition is finalised (ZeltoBuildInvokeBindingArgs).
//
// Rules to keep:
//  - both tables are free-standing nodes the record owns: null until built, then tables keyed by parameter name
//    (names compare by StringToken_t);
//  - every parameter the call site's register map does not supply has an entry in the default table, so a call
//    never meets an argument without a value;
//  - only the last argument that reads a register may move its value out of it (at most one movable bit per
//    register), so no argument finds its register emptied by an earlier one;
//  - masks have one bit per parameter index below 64; a parameter beyond that has no bit (it is never movable and
//    never taken as a variant argument);
//  - the register plan is only a shortcut: it is made only where following it gives exactly what reading the
//    register map gives, and without it (m_bRegisterPlan 0) the register map is read;
//  - the call plan (m_CallPlan) holds for one chunk only, the chunk whose register types it was made from: a call
//    from any other frame reads the register map.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/documents/ov3_node.h"
#include "zelto_system/bindings/function_binding.h"

struct CZelto_Chunk;

// How a planned call passes one argument or result, decided once from the register's and the parameter's types.
enum ZeltoPlannedPassing_t : uint8_t
{
	ZELTO_PASS_IN_PLACE,       // the register itself, under the parameter's type (the two are equal)
	ZELTO_PASS_IN_PLACE_TYPED, // the register itself, under the register's type (an array where any array will do)
	ZELTO_PASS_WRAPPED,        // an argument: the register's value in a variant of the call's (a variant parameter)
	ZELTO_PASS_WRAPPED_WORD,   // the same for a register of plain data in one word without element type: the
							   // variant takes the type and the word without asking the value tables
	ZELTO_PASS_ASKED,          // a result: bound in place when the type services take its type for the register's at
							   // the call, else given a readied value of the register's type and written back
	ZELTO_PASS_WRITTEN_BACK,   // a result: not bound; what the function gives is converted into the register after
	ZELTO_PASS_NO_REGISTER,    // a result the register map sends nowhere
};

// The most arguments a call plan wraps in variants, and results it readies values for; a readied value's storage.
constexpr int32_t ZELTO_CALL_PLAN_WRAPPED_LIMIT = 4;
constexpr int32_t ZELTO_CALL_PLAN_READIED_LIMIT = 4;
constexpr int32_t ZELTO_CALL_PLAN_READIED_SIZE = 64;

// The register plan checked against the registers of one chunk (ZeltoBuildInvokeCallPlan): how each argument and
// result is passed when the call runs in a frame of that chunk.
struct ZeltoInvokeCallPlan_t
{
	const CZelto_Chunk *m_pChunk;                              // null: no call plan
	ZeltoPlannedPassing_t m_Args[ ZELTO_MAX_CALL_ARGUMENTS ];
	ZeltoPlannedPassing_t m_Results[ ZELTO_MAX_CALL_ARGUMENTS ];
	uint8_t m_nWrappedCount;                                  // arguments passed wrapped (either kind)
	uint8_t m_nAskedCount;                                    // results passed ZELTO_PASS_ASKED
	bool m_bAllInPlace;                                       // every argument and result ZELTO_PASS_IN_PLACE or unsent
};

struct ZeltoInvokeBindingArgs_t
{
	ZeltoInvokeBindingArgs_t();
	~ZeltoInvokeBindingArgs_t();
	ZeltoInvokeBindingArgs_t( const ZeltoInvokeBindingArgs_t & ) = delete;
	ZeltoInvokeBindingArgs_t &operator=( const ZeltoInvokeBindingArgs_t & ) = delete;

	// Back to the unbuilt state: masks 0, no lists, both tables null.
	void Reset();

	uint64_t m_nVariantArgMask;      // bit i: parameter i is a ZVAL_VARIANT
	uint64_t m_nMovableArgMask;      // bit i: argument i may take its value out of its register
	uint32_t m_nRequiredHostMask;    // bit q: host-interface query q must be answered (upper half of the flags)
	Orvane3 m_ArgIndices;            // parameter name -> its index (int, subtype 20)
	Orvane3 m_ArgDefaults;           // parameter name -> default value as a variant document, for parameters not supplied
	ZeltoBindingParamList_t m_Args;    // the binding's arguments
	ZeltoBindingParamList_t m_Results; // the binding's results
	uint8_t m_bDynamicSignature;     // copied from the binding
	// The register plan of a call site whose register map names one register for every argument and at most one
	// for each result (ZeltoBuildInvokeRegisterPlan): set when it holds.
	uint8_t m_bRegisterPlan;
	int16_t m_ArgRegisters[ ZELTO_MAX_CALL_ARGUMENTS ];    // argument i's register
	int16_t m_ResultRegisters[ ZELTO_MAX_CALL_ARGUMENTS ]; // result i's register, -1 when the map binds none
	ZeltoInvokeCallPlan_t m_CallPlan;
};

static_assert( offsetof( ZeltoInvokeBindingArgs_t, m_nMovableArgMask ) == 8 && offsetof( ZeltoInvokeBindingArgs_t, m_nRequiredHostMask ) == 16 );
static_assert( offsetof( ZeltoInvokeBindingArgs_t, m_ArgIndices ) == 24 && offsetof( ZeltoInvokeBindingArgs_t, m_ArgDefaults ) == 40 );
static_assert( offsetof( ZeltoInvokeBindingArgs_t, m_Args ) == 56 && offsetof( ZeltoInvokeBindingArgs_t, m_Results ) == 72 );
static_assert( offsetof( ZeltoInvokeBindingArgs_t, m_bDynamicSignature ) == 88 && offsetof( ZeltoInvokeBindingArgs_t, m_bRegisterPlan ) == 89 );
static_assert( offsetof( ZeltoInvokeBindingArgs_t, m_ArgRegisters ) == 90 && offsetof( ZeltoInvokeBindingArgs_t, m_CallPlan ) == 160 );

// Prepares args for calls of binding from one call site. inparams and movableInparams are the call site's register
// map tables "m_Inparams" (argument name -> register) and "m_InparamsWhichCanBeMoved" (the arguments whose register
// may be moved); either may be null. An argument counts as supplied when inparams maps its name to a register 0 or
// above. Whatever args held before is replaced.
//
// For each argument i in order: its name enters the index table with i; a ZVAL_VARIANT sets bit i of the variant
// mask; an argument not supplied enters the default table with its declared default, else the default value of its
// type. Afterwards the last argument that reads each register gets its movable bit when the call site lists that
// argument as movable; earlier readers of the register never do, whatever the list says.
void ZeltoBuildInvokeBindingArgs( ZeltoInvokeBindingArgs_t &args, const Orvane3 &inparams, const Orvane3 &movableInparams,
	const ZeltoFunctionBinding_t &binding );

// Makes the register plan of args (already built for its binding) from the call site's register map tables
// "m_Inparams" and "m_Outparams" (either may be null), where the plan gives what reading the map at each call gives:
// the function has a fixed signature of at most 16 arguments and results; every argument is supplied, by exactly
// one member of inparams; no result is named by two members of outparams, and no two results go to one register.
// Members naming nothing the binding has are left out, as a call leaves them out. Otherwise args has no plan.
void ZeltoBuildInvokeRegisterPlan( ZeltoInvokeBindingArgs_t &args, const Orvane3 &inparams, const Orvane3 &outparams );

// Writes a value as a variant document (CZeltoVariant::SaveToOV3): an array whose element 0 is the text of the
// value's type and, unless the type is ZVAL_VOID, element 1 the value's typed form. The node's previous value is
// released. The save goes through a context of its own with the no-operation transfer interfaces, so host-specific
// values are written unchanged; its errors (none such a context can meet but the depth limit) are dropped.
void ZeltoSaveTypedVariantToOV3( const CZeltoVariant &value, Orvane3 &node );
// The value alone, in the typed form of the variant's type (no type text), written into the node the same way.
void ZeltoSaveVariantToOV3( const CZeltoVariant &value, Orvane3 &node );
