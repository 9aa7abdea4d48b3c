// Document tables: member storage, growth, find with the position hint, insertion, names and the hash index.
#include "foundation/documents/ov3_table.h"

#include <new>

#include "foundation/documents/ov3_arena.h"
#include "kovo0/dbg.h"
#include "kovo0/memalloc.h"

namespace
{
// Stands in for a missing or empty name. It is static, so members can point to it and nothing has
// to free it.
const char s_EmptyName[] = "";

// Four lookups on a stale index scan the tokens; the fifth rebuilds the index first.
constexpr uint32_t StaleLookupsBeforeRebuild = 5;
} // namespace

void COV3Table::Init( int32_t nPoolIndex, uint32_t nCapacity )
{
	m_nPoolIndex = nPoolIndex;
	m_nCapacity = nCapacity;
	m_pHashIndex = nullptr;
	m_nCount = 0;
	// The inline capacity is kept in one byte, so it is clamped: a table made for 300 members
	// records 255. FreeHeapMembers falls back to this figure, which never exceeds what the block
	// really holds.
	m_nInlineCapacity = uint8_t( nCapacity < 255 ? nCapacity : 255 );
	m_bHeap = 0;
}

// Tries the arena's linear buffer first, then a pool slot, then a heap block. Linear and heap
// tables both get pool index -1, so ReleaseTableStorage has to ask the linear buffer whether it
// contains the table before it reads the index.
COV3Table *COV3Table::Allocate( Orvane3 *pOwner, int32_t nCapacity )
{
	if ( nCapacity > 0 && uint32_t( nCapacity ) > MAX_MEMBERS )
		Plat_FatalError( "%s: member count overflow (%u)\n", "EnsureMemberCapacity", uint32_t( nCapacity ) );
	COV3Arena *pArena = pOwner && !pOwner->IsFreeStanding() ? pOwner->GetArena() : nullptr;
	COV3Table *pTable;
	if ( pArena )
	{
		COV3LinearBuffer &linear = pArena->LinearBuffer( OV3_CLUSTER_TABLES );
		if ( linear.Capacity() > 0 )
		{
			// Rounds the size up to a multiple of 8, so 61 bytes become 64.
			const uint64_t nBytes = nCapacity < 1 ? 40 : ( ( 8 + HEADER_BYTES + StorageBytes( uint64_t( nCapacity ) ) + 7 ) & ~uint64_t( 7 ) );
			if ( nBytes <= linear.Remaining() )
			{
				pTable = static_cast<COV3Table *>( linear.Carve( uint32_t( nBytes ) ) );
				pTable->Init( -1, nCapacity < 1 ? 0 : uint32_t( nCapacity ) );
				return pTable;
			}
		}
		// A slot has a fixed size, so the table gets the full slot capacity even when fewer
		// members were asked for.
		if ( nCapacity <= int32_t( POOL_SLOT_CAPACITY ) )
		{
			int32_t nSlot = -1;
			pTable = static_cast<COV3Table *>( pArena->TakeStorageSlot( OV3_CLUSTER_TABLES, &nSlot ) );
			pTable->Init( nSlot, POOL_SLOT_CAPACITY );
			return pTable;
		}
	}
	else if ( nCapacity < 1 )
	{
		nCapacity = int32_t( POOL_SLOT_CAPACITY );
	}
	pTable = static_cast<COV3Table *>( MemAlloc_AllocFunc( size_t( HEADER_BYTES + StorageBytes( uint64_t( nCapacity ) ) ) ) );
	pTable->Init( -1, uint32_t( nCapacity ) );
	return pTable;
}

