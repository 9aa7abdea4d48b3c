// How the definition's records go to and from documents, member by member: the member operations every record's
// saver and loader is written with, the conversions of the member kinds they share, and the class-defaults documents
// absent members are read from.
//
// Saving: the current node of the save context is the record's table; each member is added under its name (a
// member already there reports "Double-save to Member '%s'" and is written over) in the record's declaration order.
// Members a record calls skippable are left out only by a save whose context carries a save filter, and only when
// empty; every member is left out when the filter vetoes saving.
//
// Loading: the current node is the record's table. A member is looked up by token with a position hint carried from
// member to member; found, its name is on the member path while it is read; absent, it is read from the record's
// class-defaults document (the saved form of a default-constructed record), or from the global null node when the
// defaults lack it, unless the context keeps absent members (no-defaults flag), which leaves the field as it is. A
// current node that is neither a table nor null reports "Class data is a '%s', not a table\n" at each lookup, and
// every member then comes from the defaults.
//
// Nested nodes (a member's full type, a register map, array elements) are entered with the nesting limit of the
// contexts: at depth 64 "Stack depth limit hit (%d)" is reported and the nested part is skipped; a nested save of a
// context that has failed by then leaves its node null.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/schema_interface.h"
#include "foundation/ov3.h"
#include "foundation/ov3_transfer.h"
#include "foundation/utlleanvector.h"
#include "kovo0/utlscratchmemory.h"
#include "kovo0/globalsymbol.h"
#include "kovo0/utlstring.h"
#include "zelto_system/values/full_type.h"
#include "zelto_system/values/zelto_symbol.h"

// The class defaults of a record: its defaults table (null when building it failed) and an annotation node (null).
struct ZeltoRecordDefaults_t
{
	const Orvane3 *m_pDefaults = nullptr;
	const Orvane3 *m_pAnnotation = nullptr;
};

// The schema metadata entry of a record's class-defaults getter.
#define ZELTO_SCHEMA_META_CLASS_DEFAULTS "MGetOV3ClassDefaults"
typedef const ZeltoRecordDefaults_t &( *ZeltoRecordDefaultsGetter_t )();

// Builds a class-defaults document in the root of arena (the record's own static arena, empty): a fresh save context
// writes the record with pfnSave into the root, made an empty table; a failed save leaves the root null.
typedef void ( *ZeltoRecordSaveFn_t )( const void *pRecord, COV3TransferSaveContext &context );
ZeltoRecordDefaults_t ZeltoBuildRecordDefaults( COV3Arena &arena, const void *pRecord, ZeltoRecordSaveFn_t pfnSave );

// Defines Class::BuildOV3ClassDefaults (a default Class saved with its SaveToOV3 into a static arena of its own,
// released at exit) and Class::GetOV3ClassDefaults (built on the first call, guarded, the same pair afterwards).
#define ZELTO_RECORD_CLASS_DEFAULTS( Class )                                                                        \
	ZeltoRecordDefaults_t Class::BuildOV3ClassDefaults()                                                          \
	{                                                                                                             \
		static COV3Arena s_Arena;                                                                                 \
		const Class record;                                                                                       \
		return ZeltoBuildRecordDefaults( s_Arena, &record,                                                        \
			[]( const void *pRecord, COV3TransferSaveContext &context ) { static_cast<const Class *>( pRecord )->SaveToOV3( context ); } ); \
	}                                                                                                             \
	const ZeltoRecordDefaults_t &Class::GetOV3ClassDefaults()                                                     \
	{                                                                                                             \
		static const ZeltoRecordDefaults_t s_Defaults = BuildOV3ClassDefaults();                                  \
		return s_Defaults;                                                                                        \
	}

// The defaults' node of a member, or null.
const Orvane3 *ZeltoFindRecordDefault( const ZeltoRecordDefaults_t &defaults, const COV3MemberName &name );

// The defaults to read absent members from; none when the context keeps absent members (then none are read).
inline const ZeltoRecordDefaults_t &ZeltoRecordDefaultsFor( const COV3TransferLoadContext &context, ZeltoRecordDefaultsGetter_t pfnGetter )
{
	static const ZeltoRecordDefaults_t s_None;
	return context.KeepsAbsentMembers() ? s_None : pfnGetter();
}

// ---- Saving ----

// Whether the next member may be written (no filter, or one that does not veto).
bool ZeltoRecordSaveAllows( COV3TransferSaveContext &context );
// Whether skippable members are left out when empty (the context carries a save filter).
inline bool ZeltoRecordSaveSkipsEmpty( const COV3TransferSaveContext &context ) { return context.GetSaveFilter() != nullptr; }

// The member's node in the current table, made null (an existing member reports the double save and is reused).
Orvane3 *ZeltoRecordAddMember( COV3TransferSaveContext &context, const COV3MemberName &name );
void ZeltoRecordAddInt32( COV3TransferSaveContext &context, const COV3MemberName &name, int32_t nValue );
void ZeltoRecordAddBool( COV3TransferSaveContext &context, const COV3MemberName &name, bool bValue );
// A text of the given subtype; null writes the empty text.
void ZeltoRecordAddText( COV3TransferSaveContext &context, const COV3MemberName &name, const char *pText, uint8_t nSubtype = OV3_SUBTYPE_STRING );
// A member holding a deep copy of pValue.
void ZeltoRecordAddDocument( COV3TransferSaveContext &context, const COV3MemberName &name, const Orvane3 &value );
// A member holding the full type's text form, written in a nested step.
void ZeltoRecordAddFullType( COV3TransferSaveContext &context, const COV3MemberName &name, const CZeltoValueFullType &type );
// A member holding the enumerator name of nValue in the enumeration, or its decimal text when no enumerator has it.
void ZeltoRecordAddEnum( COV3TransferSaveContext &context, const COV3MemberName &name, const SchemaEnumInfo_t &enumInfo, int64_t nValue );

