// CUtlHashTable: open addressing with linear probing over a power-of-two number of buckets; every entry starts with
// a 32-bit control word.
//
// Rules to keep:
//  - control word: bit 31 = empty slot (an empty slot's word is exactly 0x80000000), bit 30 = last entry of its
//    bucket's run, bits 0-29 = the low 30 bits of the key's hash; an entry's bucket (home) is its hash bits AND the
//    bucket mask, and an empty slot belongs to no bucket;
//  - home invariant: a bucket that has entries holds one of them in its own slot; its other entries follow in probe
//    order and exactly the last of them (in probe order from the home) carries bit 30. Removal may leave empty slots
//    inside a run; lookups skip them and relocation handles them;
//  - a table grows when the entry count after an insertion would exceed three quarters of the bucket count;
//  - the hash is computed by the caller (or the table's hash functor) and handed in with the key;
//  - the storage order (slot order) depends on the hash, the insertion history and the allocator's usable sizes:
//    never rely on it for output order.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "foundation/hashfunctions.h"
#include "foundation/utlleanvector.h"

// The value type of a table that is a set.
struct CUtlHashNoValue
{
};

// Keys that are hashes already (name tokens) serve as their own hash.
struct CUtlHashIdentity
{
	constexpr uint32_t operator()( uint32_t nKey ) const { return nKey; }
};

// Default hashes: Jenkins for integers of up to 32 bits, Wang for 64-bit integers, FNV-1a with mix for texts.
template <typename K, typename = void> struct CUtlHashDefault;
template <typename K> struct CUtlHashDefault<K, std::enable_if_t<( std::is_integral_v<K> || std::is_enum_v<K> ) && sizeof( K ) <= 4>>
{
	constexpr uint32_t operator()( K nKey ) const { return HashInt32Jenkins( uint32_t( nKey ) ); }
};
template <typename K> struct CUtlHashDefault<K, std::enable_if_t<( std::is_integral_v<K> || std::is_enum_v<K> ) && sizeof( K ) == 8>>
{
	constexpr uint32_t operator()( K nKey ) const { return HashInt64Wang( uint64_t( nKey ) ); }
};
template <> struct CUtlHashDefault<const char *>
{
	constexpr uint32_t operator()( const char *pKey ) const { return HashStringFNV1a( pKey ); }
};

template <typename K> struct CUtlHashEqualDefault
{
	constexpr bool operator()( const K &a, const K &b ) const { return a == b; }
};
// Case-sensitive text comparison; a null text counts as empty.
template <> struct CUtlHashEqualDefault<const char *>
{
	bool operator()( const char *a, const char *b ) const { return strcmp( a ? a : "", b ? b : "" ) == 0; }
};

namespace UtlHashDetail
{
// An entry: control word, then key and value at their natural alignment. Key and value are constructed only while
// the slot is occupied.
template <typename K, typename V> struct Entry_t
{
	uint32_t m_nWord;
	alignas( K ) unsigned char m_Key[ sizeof( K ) ];
	alignas( V ) unsigned char m_Value[ sizeof( V ) ];
};
template <typename K> struct Entry_t<K, CUtlHashNoValue>
{
	uint32_t m_nWord;
	alignas( K ) unsigned char m_Key[ sizeof( K ) ];
};

// Ends the process: a locked table (or one that may not grow) has no room for another entry.
[[noreturn]] void NoRoomInLockedTable( uint32_t nEntries, uint32_t nBuckets );
} // namespace UtlHashDetail

constexpr uint32_t UTL_HASH_EMPTY = 0x80000000u;
constexpr uint32_t UTL_HASH_LAST_IN_RUN = 0x40000000u;
constexpr uint32_t UTL_HASH_BITS = 0x3fffffffu;
constexpr int UTL_HASH_DEFAULT_MIN_BUCKETS = 32;