// Never shrinks. With bDiscard the old members are not carried over, which suits a caller that has
// already emptied the table.
void COV3Table::EnsureMemberCapacity( int32_t n, bool bExact, bool bDiscard )
{
	if ( n <= 0 || uint32_t( n ) <= m_nCapacity )
		return;
	if ( uint32_t( n ) > MAX_MEMBERS )
		Plat_FatalError( "%s: member count overflow (%u)\n", "EnsureMemberCapacity", uint32_t( n ) );
	uint32_t nNew;
	if ( bExact )
	{
		nNew = uint32_t( n );
	}
	else
	{
		// Doubles at least once from a floor of 4: capacity 0 with n = 1 gives 8, and capacity 8
		// with n = 9 gives 16.
		nNew = m_nCapacity > 4 ? m_nCapacity : 4;
		do
		{
			// Another doubling would pass MAX_MEMBERS. Stopping at the limit is enough, because n
			// was checked against it above.
			if ( nNew > MAX_MEMBERS / 2 )
			{
				nNew = MAX_MEMBERS;
				break;
			}
			nNew *= 2;
		} while ( nNew < uint32_t( n ) );
	}

	const uint32_t nOld = m_nCapacity;
	const uint32_t nKeep = bDiscard ? 0 : m_nCount;
	const size_t nBytes = size_t( StorageBytes( nNew ) );
	if ( !m_bHeap )
	{
		// Inline storage is part of the table's own block, so it is copied from and not freed.
		char *pOld = InlineStorage();
		char *pNew = static_cast<char *>( MemAlloc_AllocFunc( nBytes ) );
		if ( nKeep )
		{
			// Column offsets depend on the capacity, so each column is copied separately; one
			// block copy would leave all but the tokens in the wrong place.
			memcpy( pNew, pOld, size_t( nKeep ) * 4 );
			memcpy( pNew + NodeColumnOffset( nNew ), pOld + NodeColumnOffset( nOld ), size_t( nKeep ) * 8 );
			memcpy( pNew + NameColumnOffset( nNew ), pOld + NameColumnOffset( nOld ), size_t( nKeep ) * 8 );
			memcpy( pNew + FlagColumnOffset( nNew ), pOld + FlagColumnOffset( nOld ), nKeep );
		}
		SetHeapStorage( pNew );
	}
	else
	{
		// After the reallocation the columns still lie at the offsets of the old capacity.
		char *pNew = static_cast<char *>( MemAlloc_ReallocFunc( Storage(), nBytes ) );
		if ( nKeep )
		{
			// Later columns move farther: move them first so nothing is overwritten before it moved.
			memmove( pNew + FlagColumnOffset( nNew ), pNew + FlagColumnOffset( nOld ), nKeep );
			memmove( pNew + NameColumnOffset( nNew ), pNew + NameColumnOffset( nOld ), size_t( nKeep ) * 8 );
			memmove( pNew + NodeColumnOffset( nNew ), pNew + NodeColumnOffset( nOld ), size_t( nKeep ) * 8 );
		}
		SetHeapStorage( pNew );
	}
	m_nCapacity = nNew;
}

// A hit leaves the hint one past the match, so reading members in stored order costs one
// comparison each: hint 2 matching member 2 returns 2 and becomes 3. A miss leaves the hint alone.
int32_t COV3Table::FindLinear( StringToken_t nToken, uint32_t &nHint ) const
{
	const StringToken_t *pTokens = Tokens();
	const uint32_t nCount = m_nCount;
	if ( nHint < nCount && pTokens[ nHint ] == nToken )
		return int32_t( nHint++ );
	for ( uint32_t i = 0; i < nCount; ++i )
	{
		if ( pTokens[ i ] == nToken )
		{
			nHint = i + 1;
			return int32_t( i );
		}
	}
	return -1;
}

int32_t COV3Table::FindTokenIndex( StringToken_t nToken, uint32_t &nHint )
{
	COV3TableHashIndex *pIndex = m_pHashIndex;
	if ( !pIndex )
		return FindLinear( nToken, nHint );
	if ( pIndex->m_bStale )
	{
		if ( ++pIndex->m_nStaleLookups < StaleLookupsBeforeRebuild )
			return FindLinear( nToken, nHint );
		// The rebuild reuses the existing index object, so pIndex stays valid below.
		BuildHashIndex();
	}
	const int nSlot = pIndex->m_Table.Find( nToken );
	return nSlot >= 0 ? pIndex->m_Table.Element( nSlot ) : -1;
}