// Enters pNode (prepared by the caller), runs fn() below the nesting limit, leaves; the node becomes null when the
// context has failed by then.
template <typename Fn> void ZeltoRecordSaveNested( COV3TransferSaveContext &context, Orvane3 *pNode, Fn &&fn )
{
	context.PushNode( pNode );
	if ( context.CheckDepthLimit() )
		fn();
	context.PopNode();
	if ( !context.IsOk() )
		pNode->SetNull();
}

// ---- Loading ----

// The member of the current node, or null (reports a current node that is neither a table nor null).
Orvane3 *ZeltoRecordFindMember( COV3TransferLoadContext &context, const COV3MemberName &name, uint32_t &nHint );

// The member rule: read( node ) with the member (its name on the path) or, absent, the default (or the global null
// node), unless the context keeps absent members. True when something was read.
template <typename Fn>
bool ZeltoRecordLoadMember( COV3TransferLoadContext &context, const COV3MemberName &name, uint32_t &nHint, const ZeltoRecordDefaults_t &defaults,
	Fn &&read )
{
	if ( Orvane3 *pMember = ZeltoRecordFindMember( context, name, nHint ) )
	{
		context.PushMemberName( name );
		read( *pMember );
		context.PopPath();
		return true;
	}
	if ( context.KeepsAbsentMembers() )
		return false;
	const Orvane3 *pDefault = ZeltoFindRecordDefault( defaults, name );
	read( pDefault ? *pDefault : Orvane3::GlobalNull );
	return true;
}

// Enters node, runs fn() below the nesting limit, leaves.
template <typename Fn> void ZeltoRecordLoadNested( COV3TransferLoadContext &context, const Orvane3 &node, Fn &&fn )
{
	// Loaders only read the nodes they enter.
	context.PushNode( const_cast<Orvane3 *>( &node ) );
	if ( context.CheckDepthLimit() )
		fn();
	context.PopNode();
}

// Sizes a record vector being loaded to nCount records, once: with the context's scratch pool its storage becomes a
// block of the pool (16-byte aligned; the vector does not own it) holding the records it keeps; otherwise (or when
// the pool cannot serve the size) it grows as it always does. New records are default-constructed.
template <typename T> void ZeltoSizeLoadedVector( COV3TransferLoadContext &context, CUtlLeanVector<T> &vector, int nCount )
{
	if ( CUtlScratchMemoryPool *pPool = context.m_pScratchPool )
	{
		const uint64_t nBytes = uint64_t( nCount ) * sizeof( T );
		// The pool is asked for a 32-bit size; larger vectors come from the heap.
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

// Member kinds, each by the member rule.
void ZeltoRecordLoadInt16( COV3TransferLoadContext &context, const COV3MemberName &name, uint32_t &nHint, int16_t &nOut,
	const ZeltoRecordDefaults_t &defaults );
void ZeltoRecordLoadInt32( COV3TransferLoadContext &context, const COV3MemberName &name, uint32_t &nHint, int32_t &nOut,
	const ZeltoRecordDefaults_t &defaults );
void ZeltoRecordLoadBool( COV3TransferLoadContext &context, const COV3MemberName &name, uint32_t &nHint, bool &bOut,
	const ZeltoRecordDefaults_t &defaults );
// The member's text form (a value without one empties the text).
void ZeltoRecordLoadText( COV3TransferLoadContext &context, const COV3MemberName &name, uint32_t &nHint, CUtlString &out,
	const ZeltoRecordDefaults_t &defaults );
// The member's text as both symbols (the empty text for a node that is not a text).
void ZeltoRecordLoadSymbol( COV3TransferLoadContext &context, const COV3MemberName &name, uint32_t &nHint, ZeltoSymbol_t &out,
	const ZeltoRecordDefaults_t &defaults );
void ZeltoRecordLoadSymbolCaseSensitive( COV3TransferLoadContext &context, const COV3MemberName &name, uint32_t &nHint,
	CGlobalSymbolCaseSensitive &out, const ZeltoRecordDefaults_t &defaults );
void ZeltoRecordLoadSymbolCaseInsensitive( COV3TransferLoadContext &context, const COV3MemberName &name, uint32_t &nHint, CGlobalSymbol &out,
	const ZeltoRecordDefaults_t &defaults );
// The member entered and its text parsed as a full type (a text that does not parse gives ZVAL_VOID, silently).
void ZeltoRecordLoadFullType( COV3TransferLoadContext &context, const COV3MemberName &name, uint32_t &nHint, CZeltoValueFullType &out,
	const ZeltoRecordDefaults_t &defaults );
// A deep copy of the member.
void ZeltoRecordLoadDocument( COV3TransferLoadContext &context, const COV3MemberName &name, uint32_t &nHint, Orvane3 &out,
	const ZeltoRecordDefaults_t &defaults );
// A text that names an enumerator exactly gives its value; any other node the checked 32-bit conversion (a warning
// when it loses value), decimal texts included.
void ZeltoRecordLoadEnum( COV3TransferLoadContext &context, const COV3MemberName &name, uint32_t &nHint, const SchemaEnumInfo_t &enumInfo,
	int32_t &nOut, const ZeltoRecordDefaults_t &defaults );

// The conversions behind the member kinds, for members read by hand.
void ZeltoRecordNodeToFullType( COV3TransferLoadContext &context, const Orvane3 &node, CZeltoValueFullType &out );
int32_t ZeltoRecordNodeToEnum( COV3TransferLoadContext &context, const Orvane3 &node, const SchemaEnumInfo_t &enumInfo );