template <typename K, typename V = CUtlHashNoValue, typename THash = CUtlHashDefault<K>, typename TEqual = CUtlHashEqualDefault<K>>
class CUtlHashTable
{
public:
	typedef UtlHashDetail::Entry_t<K, V> Entry_t;
	static constexpr bool HAS_VALUE = !std::is_same_v<V, CUtlHashNoValue>;
	static constexpr bool BYTEWISE = UtlIsBytewiseMovable<K> && ( !HAS_VALUE || UtlIsBytewiseMovable<V> );

	explicit CUtlHashTable( int nMinBuckets = UTL_HASH_DEFAULT_MIN_BUCKETS ) : m_nMinBuckets( nMinBuckets ) {}
	~CUtlHashTable() { RemoveAll(); }
	CUtlHashTable( const CUtlHashTable & ) = delete;
	CUtlHashTable &operator=( const CUtlHashTable & ) = delete;
	CUtlHashTable( CUtlHashTable &&other ) noexcept
		: m_Entries( std::move( other.m_Entries ) ), m_nCount( other.m_nCount ), m_nBucketCount( other.m_nBucketCount ),
		  m_nMinBuckets( other.m_nMinBuckets ), m_bLocked( other.m_bLocked )
	{
		other.m_nCount = 0;
		other.m_nBucketCount = 0;
		other.m_bLocked = 0;
	}

	int Count() const { return int( m_nCount ); }
	uint32_t BucketCount() const { return m_nBucketCount; }
	int SlotCount() const { return m_Entries.Count(); }
	int MinBucketCount() const { return m_nMinBuckets; }
	bool IsLocked() const { return m_bLocked != 0; }
	// A locked table never grows on insertion; lock it only once it has buckets, and keep it below full.
	void SetLocked( bool bLocked )
	{
		Assert( !bLocked || m_nBucketCount > 0 );
		m_bLocked = bLocked ? 1 : 0;
	}

	static uint32_t HashKey( const K &key ) { return THash()( key ); }

	// Index of the entry with this key, or -1. *pPrev receives the previous entry of the same bucket (-1 for the
	// first in its run).
	int Find( const K &key ) const { return Find( key, HashKey( key ) ); }
	int Find( const K &key, uint32_t nHash, int *pPrev = nullptr ) const
	{
		return FindWith( nHash, [ &key ]( const K &k ) { return TEqual()( k, key ); }, pPrev );
	}
	// Find with a caller's key test (for lookups by something other than a stored key).
	template <typename TPred> int FindWith( uint32_t nHash, TPred &&pred, int *pPrev = nullptr ) const;
	bool HasElement( const K &key ) const { return Find( key ) >= 0; }

	// Insert unique: the slot of the key, inserting it (with the value) only when absent.
	int Insert( const K &key ) { return Insert( key, HashKey( key ), V() ); }
	int Insert( const K &key, const V &value )
		requires HAS_VALUE
	{
		return Insert( key, HashKey( key ), value );
	}
	int Insert( const K &key, uint32_t nHash, const V &value )
	{
		int i = Find( key, nHash );
		if ( i >= 0 )
			return i;
		return InsertUnchecked( nHash, key, value );
	}
	// Inserts without looking for the key first (the caller knows it is absent).
	int InsertUnchecked( uint32_t nHash, const K &key, const V &value = V(), bool bAllowGrowth = true )
	{
		// Key or value may belong to one of our own entries, which the insertion may move (relocation or rehash):
		// take copies first.
		if ( PointsIntoEntries( &key ) || ( HAS_VALUE && PointsIntoEntries( &value ) ) ) [[unlikely]]
			return InsertCopies( nHash, key, value, bAllowGrowth );
		return InsertOwnArguments( nHash, key, value, bAllowGrowth );
	}

	bool Remove( const K &key ) { return Remove( key, HashKey( key ) ); }
	bool Remove( const K &key, uint32_t nHash );
	// Empties every slot; storage and bucket count stay.
	void RemoveAll();
	// Empties the table and releases its storage; the next insertion starts from the minimum bucket count again.
	void Purge()
	{
		RemoveAll();
		m_Entries.Purge();
		m_nBucketCount = 0;
	}
	// Rebuilds the table for at least nRequested buckets (a power of two, at least the minimum).
	void Rehash( uint32_t nRequested );