// Appends without looking for an equal token; Orvane3::InsertMember does that search first. The
// new member's node starts as null.
int32_t COV3Table::InsertMember( Orvane3 *pOwner, const COV3MemberName &name, bool bStaticName )
{
	if ( m_nCount >= HASH_INDEX_THRESHOLD && !m_pHashIndex )
		BuildHashIndex();
	if ( m_nCount >= m_nCapacity )
		EnsureMemberCapacity( int32_t( m_nCount + 1 ), false, false );
	const int32_t i = int32_t( m_nCount++ );
	const char *pText = name.m_pText ? name.m_pText : s_EmptyName;

	// The word holds a static text pointer, a symbol index or an owned heap copy, and the flags
	// tell which. Only flags of 0 mark a copy that must be freed.
	uint64_t nWord;
	uint8_t nFlags;
	COV3Arena *pArena = pOwner->IsFreeStanding() ? nullptr : pOwner->GetArena();
	if ( bStaticName )
	{
		// The text is not copied, so it must outlive the member.
		nWord = reinterpret_cast<uintptr_t>( pText );
		nFlags = NAME_STATIC;
	}
	else if ( pArena )
	{
		CUtlSymbolTableLarge &symbols = pArena->GetSymbolTable();
		int32_t nIndex = -1;
		if ( *pText )
		{
			// A hint is trusted only when its symbol is this very text, or an equal one.
			const int32_t nHint = name.m_nSymbolIndexHint;
			const char *pHinted = symbols.String( nHint );
			if ( pHinted && ( pHinted == pText || strcmp( pHinted, pText ) == 0 ) )
				nIndex = nHint;
			else
				symbols.AddString( pText, &nIndex );
		}
		if ( nIndex >= 0 )
		{
			nWord = uint64_t( uint32_t( nIndex ) );
			nFlags = NAME_INTERNED;
		}
		else
		{
			// The empty name has no symbol (and interning may be refused at the element limit): a static "".
			nWord = reinterpret_cast<uintptr_t>( s_EmptyName );
			nFlags = NAME_STATIC;
		}
	}
	else
	{
		// Without an arena there is no symbol table to share, so the member owns a copy, which
		// RemoveAll or ReleaseTableStorage frees.
		nWord = reinterpret_cast<uintptr_t>( MemAlloc_StrDupFunc( pText ) );
		nFlags = 0;
	}

	// Taken only after the growth above, which may have replaced the storage and shifted the
	// columns.
	char *pStorage = Storage();
	const uint64_t nCapacity = m_nCapacity;
	reinterpret_cast<StringToken_t *>( pStorage )[ i ] = name.m_nToken;
	reinterpret_cast<uint64_t *>( pStorage + NameColumnOffset( nCapacity ) )[ i ] = nWord;
	reinterpret_cast<uint8_t *>( pStorage + FlagColumnOffset( nCapacity ) )[ i ] = nFlags;
	reinterpret_cast<Orvane3 **>( pStorage + NodeColumnOffset( nCapacity ) )[ i ] = COV3Arena::AllocNode( pOwner, OV3_TYPE_NULL, OV3_SUBTYPE_NULL );

	// A stale index is skipped, since its rebuild will read this member from the token column.
	if ( m_pHashIndex && !m_pHashIndex->m_bStale )
		m_pHashIndex->m_Table.Insert( name.m_nToken, i );
	return i;
}

// Gives null for an index out of range, and for an interned name whose owner has no arena or whose
// symbol index is out of range.
const char *COV3Table::GetMemberName( const Orvane3 *pOwner, int32_t i ) const
{
	Assert( i >= 0 && uint32_t( i ) < m_nCount );
	if ( i < 0 || uint32_t( i ) >= m_nCount )
		return nullptr;
	const uint64_t nWord = NameWords()[ i ];
	if ( NameFlags()[ i ] & NAME_INTERNED )
	{
		const COV3Arena *pArena = pOwner && !pOwner->IsFreeStanding() ? pOwner->GetArena() : nullptr;
		const int32_t nIndex = int32_t( uint32_t( nWord ) );
		if ( !pArena || nIndex < 0 || nIndex >= pArena->GetSymbolTable().GetNumStrings() )
			return nullptr;
		return pArena->GetSymbolTable().String( nIndex );
	}
	return reinterpret_cast<const char *>( nWord );
}

// Empties the table but keeps it usable, with room for nCapacityHint members when that is
// positive.
void COV3Table::RemoveAll( Orvane3 *pOwner, int32_t nCapacityHint )
{
	const bool bOwnedNames = pOwner->IsFreeStanding() || !pOwner->GetArena();
	Orvane3 **ppNodes = Nodes();
	uint64_t *pNames = NameWords();
	const uint8_t *pFlags = NameFlags();
	for ( uint32_t i = 0; i < m_nCount; ++i )
	{
		COV3Arena::FreeNode( pOwner, ppNodes[ i ] );
		if ( bOwnedNames && pFlags[ i ] == 0 )
			MemAlloc_FreeFunc( reinterpret_cast<void *>( pNames[ i ] ) );
	}
	m_nCount = 0;
	if ( nCapacityHint > 0 )
		EnsureMemberCapacity( nCapacityHint, true, true );
	// Small tables are searched linearly, so they keep no index.
	if ( nCapacityHint < int32_t( HASH_INDEX_THRESHOLD ) )
	{
		FreeHashIndex();
		return;
	}
	BuildHashIndex();
	// Four thirds of the hint, rounded up, so the expected members fill at most three quarters of
	// the buckets: 100 gives 402 / 3 = 134.
	const uint64_t nBuckets = ( uint64_t( nCapacityHint ) * 4 + 2 ) / 3;
	m_pHashIndex->m_Table.Rehash( uint32_t( nBuckets ) );
}

