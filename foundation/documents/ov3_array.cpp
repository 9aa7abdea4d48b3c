// Document arrays: element storage, growth, packed number arrays and their normalisation.
#include "foundation/documents/ov3_array.h"

#include <bit>
#include <type_traits>

#include "foundation/documents/ov3_arena.h"
#include "foundation/documents/ov3_small_copy.h"
#include "foundation/documents/ov3_value_walk.h"
#include "kovo0/dbg.h"
#include "kovo0/memalloc.h"
#include "kovo0/splitstring.h"
#include "kovo0/stringparse.h"

namespace
{
// Payload of the element node for value i of a packed kind: floats widened, integers extended as the kind says.
uint64_t PackedElementPayload( const OV3PackedKind_t &kind, const char *pValues, int i )
{
	// The visitor is handed each value in its stored C++ type, so one lambda serves all packed
	// kinds. A float 1.5 becomes the bits of the double 1.5, an unsigned byte 200 stays 200, and
	// an int32 of -1 becomes 64 one bits.
	return OV3VisitPackedValue( kind, pValues, uint32_t( i ), []( auto value ) {
		if constexpr ( std::is_floating_point_v<decltype( value )> )
			return std::bit_cast<uint64_t>( double( value ) );
		else
			return uint64_t( int64_t( value ) );
	} );
}

// Where the values of a packed node are: its heap block, or its payload word.
const char *PackedValues( const OV3PackedKind_t &kind, const uint64_t &nPayload )
{
	// For an in-payload kind the result points into the very word passed by reference, so that
	// word must outlive the pointer and must not change while the values are read.
	return kind.m_bInPayload ? reinterpret_cast<const char *>( &nPayload ) : reinterpret_cast<const char *>( nPayload );
}

int32_t ClampCount( int32_t n ) { return n < 0 ? 0 : n; }
} // namespace

// ---- Element storage ----

void COV3Array::Init( int32_t nSlotIndex, uint32_t nCapacity )
{
	m_nSlotIndex = nSlotIndex;
	m_nCapacity = nCapacity;
	m_nCount = 0;
	// The inline capacity has one byte, so it saturates: a block made for 300 elements records
	// 255. FreeHeapElements later falls back to this number, which may understate the inline room
	// but never exceeds it.
	m_nInlineCapacity = uint8_t( nCapacity < 255 ? nCapacity : 255 );
	m_bMovedToHeap = 0;
}

COV3Array *COV3Array::Allocate( Orvane3 *pOwner, int32_t nCapacity )
{
	if ( nCapacity > 0 && uint32_t( nCapacity ) > MAX_ELEMENTS )
		Plat_FatalError( "%s: element count overflow (%u)\n", "EnsureElementCapacity", uint32_t( nCapacity ) );
	COV3Arena *pArena = pOwner && !pOwner->IsFreeStanding() ? pOwner->GetArena() : nullptr;
	COV3Array *pArray;
	if ( pArena )
	{
		COV3LinearBuffer &linear = pArena->LinearBuffer( OV3_CLUSTER_ARRAYS );
		if ( linear.Capacity() > 0 )
		{
			// The block has the 16-byte header, 8 bytes per element and 8 more: 10 elements take
			// 104 bytes. With capacity 0 the 32 bytes still leave room behind the header for the
			// heap pointer that the first growth stores there.
			const uint64_t nBytes = nCapacity < 1 ? 32 : 8 * uint64_t( nCapacity ) + 24;
			if ( nBytes <= linear.Remaining() )
			{
				pArray = static_cast<COV3Array *>( linear.Carve( uint32_t( nBytes ) ) );
				pArray->Init( -1, nCapacity < 1 ? 0 : uint32_t( nCapacity ) );
				return pArray;
			}
		}
		// Reached when the linear buffer is absent or too full. The slot records its full capacity
		// of 6 whatever the hint, so a hint of 3 can grow to 6 elements without moving. Larger
		// hints fall through to the heap block below.
		if ( nCapacity < int32_t( POOL_SLOT_CAPACITY ) + 1 )
		{
			int32_t nSlot = -1;
			pArray = static_cast<COV3Array *>( pArena->TakeStorageSlot( OV3_CLUSTER_ARRAYS, &nSlot ) );
			pArray->Init( nSlot, POOL_SLOT_CAPACITY );
			return pArray;
		}
	}
	else if ( nCapacity < 1 )
	{
		nCapacity = int32_t( POOL_SLOT_CAPACITY );
	}
	pArray = static_cast<COV3Array *>( MemAlloc_AllocFunc( HEADER_BYTES + sizeof( Orvane3 * ) * size_t( nCapacity ) ) );
	pArray->Init( -1, uint32_t( nCapacity ) );
	return pArray;
}