	// Slots, in storage order.
	bool IsValidIndex( int i ) const { return i >= 0 && i < m_Entries.Count() && !( m_Entries.Base()[ i ].m_nWord & UTL_HASH_EMPTY ); }
	static constexpr int InvalidIndex() { return -1; }
	int FirstIndex() const { return NextIndex( -1 ); }
	int NextIndex( int i ) const
	{
		const Entry_t *e = m_Entries.Base();
		for ( int j = i + 1, n = m_Entries.Count(); j < n; ++j )
		{
			if ( !( e[ j ].m_nWord & UTL_HASH_EMPTY ) )
				return j;
		}
		return -1;
	}
	const K &Key( int i ) const
	{
		Assert( IsValidIndex( i ) );
		return *KeyOf( m_Entries.Base()[ i ] );
	}
	V &Element( int i )
		requires HAS_VALUE
	{
		Assert( IsValidIndex( i ) );
		return *ValueOf( m_Entries.Base()[ i ] );
	}
	const V &Element( int i ) const
		requires HAS_VALUE
	{
		Assert( IsValidIndex( i ) );
		return *ValueOf( const_cast<Entry_t &>( m_Entries.Base()[ i ] ) );
	}
	// The control word of a slot (empty slots included).
	uint32_t ControlWord( int i ) const
	{
		Assert( i >= 0 && i < m_Entries.Count() );
		return m_Entries.Base()[ i ].m_nWord;
	}

private:
	static K *KeyOf( Entry_t &e ) { return std::launder( reinterpret_cast<K *>( e.m_Key ) ); }
	static const K *KeyOf( const Entry_t &e ) { return std::launder( reinterpret_cast<const K *>( e.m_Key ) ); }
	static V *ValueOf( Entry_t &e )
		requires HAS_VALUE
	{
		return std::launder( reinterpret_cast<V *>( e.m_Value ) );
	}

	// InsertUnchecked with a key and value that do not lie in our entries.
	int InsertOwnArguments( uint32_t nHash, const K &key, const V &value, bool bAllowGrowth )
	{
		int i = InsertSlot( nHash, bAllowGrowth );
		Entry_t &e = m_Entries.Base()[ i ];
		::new ( static_cast<void *>( e.m_Key ) ) K( key );
		if constexpr ( HAS_VALUE )
			::new ( static_cast<void *>( e.m_Value ) ) V( value );
		return i;
	}
	// Out of line: the rare insertion of a key or value taken from our own entries.
	[[gnu::noinline]] int InsertCopies( uint32_t nHash, const K &key, const V &value, bool bAllowGrowth )
	{
		const K keyCopy( key );
		const V valueCopy( value );
		return InsertOwnArguments( nHash, keyCopy, valueCopy, bAllowGrowth );
	}
	bool PointsIntoEntries( const void *p ) const
	{
		const uintptr_t a = reinterpret_cast<uintptr_t>( p ), nBase = reinterpret_cast<uintptr_t>( m_Entries.Base() );
		return nBase && a >= nBase && a < nBase + size_t( m_Entries.Count() ) * sizeof( Entry_t );
	}
	// The walk of a run past its home slot (the home slot did not match).
	template <typename TPred> int FindInRun( uint32_t nHash, TPred &pred, int *pPrev ) const;
	// Claims the slot for a new entry of this hash, writes its control word and counts it; key and value are the
	// caller's to construct.
	int InsertSlot( uint32_t nHash, bool bAllowGrowth );
	// Moves the entry in slot i to the first empty slot of its bucket's run, keeping the run marks right.
	void RelocateEntry( uint32_t i );
	// Moves key and value (not the control word) from src to dst.
	static void MoveEntry( Entry_t &dst, Entry_t &src );
	static void DestroyEntry( Entry_t &e );

	CUtlLeanVector<Entry_t> m_Entries; // slot count = usable capacity after a rehash
	uint32_t m_nCount = 0;
	uint32_t m_nBucketCount = 0;
	int32_t m_nMinBuckets;
	uint8_t m_bLocked = 0;