void COV3Table::BuildHashIndex()
{
	if ( !m_pHashIndex )
	{
		m_pHashIndex = new COV3TableHashIndex();
	}
	else
	{
		m_pHashIndex->m_Table.RemoveAll();
	}
	const StringToken_t *pTokens = Tokens();
	for ( uint32_t i = 0; i < m_nCount; ++i )
		m_pHashIndex->m_Table.Insert( pTokens[ i ], int32_t( i ) );
	m_pHashIndex->m_bStale = 0;
	m_pHashIndex->m_nStaleLookups = 0;
}

void COV3Table::FreeHashIndex()
{
	if ( m_pHashIndex )
	{
		m_pHashIndex->m_Table.RemoveAll();
		delete m_pHashIndex;
		m_pHashIndex = nullptr;
	}
}

// Returns to the inline storage without copying members back, so the caller must also set the
// count to zero.
void COV3Table::FreeHeapMembers()
{
	if ( m_bHeap )
	{
		MemAlloc_FreeFunc( Storage() );
		m_bHeap = 0;
		m_nCapacity = m_nInlineCapacity;
	}
}

// Leaves nodes, owned names and the table's own block alone; ReleaseTableStorage deals with those
// around this call.
void COV3Table::Free()
{
	FreeHashIndex();
	FreeHeapMembers();
	m_nCount = 0;
}

// ---- Table operations of nodes ----

Orvane3 *Orvane3::FindMember( const COV3MemberName &name, uint32_t &nHint, Orvane3 *pFallback ) const
{
	COV3Table *pTable = GetTable();
	if ( !pTable )
		return pFallback;
	const int32_t i = pTable->FindTokenIndex( name.m_nToken, nHint );
	return i >= 0 ? pTable->Nodes()[ i ] : pFallback;
}

// Finds or creates: a member with the same token is returned as it is, so no duplicate is added.
Orvane3 *Orvane3::InsertMember( const COV3MemberName &name )
{
	if ( !IsTable() )
		SetTypeAndSubtype( OV3_TYPE_TABLE, OV3_SUBTYPE_TABLE );
	COV3Table *pTable = GetTable();
	if ( !pTable )
		Plat_FatalError( "%s: node %p cannot become a table\n", "InsertMember", static_cast<void *>( this ) );
	uint32_t nHint = 0;
	int32_t i = pTable->FindTokenIndex( name.m_nToken, nHint );
	if ( i < 0 )
		i = pTable->InsertMember( this, name, false );
	// The node column is fetched again here because the insertion may have moved it.
	return pTable->Nodes()[ i ];
}

const char *Orvane3::GetMemberString( const COV3MemberName &name, const char *pDefault ) const
{
	const Orvane3 *pMember = FindMember( name );
	// A member that exists but is not a string also yields the default.
	return pMember && pMember->IsString() ? pMember->GetString() : pDefault;
}

int Orvane3::GetMemberCount() const
{
	const COV3Table *pTable = GetTable();
	return pTable ? int( pTable->Count() ) : 0;
}

Orvane3 *Orvane3::GetMemberNode( int i ) const
{
	const COV3Table *pTable = GetTable();
	if ( !pTable || i < 0 || uint32_t( i ) >= pTable->Count() )
		return nullptr;
	return pTable->Nodes()[ i ];
}

// Never returns null: a non-table, a bad index and an unresolved name all give the empty text.
const char *Orvane3::GetMemberNameText( int i ) const
{
	const COV3Table *pTable = GetTable();
	if ( !pTable || i < 0 || uint32_t( i ) >= pTable->Count() )
		return s_EmptyName;
	const char *p = pTable->GetMemberName( this, i );
	return p ? p : s_EmptyName;
}

// Returns 0 for a non-table or a bad index, which looks the same as a member whose token is 0.
StringToken_t Orvane3::GetMemberToken( int i ) const
{
	const COV3Table *pTable = GetTable();
	if ( !pTable || i < 0 || uint32_t( i ) >= pTable->Count() )
		return 0;
	return pTable->Tokens()[ i ];
}
