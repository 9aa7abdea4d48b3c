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
#include "zelto_system/values/variant.h"
#include "zelto_system/values/zelto_symbol.h"

class COV3TransferLoadContext;
class COV3TransferSaveContext;
struct COV3ClassDefaults;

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

	// The record's members into the context's current table; argument records are read as whole vectors.
	void SaveToOV3( COV3TransferSaveContext &context ) const;
	// Reads the named member of the current node as a whole argument vector (the class defaults are the owning
	// record's): each element's name, description and type; default values are left alone. With the context's
	// scratch pool the vector's storage comes from the pool.
	static void LoadVectorFromOV3( COV3TransferLoadContext &context, const COV3MemberName &name, uint32_t &nHint,
		CUtlLeanVector<CZeltoRuntimeMethodArg> &args, const COV3ClassDefaults &ownerDefaults );
	static const COV3ClassDefaults &GetOV3ClassDefaults();

	static intptr_t SchemaClassInfoCallback( uint32_t nOperation, void *pArgument );
};

// Assigns the records [pFirst, pLast) onto the range that starts at pDestination with the element assignment: front
// to back when the destination does not lie after pFirst, back to front otherwise; nothing for an empty range or a
// range moved onto itself.
void ZeltoRuntimeMethodArg_MoveRange( CZeltoRuntimeMethodArg *pFirst, CZeltoRuntimeMethodArg *pLast, CZeltoRuntimeMethodArg *pDestination );

// The element accessor of argument vectors (public outputs' m_Args and the argument lists of cells).
intptr_t ZeltoRuntimeMethodArgLeanVectorAccessor( uint32_t nOperation, void *pVector, int32_t i, int32_t n );

struct CZelto_PublicOutput
{
	ZeltoSymbol_t m_Name;
	CUtlString m_Description;
	CUtlLeanVector<CZeltoRuntimeMethodArg> m_Args;

	// The record's members into the context's current table (made an empty table by the caller) (an older document may give a single "m_ParamType" instead of arguments); absent members
	// come from the class defaults (the saved form of a constructed record).
	void SaveToOV3( COV3TransferSaveContext &context ) const;
	void LoadFromOV3( COV3TransferLoadContext &context );
	static const COV3ClassDefaults &GetOV3ClassDefaults();

	static intptr_t SchemaClassInfoCallback( uint32_t nOperation, void *pArgument );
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

	// The record's members into the context's current table (made an empty table by the caller); absent members
	// come from the class defaults (the saved form of a constructed record).
	void SaveToOV3( COV3TransferSaveContext &context ) const;
	void LoadFromOV3( COV3TransferLoadContext &context );
	static const COV3ClassDefaults &GetOV3ClassDefaults();

	static intptr_t SchemaClassInfoCallback( uint32_t nOperation, void *pArgument );
};

struct CZelto_CallInfo
{
	ZeltoSymbol_t m_PortName;             // the called port
	ZeltoDocNodeID_t m_nEditorNodeID;     // editor node of the call
	ZeltoRegisterMap_t m_RegisterMap;     // registers of the call's arguments and results
	ZeltoDocNodeID_t m_CallMethodID;      // editor node of the called method
	ZeltoRuntimeChunkIndex_t m_nSrcChunk; // chunk of the calling instruction
	int32_t m_nSrcInstruction = -1;       // its index in the chunk

	// The record's members into the context's current table (made an empty table by the caller); absent members
	// come from the class defaults (the saved form of a constructed record).
	void SaveToOV3( COV3TransferSaveContext &context ) const;
	void LoadFromOV3( COV3TransferLoadContext &context );
	static const COV3ClassDefaults &GetOV3ClassDefaults();

	static intptr_t SchemaClassInfoCallback( uint32_t nOperation, void *pArgument );
};

// One of the graph's outputs connected to an input of a named entity.
struct CZelto_OutputConnection
{
	ZeltoSymbol_t m_SourceOutput;
	ZeltoSymbol_t m_TargetEntity;
	ZeltoSymbol_t m_TargetInput;
	ZeltoSymbol_t m_Param;

	// The record's members into the context's current table (made an empty table by the caller); absent members
	// come from the class defaults (the saved form of a constructed record).
	void SaveToOV3( COV3TransferSaveContext &context ) const;
	void LoadFromOV3( COV3TransferLoadContext &context );
	static const COV3ClassDefaults &GetOV3ClassDefaults();

	static intptr_t SchemaClassInfoCallback( uint32_t nOperation, void *pArgument );
};

extern SchemaClassInfo_t g_SchemaClass_CZeltoRuntimeMethodArg;
extern SchemaClassInfo_t g_SchemaClass_CZelto_PublicOutput;
extern SchemaClassInfo_t g_SchemaClass_CZelto_InvokeBinding;
extern SchemaClassInfo_t g_SchemaClass_CZelto_CallInfo;
extern SchemaClassInfo_t g_SchemaClass_CZelto_OutputConnection;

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