	friend struct CUtlHashTableLayout;
};

struct CUtlHashTableLayout
{
	typedef CUtlHashTable<uint32_t, int32_t> T;
	static_assert( offsetof( T, m_Entries ) == 0 && offsetof( T, m_nCount ) == 16 && offsetof( T, m_nBucketCount ) == 20 );
	static_assert( offsetof( T, m_nMinBuckets ) == 24 && offsetof( T, m_bLocked ) == 28 && sizeof( T ) == 32 );
	// Entry layouts of the module's instances: {word, token, member index}, {word, symbol index}, {word, id, pointer},
	// {word, 64-bit id, pointer}.
	static_assert( sizeof( T::Entry_t ) == 12 && offsetof( T::Entry_t, m_Key ) == 4 && offsetof( T::Entry_t, m_Value ) == 8 );
	static_assert( sizeof( CUtlHashTable<int32_t>::Entry_t ) == 8 );
	static_assert( sizeof( CUtlHashTable<uint32_t, void *>::Entry_t ) == 16 );
	typedef CUtlHashTable<uint64_t, void *>::Entry_t Entry64_t;
	static_assert( sizeof( Entry64_t ) == 24 && offsetof( Entry64_t, m_Key ) == 8 );
};

template <typename K, typename V, typename THash, typename TEqual>
template <typename TPred>
inline __attribute__( ( always_inline ) ) int CUtlHashTable<K, V, THash, TEqual>::FindWith( uint32_t nHash, TPred &&pred, int *pPrev ) const
{
	// The home slot inline (most lookups end there); the rest of the run out of line.
	if ( pPrev )
		*pPrev = -1;
	if ( m_nCount == 0 )
		return -1;
	const Entry_t *e = m_Entries.Data();
	const uint32_t nMask = m_nBucketCount - 1;
	const uint32_t nSelect = nMask | UTL_HASH_EMPTY; // an empty slot never matches a bucket
	const uint32_t b = nHash & nMask;
	const uint32_t w = e[ b ].m_nWord;
	if ( ( w & nSelect ) != b )
		return -1;
	if ( ( ( w ^ nHash ) & UTL_HASH_BITS ) == 0 && pred( *KeyOf( e[ b ] ) ) )
		return int( b );
	if ( w & UTL_HASH_LAST_IN_RUN )
		return -1;
	return FindInRun( nHash, pred, pPrev );
}

template <typename K, typename V, typename THash, typename TEqual>
template <typename TPred>
__attribute__( ( noinline ) ) int CUtlHashTable<K, V, THash, TEqual>::FindInRun( uint32_t nHash, TPred &pred, int *pPrev ) const
{
	const Entry_t *e = m_Entries.Data();
	const uint32_t nMask = m_nBucketCount - 1;
	const uint32_t nSelect = nMask | UTL_HASH_EMPTY;
	const uint32_t b = nHash & nMask;
	int nPrev = int( b );
	for ( uint32_t j = ( b + 1 ) & nMask;; j = ( j + 1 ) & nMask )
	{
		uint32_t w = e[ j ].m_nWord;
		if ( ( w & nSelect ) != b )
			continue;
		if ( ( ( w ^ nHash ) & UTL_HASH_BITS ) == 0 && pred( *KeyOf( e[ j ] ) ) )
		{
			if ( pPrev )
				*pPrev = nPrev;
			return int( j );
		}
		if ( w & UTL_HASH_LAST_IN_RUN )
			return -1;
		nPrev = int( j );
	}
}

