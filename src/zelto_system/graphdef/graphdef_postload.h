// The post-load pass of a graph definition (CZeltoGraphDef::PostLoad): the instance, constant and register-frame
// layouts, the constants placed in their storage, and every instruction checked against the types of what it names,
// specialised to a typed code, given its invoke function, or turned into NOP.
//
// Rules to keep:
//  - the instruction table (instruction_table.h) decides, per code, which operands are read, which check applies and
//    which typed code replaces a generic one; the pass keeps no list of codes of its own;
//  - an instruction is read through only after every operand index it uses was found inside its table (an index
//    outside makes it NOP), so nothing indexes past a table, a register file or the instance storage;
//  - typed codes read from a document go back to their generic code first and are checked like any other: the
//    interpreter trusts every typed code it meets;
//  - every layout ends at most ZELTO_STORAGE_LAYOUT_LIMIT bytes in, so no offset reaches 0xFFFF (none); a layout that
//    would pass it fails the load with an error, and what was not placed keeps the offset none;
//  - GET_CONST slots point into the constant storage, which is never resized after the pass;
//  - a CELL_INVOKE of a cell class's function resolves only on a cell of that class or of a class derived from it
//    (at offset 0): the function casts its object, so any other cell (an unknown one too) makes the instruction NOP.
#pragma once

#include <cstdint>

#include "foundation/utlvector.h"
#include "zelto_system/bindings/function_binding.h"

// The largest size a storage layout (instance storage, constant storage, a register frame) may reach.
constexpr uint64_t ZELTO_STORAGE_LAYOUT_LIMIT = 0xFFFE;

class CZeltoDomainScopeLoader;

// What each invoke binding of a definition resolved to during one post-load pass, by binding index, so that each is
// looked up and has its argument tables built once, and the loader whose bindings they are looked up in.
struct ZeltoInvokeResolutionCache_t
{
	enum State_t : uint8_t
	{
		UNVISITED,
		RESOLVED,
		UNRESOLVED,
	};
	struct Entry_t
	{
		ZeltoBindingInvokeFn_t m_pfnInvoke = nullptr;
		// The table the record belongs to (null for a record of no registered table): a cell class's functions
		// run only on cells of that class.
		const ZeltoFunctionBindingRegistration_t *m_pTable = nullptr;
		State_t m_nState = UNVISITED;
	};
	CUtlVector<Entry_t> m_Entries;
	// The loader that loads the definition; null for a definition no loader loads, whose bindings are looked up in
	// the head of the module's loader list.
	const CZeltoDomainScopeLoader *m_pLoader = nullptr;
};

// A layout being built: members placed one after another, each at the running size raised to its alignment.
struct ZeltoStorageLayout_t
{
	uint64_t m_nSize = 0;
	uint64_t m_nAlignment = 0;

	// Places a member and stores its offset; false, with nothing placed, when its end would pass
	// ZELTO_STORAGE_LAYOUT_LIMIT. An alignment of 0 counts as 1.
	bool Place( uint64_t nSize, uint64_t nAlignment, uint16_t &nOffset );
};