void COV3Array::EnsureElementCapacity( int32_t n )
{
	if ( n <= 0 || uint32_t( n ) <= m_nCapacity )
		return;
	if ( uint32_t( n ) > MAX_ELEMENTS )
		Plat_FatalError( "%s: element count overflow (%u)\n", "EnsureElementCapacity", uint32_t( n ) );
	// With capacity 6, a request for 7 gives 12 and one for 30 goes 12, 24, 48; capacity 0 starts
	// at 8. The clamp below can't leave too little room, because n has already been checked
	// against the same limit.
	uint64_t nNew = 2 * uint64_t( m_nCapacity > 4 ? m_nCapacity : 4 );
	while ( nNew < uint64_t( n ) )
		nNew *= 2;
	if ( nNew > MAX_ELEMENTS )
		nNew = MAX_ELEMENTS;
	const size_t nBytes = size_t( nNew ) * sizeof( Orvane3 * );
	Orvane3 **ppNew;
	if ( m_bMovedToHeap )
	{
		ppNew = static_cast<Orvane3 **>( MemAlloc_ReallocFunc( Elements(), nBytes ) );
	}
	else
	{
		ppNew = static_cast<Orvane3 **>( MemAlloc_AllocFunc( nBytes ) );
		// The pointers must be copied out before the heap address is stored, since that address
		// overwrites the first inline element.
		if ( m_nCount > 0 )
			memcpy( ppNew, Elements(), size_t( m_nCount ) * sizeof( Orvane3 * ) );
	}
	memcpy( InlineStorage(), &ppNew, sizeof( ppNew ) );
	m_bMovedToHeap = 1;
	m_nCapacity = uint32_t( nNew );
}

// Nothing is copied back inline: the first inline slot still holds the bytes of the freed address.
// A caller must therefore be finished with the elements, and must reset the count before the list
// is read again.
void COV3Array::FreeHeapElements()
{
	if ( m_bMovedToHeap )
	{
		MemAlloc_FreeFunc( Elements() );
		m_bMovedToHeap = 0;
		m_nCapacity = m_nInlineCapacity;
	}
}

void COV3Array::SetCount( Orvane3 *pOwner, int32_t nCount, uint8_t nElementType, uint8_t nElementSubtype )
{
	nCount = ClampCount( nCount );
	if ( nCount < m_nCount )
	{
		// Shrinking frees the dropped nodes but keeps the capacity, so growing again up to it
		// needs no new element list.
		Orvane3 **ppElements = Elements();
		for ( int32_t i = nCount; i < m_nCount; ++i )
			COV3Arena::FreeNode( pOwner, ppElements[ i ] );
		m_nCount = nCount;
		return;
	}
	EnsureElementCapacity( nCount );
	// Fetched only after the capacity is ensured, as growth may move the list to another block.
	Orvane3 **ppElements = Elements();
	for ( int32_t i = m_nCount; i < nCount; ++i )
		ppElements[ i ] = COV3Arena::AllocNode( pOwner, nElementType, nElementSubtype );
	m_nCount = nCount;
}

void COV3Array::InsertMultipleBefore( Orvane3 *pOwner, int32_t nBefore, int32_t nInsert )
{
	if ( nBefore < 0 || nBefore > m_nCount )
		Plat_FatalError( "%s: invalid insert point %u (current count %u)\n", "InsertMultipleBefore", uint32_t( nBefore ), uint32_t( m_nCount ) );
	if ( nInsert <= 0 )
		return;
	// The sum is formed in 64 bits so that it can't wrap before the test; past this point the
	// 32-bit additions below stay in range.
	if ( uint64_t( m_nCount ) + uint64_t( nInsert ) > MAX_ELEMENTS )
		Plat_FatalError( "%s: max element overflow, cur count %u + %u\n", "InsertMultipleBefore", uint32_t( m_nCount ), uint32_t( nInsert ) );
	EnsureElementCapacity( m_nCount + nInsert );
	Orvane3 **ppElements = Elements();
	// Source and target may overlap, hence memmove. With 5 elements, inserting 2 before position 2
	// moves pointers 2 to 4 up to 4 to 6, and new null nodes fill positions 2 and 3. Inserting at
	// the end moves nothing.
	memmove( ppElements + nBefore + nInsert, ppElements + nBefore, size_t( m_nCount - nBefore ) * sizeof( Orvane3 * ) );
	for ( int32_t i = 0; i < nInsert; ++i )
		ppElements[ nBefore + i ] = COV3Arena::AllocNode( pOwner, OV3_TYPE_NULL, OV3_SUBTYPE_NULL );
	m_nCount += nInsert;
}