template <typename K, typename V, typename THash, typename TEqual>
inline __attribute__( ( always_inline ) ) int CUtlHashTable<K, V, THash, TEqual>::InsertSlot( uint32_t nHash, bool bAllowGrowth )
{
	uint32_t n = m_nCount + 1;
	if ( bAllowGrowth && !m_bLocked && uint64_t( m_nBucketCount ) * 3 < uint64_t( n ) * 4 )
		Rehash( uint32_t( uint64_t( n ) * 4 / 3 ) );
	else if ( n > m_nBucketCount )
		UtlHashDetail::NoRoomInLockedTable( n, m_nBucketCount );
	m_nCount = n;
	Entry_t *e = m_Entries.Base();
	const uint32_t nMask = m_nBucketCount - 1;
	const uint32_t b = nHash & nMask;
	uint32_t nWord = ( nHash & UTL_HASH_BITS ) | UTL_HASH_LAST_IN_RUN;
	uint32_t w = e[ b ].m_nWord;
	if ( !( w & UTL_HASH_EMPTY ) )
	{
		// The new entry heads its run: an old head moves behind it, an entry of another bucket moves to its own run.
		if ( ( w & nMask ) == b )
			nWord &= ~UTL_HASH_LAST_IN_RUN;
		RelocateEntry( b );
	}
	e[ b ].m_nWord = nWord;
	return int( b );
}

template <typename K, typename V, typename THash, typename TEqual> void CUtlHashTable<K, V, THash, TEqual>::RelocateEntry( uint32_t i )
{
	Entry_t *e = m_Entries.Base();
	const uint32_t nMask = m_nBucketCount - 1;
	const uint32_t nSelect = nMask | UTL_HASH_EMPTY;
	uint32_t nMoved = e[ i ].m_nWord & ~UTL_HASH_EMPTY;
	const uint32_t h = nMoved & nMask;
	// Walk the run from its home to the first empty slot, taking the last-of-run mark along.
	uint32_t j = h;
	for ( ;; j = ( j + 1 ) & nMask )
	{
		uint32_t w = e[ j ].m_nWord;
		if ( w & UTL_HASH_EMPTY )
			break;
		if ( ( w & nSelect ) == h && ( w & UTL_HASH_LAST_IN_RUN ) )
		{
			e[ j ].m_nWord = w & ~UTL_HASH_LAST_IN_RUN;
			nMoved |= UTL_HASH_LAST_IN_RUN;
		}
	}
	if ( e[ i ].m_nWord & UTL_HASH_LAST_IN_RUN )
	{
		// The destination is a gap before slot i, which ended the run: the run's nearest entry before i (and after
		// the gap) becomes its last; with none, the moved entry stays last.
		for ( uint32_t k = ( i - 1 ) & nMask; k != j; k = ( k - 1 ) & nMask )
		{
			if ( ( e[ k ].m_nWord & nSelect ) == h )
			{
				e[ k ].m_nWord |= UTL_HASH_LAST_IN_RUN;
				nMoved &= ~UTL_HASH_LAST_IN_RUN;
				break;
			}
		}
	}
	e[ j ].m_nWord = nMoved;
	MoveEntry( e[ j ], e[ i ] );
	e[ i ].m_nWord = UTL_HASH_EMPTY;
}

template <typename K, typename V, typename THash, typename TEqual>
void CUtlHashTable<K, V, THash, TEqual>::MoveEntry( Entry_t &dst, Entry_t &src )
{
	if constexpr ( BYTEWISE )
	{
		memcpy( dst.m_Key, src.m_Key, sizeof( Entry_t ) - offsetof( Entry_t, m_Key ) );
	}
	else
	{
		::new ( static_cast<void *>( dst.m_Key ) ) K( std::move( *KeyOf( src ) ) );
		KeyOf( src )->~K();
		if constexpr ( HAS_VALUE )
		{
			::new ( static_cast<void *>( dst.m_Value ) ) V( std::move( *ValueOf( src ) ) );
			ValueOf( src )->~V();
		}
	}
}

template <typename K, typename V, typename THash, typename TEqual> void CUtlHashTable<K, V, THash, TEqual>::DestroyEntry( Entry_t &e )
{
	if constexpr ( !std::is_trivially_destructible_v<K> )
		KeyOf( e )->~K();
	if constexpr ( HAS_VALUE && !std::is_trivially_destructible_v<V> )
		ValueOf( e )->~V();
}

