// The writers and converters of record members that the member protocol (foundation/documents/ov3_member_protocol.h)
// does not have: full types, symbols, document values, enumerations and 16-bit integers, plus the sizing of record
// vectors being loaded. The member kinds of reflected classes (reflected_member_kinds.h) are built on them.
//
// Rules to keep:
//  - writers add the member (a double save is reported by the protocol) and store; the save filter is asked by the
//    caller, once per member, before a writer runs;
//  - converters have the protocol's shape ( load context, node, out ) and report conversion problems to the context,
//    so every report carries the member path;
//  - a full type is written and read in a nested step (its node entered, below the nesting limit of 64).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "engine/schema_interface.h"
#include "foundation/documents/ov3.h"
#include "foundation/documents/ov3_member_protocol.h"
#include "foundation/documents/ov3_transfer.h"
#include "foundation/utlleanvector.h"
#include "kovo0/globalsymbol.h"
#include "kovo0/utlscratchmemory.h"
#include "zelto_system/values/full_type.h"
#include "zelto_system/values/zelto_symbol.h"

// The schema metadata entry of a record's class-defaults getter.
#define ZELTO_SCHEMA_META_CLASS_DEFAULTS "MGetOV3ClassDefaults"
typedef const COV3ClassDefaults &( *ZeltoRecordDefaultsGetter_t )();

// ---- Writers ----

// A text of the given subtype (null writes the empty text).
void ZeltoAddMemberText( COV3TransferSaveContext &context, const COV3MemberName &name, const char *pText, uint8_t nSubtype );
// A symbol as its text, when the save filter (if any) lets it through and the symbol is set.
void ZeltoAddMemberSymbol( COV3TransferSaveContext &context, const COV3MemberName &name, const ZeltoSymbol_t &symbol );
// A deep copy of a document value.
void ZeltoAddMemberDocument( COV3TransferSaveContext &context, const COV3MemberName &name, const Orvane3 &value );
// A full type into pNode: null for a null type; otherwise its text form, written in a nested step (the node ends null
// when the context has failed).
void ZeltoSaveFullTypeToOV3( COV3TransferSaveContext &context, const CZeltoValueFullType *pType, Orvane3 *pNode );
// The full type's text form, written in a nested step (the member ends null when the context has failed).
void ZeltoAddMemberFullType( COV3TransferSaveContext &context, const COV3MemberName &name, const CZeltoValueFullType &type );
// The enumerator name of nValue, or its decimal text when no enumerator has it (read back by ZeltoConvertEnum).
void ZeltoAddMemberEnum( COV3TransferSaveContext &context, const COV3MemberName &name, const SchemaEnumInfo_t &enumInfo, int64_t nValue );

// ---- Converters (for COV3RecordLoader::Member) ----

// Signed 16 bits: the low 16 bits of a number, a loss reported (level 2); texts parsed.
void ZeltoConvertInt16( COV3TransferLoadContext &context, const Orvane3 &node, int16_t &nOut );
// The node's text (the empty text for a node that is not a text) as both symbols, or as one of them.
void ZeltoConvertSymbol( COV3TransferLoadContext &context, const Orvane3 &node, ZeltoSymbol_t &out );
void ZeltoConvertSymbolCaseSensitive( COV3TransferLoadContext &context, const Orvane3 &node, CGlobalSymbolCaseSensitive &out );
void ZeltoConvertSymbolCaseInsensitive( COV3TransferLoadContext &context, const Orvane3 &node, CGlobalSymbol &out );
// The node entered and its text parsed as a full type; a text that does not parse gives ZVAL_VOID, silently.
void ZeltoConvertFullType( COV3TransferLoadContext &context, const Orvane3 &node, CZeltoValueFullType &out );
// A deep copy of the node.
void ZeltoConvertDocument( COV3TransferLoadContext &context, const Orvane3 &node, Orvane3 &out );

// An enumeration member: a text that names an enumerator exactly gives its value; any other node (an unknown name,
// a decimal text, a number) the checked 32-bit conversion, a loss reported as a warning.
struct ZeltoConvertEnum
{
	const SchemaEnumInfo_t &m_Enum;
	void operator()( COV3TransferLoadContext &context, const Orvane3 &node, int32_t &nOut ) const;
};

// ---- Record vectors ----

// Adds an array member of nCount elements (null nodes) and counts the scratch bytes loading it takes: the element
// storage in 16-byte steps.
Orvane3 *ZeltoAddMemberArray( COV3TransferSaveContext &context, const COV3MemberName &name, int nCount, size_t nElementSize );

// Sizes a record vector being loaded to nCount records, once: with the context's scratch pool its storage becomes a
// block of the pool (16-byte aligned; the vector does not own it) holding the records it keeps; otherwise (or when
// the size does not fit the pool's 32-bit requests) it grows as it always does. New records are default-constructed.
template <typename T> void ZeltoSizeLoadedVector( COV3TransferLoadContext &context, CUtlLeanVector<T> &vector, int nCount )
{
	if ( CUtlScratchMemoryPool *pPool = context.m_pScratchPool )
	{
		const uint64_t nBytes = uint64_t( nCount ) * sizeof( T );
		if ( nBytes <= UINT32_MAX )
		{
			T *pBlock = static_cast<T *>( pPool->AllocAligned( size_t( nBytes ), 16 ) );
			const int nKeep = vector.Count() < nCount ? vector.Count() : nCount;
			for ( int i = 0; i < nKeep; ++i )
				::new ( static_cast<void *>( pBlock + i ) ) T( std::move( vector[ i ] ) );
			vector.Purge();
			// The vector takes the pool's block as storage it does not own.
			vector.~CUtlLeanVector<T>();
			::new ( static_cast<void *>( &vector ) ) CUtlLeanVector<T>( pBlock, nCount );
			vector.SetCountRaw( nKeep );
		}
	}
	vector.SetCount( nCount );
}