// ---- Array operations of nodes ----

int Orvane3::GetArrayCount() const
{
	// Counting works on either array form and leaves a packed array packed; a node that is no
	// array counts as 0.
	if ( const COV3Array *pArray = GetArrayStorage() )
		return pArray->m_nCount;
	if ( IsPackedArray() )
		return int( GetPackedCount() );
	return 0;
}

OV3ArrayElements_t Orvane3::GetArrayElements()
{
	// Asking for the elements turns a packed array into a generic one for good. The returned list
	// is the storage's own, so it goes stale once a later insertion or resize makes the list grow.
	NormalizeArray();
	COV3Array *pArray = GetArrayStorage();
	if ( !pArray )
		return { nullptr, 0 };
	return { pArray->Elements(), pArray->m_nCount };
}

Orvane3 *Orvane3::GetArrayElement( int i )
{
	if ( !IsArray() )
		return nullptr;
	NormalizeArray();
	COV3Array *pArray = GetArrayStorage();
	if ( !pArray || i < 0 || i >= pArray->m_nCount )
		return nullptr;
	return pArray->Elements()[ i ];
}

// Rebuilds a packed array as a generic one in place, one element node per value, keeping values
// and order. Nodes without a packed kind are left as they are, so element operations can call it
// unconditionally.
void Orvane3::NormalizeArray()
{
	const OV3PackedKind_t *pKind = OV3GetPackedKind( GetType() );
	if ( !pKind )
		return;
	const int n = int( GetPackedCount() );
	// The old word is kept in a local because the node's payload is about to be cleared and reused
	// for the array storage. For in-payload kinds pValues points at this local, and for the others
	// it is the address of the old block.
	const uint64_t nOldPayload = m_nPayload;
	const bool bOwned = OwnsStorage() && !pKind->m_bInPayload;
	const char *pValues = PackedValues( *pKind, nOldPayload );

	SetTypeBits( OV3_TYPE_ARRAY );
	SetPackedCount( 0 );
	m_nPayload = 0;
	InitStorageForType( n );
	COV3Array *pArray = GetArrayStorage();
	pArray->SetCount( this, n, pKind->m_nElementType, pKind->m_nElementSubtype );
	// A heap kind with no values has a null block, and then there is nothing to copy.
	if ( pValues )
	{
		Orvane3 **ppElements = pArray->Elements();
		for ( int i = 0; i < n; ++i )
			ppElements[ i ]->m_nPayload = PackedElementPayload( *pKind, pValues, i );
	}
	// The old block may go only now that its values are in the element nodes. A block the node
	// doesn't own is left to its owner.
	if ( bOwned && nOldPayload )
		MemAlloc_FreeFunc( reinterpret_cast<void *>( nOldPayload ) );
}

// Gives direct access without normalising. For in-payload kinds the pointer refers to the node's
// own payload word, so it is good only while the node stays in place and unchanged. Empty packed
// arrays and all other nodes give null, with size and subtype 0.
const void *Orvane3::GetPackedArrayData( uint32_t *pnElementSize, uint8_t *pnElementSubtype ) const
{
	const OV3PackedKind_t *pKind = OV3GetPackedKind( GetType() );
	const void *pData = nullptr;
	if ( pKind && GetPackedCount() > 0 )
		pData = PackedValues( *pKind, m_nPayload );
	if ( pnElementSize )
		*pnElementSize = pData ? pKind->m_nElementBytes : 0;
	if ( pnElementSubtype )
		*pnElementSubtype = pData ? pKind->m_nElementSubtype : 0;
	return pData;
}