template <typename K, typename V, typename THash, typename TEqual>
bool CUtlHashTable<K, V, THash, TEqual>::Remove( const K &key, uint32_t nHash )
{
	int nPrev;
	int i = Find( key, nHash, &nPrev );
	if ( i < 0 )
		return false;
	Entry_t *e = m_Entries.Base();
	const uint32_t nMask = m_nBucketCount - 1;
	const uint32_t w = e[ i ].m_nWord;
	const uint32_t h = w & nMask;
	DestroyEntry( e[ i ] );
	e[ i ].m_nWord = UTL_HASH_EMPTY;
	--m_nCount;
	if ( uint32_t( i ) != h )
	{
		if ( w & UTL_HASH_LAST_IN_RUN )
		{
			Assert( nPrev >= 0 );
			e[ nPrev ].m_nWord |= UTL_HASH_LAST_IN_RUN;
		}
	}
	else if ( !( w & UTL_HASH_LAST_IN_RUN ) )
	{
		// The home slot must hold an entry of its bucket: bring the run's next entry there.
		const uint32_t nSelect = nMask | UTL_HASH_EMPTY;
		uint32_t j = ( uint32_t( i ) + 1 ) & nMask;
		while ( ( e[ j ].m_nWord & nSelect ) != h )
			j = ( j + 1 ) & nMask;
		e[ i ].m_nWord = e[ j ].m_nWord;
		MoveEntry( e[ i ], e[ j ] );
		e[ j ].m_nWord = UTL_HASH_EMPTY;
	}
	return true;
}

template <typename K, typename V, typename THash, typename TEqual> void CUtlHashTable<K, V, THash, TEqual>::RemoveAll()
{
	Entry_t *e = m_Entries.Base();
	uint32_t nLeft = m_nCount;
	for ( int i = m_Entries.Count() - 1; i >= 0 && nLeft > 0; --i )
	{
		if ( e[ i ].m_nWord & UTL_HASH_EMPTY )
			continue;
		DestroyEntry( e[ i ] );
		e[ i ].m_nWord = UTL_HASH_EMPTY;
		--nLeft;
	}
	m_nCount = 0;
}

template <typename K, typename V, typename THash, typename TEqual> void CUtlHashTable<K, V, THash, TEqual>::Rehash( uint32_t nRequested )
{
	Entry_t *pOld;
	int nOldSlots;
	bool bOldOwned;
	const uint32_t nOldCount = m_nCount;
	m_Entries.DetachStorage( &pOld, &nOldSlots, &bOldOwned );

	// Never fewer buckets than entries, so a request below the count cannot lose any.
	uint64_t r = nRequested;
	if ( r < uint64_t( m_nMinBuckets > 0 ? m_nMinBuckets : 1 ) )
		r = uint64_t( m_nMinBuckets > 0 ? m_nMinBuckets : 1 );
	if ( r < nOldCount )
		r = nOldCount;
	if ( r > 0x40000000u )
		r = 0x40000000u;
	uint64_t nPow2 = 1;
	while ( nPow2 < r )
		nPow2 *= 2;

	m_Entries.EnsureCapacity( int( nPow2 ), UTL_LEAN_GROW_EXACT );
	const int nSlots = m_Entries.Capacity();
	m_Entries.SetCount( nSlots ); // raw slots, alignment checked
	uint32_t nBuckets = uint32_t( nPow2 );
	while ( uint64_t( nBuckets ) * 2 <= uint64_t( nSlots ) && nBuckets <= 0x3fffffffu )
		nBuckets *= 2;
	m_nBucketCount = nBuckets;
	Entry_t *e = m_Entries.Base();
	for ( int i = 0; i < nSlots; ++i )
		e[ i ].m_nWord = UTL_HASH_EMPTY;

	m_nCount = 0;
	uint32_t nMoved = 0;
	for ( int i = nOldSlots - 1; i >= 0 && nMoved < nOldCount; --i )
	{
		Entry_t &src = pOld[ i ];
		if ( src.m_nWord & UTL_HASH_EMPTY )
			continue;
		int j = InsertSlot( src.m_nWord & UTL_HASH_BITS, false );
		MoveEntry( e[ j ], src );
		++nMoved;
	}
	if ( bOldOwned )
		MemAlloc_FreeFunc( pOld );
}
