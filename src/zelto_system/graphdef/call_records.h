// The records that connect a definition's instructions and outputs to the outside: invoke bindings (a call of a
// function binding by CELL_INVOKE or LIBRARY_INVOKE), call infos (a call of another chunk's method), output
// connections, public outputs and their arguments.
//
// Rules to keep:
//  - invoke bindings, call infos and output connections live behind owned pointers of the definition; public outputs
//    live by value in its vector, which moves them bytewise (their members hold storage only through pointers);
//  - an argument record is moved only through its assignment (it holds a name with inline text and a variant, which
//    never move as bytes); assigning a record onto itself changes nothing;
//  - an argument vector may sit on storage it does not own (a scratch pool's block): it never frees it;
//  - the run-time part of an invoke binding is empty after loading and filled once, by the post-load pass, from the
//    function binding its m_FuncName names; the record owns its two tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "foundation/documents/ov3_node.h"
#include "foundation/documents/ov3membername.h"
#include "foundation/utlelementtraits.h"
#include "foundation/utlleanvector.h"
#include "kovo0/utlstring.h"
#include "zelto_system/bindings/invoke_binding_args.h"
#include "zelto_system/graphdef/graphdef_types.h"
#include "zelto_system/graphdef/register_map.h"
#include "zelto_system/values/full_type.h"
#include "zelto_system/values/lean_vector_accessor.h"
#include "zelto_system/values/schema_glue.h"
#include "zelto_system/values/variant.h"
#include "zelto_system/values/zelto_symbol.h"

// One argument of a public output; entry cells and the external-method cell keep their argument lists in it too.
struct CZeltoRuntimeMethodArg
{
	CZeltoRuntimeMethodArg() = default;
	CZeltoRuntimeMethodArg( const CZeltoRuntimeMethodArg &other );
	// Takes the description and copies the rest (what the element moves of a vector need).
	CZeltoRuntimeMethodArg( CZeltoRuntimeMethodArg &&other ) noexcept;
	CZeltoRuntimeMethodArg &operator=( const CZeltoRuntimeMethodArg &other );
	// The element assignment: the name and the type are copied, the description is taken over (the source is left
	// without one), the default value is copied. A record assigned onto itself stays as it is.
	CZeltoRuntimeMethodArg &operator=( CZeltoRuntimeMethodArg &&source ) noexcept;

	COV3MemberNameWithStorage m_Name; // the argument name with its StringToken_t (0 for the empty name)
	CUtlString m_Description;
	CZeltoValueFullType m_Type;
	// Not in documents; loading leaves it as it is.
	alignas( 16 ) CZeltoVariant m_DefaultValue;

	// The record's members (name, description, type) into the context's current table and back; the default value
	// is not in documents and loading leaves it alone.
	ZELTO_RECORD_GLUE_DECLS();
};

// Assigns the records [pFirst, pLast) onto the range that starts at pDestination with the element assignment: front
// to back when the destination does not lie after pFirst, back to front otherwise; nothing for an empty range or a
// range moved onto itself.
void ZeltoRuntimeMethodArg_MoveRange( CZeltoRuntimeMethodArg *pFirst, CZeltoRuntimeMethodArg *pLast, CZeltoRuntimeMethodArg *pDestination );

// The element accessor of argument vectors (public outputs' m_Args and the argument lists of cells).
inline constexpr auto &ZeltoRuntimeMethodArgLeanVectorAccessor = ZeltoCheckedLeanVectorAccessor<CZeltoRuntimeMethodArg>;

struct CZelto_PublicOutput
{
	ZeltoSymbol_t m_Name;
	CUtlString m_Description;
	CUtlLeanVector<CZeltoRuntimeMethodArg> m_Args;

	// The record's members into the context's current table (made an empty table by the caller), and back (an older
	// document may give a single "m_ParamType" instead of arguments); absent members come from the class defaults
	// (the saved form of a constructed record).
	ZELTO_RECORD_GLUE_DECLS();
};

struct CZelto_InvokeBinding
{
	CZelto_InvokeBinding() = default;
	CZelto_InvokeBinding( const CZelto_InvokeBinding & ) = delete;
	CZelto_InvokeBinding &operator=( const CZelto_InvokeBinding & ) = delete;

	ZeltoRegisterMap_t m_RegisterMap;       // registers of the call's parameters and results
	ZeltoSymbol_t m_FuncName;               // the function binding to call
	ZeltoRuntimeCellIndex_t m_nCellIndex;   // the cell whose inflow a CELL_INVOKE calls; -1 when none
	ZeltoRuntimeChunkIndex_t m_nSrcChunk;   // chunk of the instruction the binding was made for
	int32_t m_nSrcInstruction = -1;         // that instruction's index in its chunk

	// Run time: what every call needs, built from the resolved function binding (empty after loading).
	ZeltoInvokeBindingArgs_t m_RuntimeArgs;

	// The record's members into the context's current table (made an empty table by the caller), and back; absent
	// members come from the class defaults (the saved form of a constructed record).
	ZELTO_RECORD_GLUE_DECLS();
};

struct CZelto_CallInfo
{
	ZeltoSymbol_t m_PortName;             // the called port
	ZeltoDocNodeID_t m_nEditorNodeID;     // editor node of the call
	ZeltoRegisterMap_t m_RegisterMap;     // registers of the call's arguments and results
	ZeltoDocNodeID_t m_CallMethodID;      // editor node of the called method
	ZeltoRuntimeChunkIndex_t m_nSrcChunk; // chunk of the calling instruction
	int32_t m_nSrcInstruction = -1;       // its index in the chunk

	// The record's members into the context's current table (made an empty table by the caller), and back; absent
	// members come from the class defaults (the saved form of a constructed record).
	ZELTO_RECORD_GLUE_DECLS();
};

// One of the graph's outputs connected to an input of a named entity.
struct CZelto_OutputConnection
{
	ZeltoSymbol_t m_SourceOutput;
	ZeltoSymbol_t m_TargetEntity;
	ZeltoSymbol_t m_TargetInput;
	ZeltoSymbol_t m_Param;

	// The record's members into the context's current table (made an empty table by the caller), and back; absent
	// members come from the class defaults (the saved form of a constructed record).
	ZELTO_RECORD_GLUE_DECLS();
};

ZELTO_DECLARE_SCHEMA_CLASS( CZeltoRuntimeMethodArg );
ZELTO_DECLARE_SCHEMA_CLASS( CZelto_PublicOutput );
ZELTO_DECLARE_SCHEMA_CLASS( CZelto_InvokeBinding );
ZELTO_DECLARE_SCHEMA_CLASS( CZelto_CallInfo );
ZELTO_DECLARE_SCHEMA_CLASS( CZelto_OutputConnection );

// The name, the description and the argument vector each hold their storage through one pointer.
template <> struct CUtlBytewiseMovable<CZelto_PublicOutput> : std::true_type
{
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
struct CZelto_CallRecordsLayout_t
{
	static_assert( sizeof( CZeltoRuntimeMethodArg ) == 128 && alignof( CZeltoRuntimeMethodArg ) == 16 );
	static_assert( offsetof( CZeltoRuntimeMethodArg, m_Description ) == 56 && offsetof( CZeltoRuntimeMethodArg, m_Type ) == 64 );
	static_assert( offsetof( CZeltoRuntimeMethodArg, m_DefaultValue ) == 96 );
	static_assert( sizeof( CZelto_PublicOutput ) == 40 );
	static_assert( !CUtlLeanVector<CZeltoRuntimeMethodArg>::BYTEWISE );
};
#pragma GCC diagnostic pop