void Orvane3::SetArrayCount( int32_t nCount )
{
	nCount = ClampCount( nCount );
	// Existing elements survive a resize: a packed array of 3 numbers set to 5 keeps its numbers
	// and gains 2 null elements. A node that is no array loses its former value instead.
	if ( IsPackedArray() )
		NormalizeArray();
	else if ( !IsGenericArray() )
		SetTypeWithCapacity( OV3_TYPE_ARRAY, OV3_SUBTYPE_ARRAY, nCount );
	GetArrayStorage()->SetCount( this, nCount, OV3_TYPE_NULL, OV3_SUBTYPE_NULL );
}

Orvane3 *Orvane3::ArrayAddToTail()
{
	if ( !IsArray() )
		SetTypeAndSubtype( OV3_TYPE_ARRAY, OV3_SUBTYPE_ARRAY );
	NormalizeArray();
	COV3Array *pArray = GetArrayStorage();
	if ( uint32_t( pArray->m_nCount ) < pArray->m_nCapacity )
	{
		// Room left: the append is one new node (what InsertMultipleBefore does at the end, without its moves).
		Orvane3 *pElement = COV3Arena::AllocNode( this, OV3_TYPE_NULL, OV3_SUBTYPE_NULL );
		pArray->Elements()[ pArray->m_nCount++ ] = pElement;
		return pElement;
	}
	// The storage is full here, so the insertion grows it and the list must be fetched again
	// afterwards. Element nodes themselves don't move, only the pointers to them, so element
	// pointers handed out earlier stay valid.
	pArray->InsertMultipleBefore( this, pArray->m_nCount, 1 );
	return pArray->Elements()[ pArray->m_nCount - 1 ];
}

bool Orvane3::SetPackedArray( uint8_t nType, int32_t nCount, const void *pValues, uint8_t nArraySubtype )
{
	const OV3PackedKind_t *pKind = OV3GetPackedKind( nType );
	nCount = ClampCount( nCount );
	// Refusal comes before any change to the node, which lets the typed setters fall back to
	// SetGenericNumbers when the count exceeds the limit of the kind.
	if ( !pKind || uint32_t( nCount ) > pKind->m_nCountLimit )
		return false;
	const size_t nBytes = size_t( nCount ) * pKind->m_nElementBytes;
	// The new values are taken before the old ones go: they may be the node's own.
	uint64_t nPayload = 0;
	bool bOwns = false;
	if ( nBytes > 0 && pValues )
	{
		if ( pKind->m_bInPayload )
		{
			OV3CopyWord( &nPayload, pValues, nBytes );
		}
		else
		{
			void *pBlock = MemAlloc_AllocFunc( nBytes );
			OV3CopySmall( pBlock, pValues, nBytes );
			nPayload = reinterpret_cast<uintptr_t>( pBlock );
			bOwns = true;
		}
	}
	else if ( nBytes > 0 && !pKind->m_bInPayload )
	{
		// No values given: the kind still needs its block (zeros).
		void *pBlock = MemAlloc_AllocFunc( nBytes );
		memset( pBlock, 0, nBytes );
		nPayload = reinterpret_cast<uintptr_t>( pBlock );
		bOwns = true;
	}
	// The type change comes first because it drops the old value; payload, ownership and count
	// then describe the new one. An in-payload kind given no values keeps payload 0 and so reads
	// as zeros.
	SetTypeWithCapacity( nType, nArraySubtype, 0 );
	m_nPayload = nPayload;
	SetOwnsStorage( bOwns );
	SetPackedCount( uint32_t( nCount ) );
	return true;
}

template <typename TValue>
void Orvane3::SetGenericNumbers( int32_t nCount, const TValue *pValues, uint8_t nArraySubtype, uint8_t nElementType, uint8_t nElementSubtype )
{
	SetTypeWithCapacity( OV3_TYPE_ARRAY, nArraySubtype, nCount );
	COV3Array *pArray = GetArrayStorage();
	pArray->SetCount( this, nCount, nElementType, nElementSubtype );
	Orvane3 **ppElements = pArray->Elements();
	for ( int32_t i = 0; i < nCount; ++i )
	{
		Orvane3 *pElement = ppElements[ i ];
		// SetCount gives the type only to nodes it creates, so setting it here covers any element
		// that was already in the list. The payload is written after it, in the same 64-bit form
		// that NormalizeArray produces.
		pElement->SetTypeAndSubtype( nElementType, nElementSubtype );
		// No values given reads as zeros, as it does for the packed forms.
		const TValue value = pValues ? pValues[ i ] : TValue( 0 );
		if constexpr ( std::is_floating_point_v<TValue> )
			pElement->m_nPayload = std::bit_cast<uint64_t>( double( value ) );
		else if constexpr ( std::is_signed_v<TValue> )
			pElement->m_nPayload = uint64_t( int64_t( value ) );
		else
			pElement->m_nPayload = uint64_t( value );
	}
}

void Orvane3::SetInt32Array( int32_t nCount, const int32_t *pValues, uint8_t nArraySubtype )
{
	// Clamped here as well as in SetPackedArray, which only changes its own copy; the generic
	// fallback needs the clamped count too.
	nCount = ClampCount( nCount );
	if ( !SetPackedArray( OV3_TYPE_ARRAY_INT32, nCount, pValues, nArraySubtype ) )
		SetGenericNumbers( nCount, pValues, nArraySubtype, OV3_TYPE_INT, OV3_SUBTYPE_INT32 );
}

void Orvane3::SetFloat32Array( int32_t nCount, const float *pValues, uint8_t nArraySubtype )
{
	nCount = ClampCount( nCount );
	if ( !SetPackedArray( OV3_TYPE_ARRAY_FLOAT32, nCount, pValues, nArraySubtype ) )
		SetGenericNumbers( nCount, pValues, nArraySubtype, OV3_TYPE_DOUBLE, OV3_SUBTYPE_FLOAT32 );
}

void Orvane3::SetUInt8Array( int32_t nCount, const uint8_t *pValues, uint8_t nArraySubtype )
{
	nCount = ClampCount( nCount );
	if ( !SetPackedArray( OV3_TYPE_ARRAY_UINT8_INLINE, nCount, pValues, nArraySubtype ) )
		SetGenericNumbers( nCount, pValues, nArraySubtype, OV3_TYPE_UINT, OV3_SUBTYPE_UINT8 );
}

void Orvane3::SetShortFloat32Array( int32_t nCount, const float *pValues, uint8_t nArraySubtype )
{
	SetFloat32Array( nCount, pValues, nArraySubtype );
}

bool Orvane3::GetInt32Array( int32_t nCount, int32_t *pOut )
{
	nCount = ClampCount( nCount );
	// Clearing the output first means that a short source leaves zeros in the rest, and a failed
	// call leaves zeros throughout.
	if ( nCount > 0 )
		memset( pOut, 0, size_t( nCount ) * sizeof( int32_t ) );
	const uint8_t nType = GetType();
	if ( GetBasicType() == OV3_BASIC_NULL )
		return false;
	if ( GetBasicType() == OV3_BASIC_STRING )
	{
		CSplitString parts( GetString(), " " );
		const int n = parts.Count();
		for ( int i = 0; i < n && i < nCount; ++i )
			pOut[ i ] = V_StringToInt32( parts[ i ], 0, nullptr, nullptr, 2, nullptr );
		// True only for an exact match of the counts: "1 2 3" read with nCount 2 stores 1 and 2
		// but returns false.
		return n == nCount;
	}
	const OV3PackedKind_t *pKind = OV3GetPackedKind( nType );
	// Float kinds are kept out because their payload form is the bits of a double, whose low 32
	// bits are not the number. They take the element route below, where GetInt converts each
	// value.
	if ( pKind && !pKind->m_bFloat )
	{
		const int n = int( GetPackedCount() );
		const char *pValues = PackedValues( *pKind, m_nPayload );
		if ( pValues )
		{
			for ( int i = 0; i < n && i < nCount; ++i )
				pOut[ i ] = int32_t( uint32_t( PackedElementPayload( *pKind, pValues, i ) ) );
		}
		return n == nCount;
	}
	// This route changes the node: a packed float array is generic afterwards, which is why the
	// method isn't const. A node that is no array has no storage and returns false.
	NormalizeArray();
	COV3Array *pArray = GetArrayStorage();
	if ( !pArray )
		return false;
	const int n = pArray->m_nCount;
	Orvane3 **ppElements = pArray->Elements();
	for ( int i = 0; i < n && i < nCount; ++i )
		pOut[ i ] = ppElements[ i ]->GetInt();
	return n == nCount;
}
