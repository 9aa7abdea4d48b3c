/*
 * Exercises array values whose elements live in a reference-counted block: growth, copy-on-write,
 * removal, release, equality and text form. A holder owns one slot with a pointer to such a block,
 * or null. ZeltoTypedArray_MakeUnique gives the value a block of its own, and must come before a
 * write; ZeltoTypedArray_Resize then sets the count, and ZeltoCopyTypedValue shares a block by
 * adding a reference. Tests that compare LiveBlocks before and after keep their holders in an
 * inner scope, because the holders let go of their blocks when it ends.
 */
#include <cstdio>
#include <cstring>
#include <vector>

#include "value_samples.h"
#include "zelto_system/diagnostics/zelto_log_channel.h"

using namespace values_test;

namespace
{

// One array value in its own storage, released at the end.
class ArrayValueHolder
{
public:
	// The default array value has no block at all; the first ZeltoTypedArray_MakeUnique creates
	// one.
	explicit ArrayValueHolder( const CZeltoValueFullType &type ) : m_Type( type ) { ZeltoInitDefaultValue( ZVAL_ARRAY, m_Slot.Get() ); }
	// Needs the full type, not just ZVAL_ARRAY, because the element type decides what has to be
	// destroyed inside the block. A null slot is fine here.
	~ArrayValueHolder() { ZeltoDestroyTypedValue( m_Type, m_Slot.Get() ); }
	// A copied holder would own the same reference a second time and release it twice.
	ArrayValueHolder( const ArrayValueHolder & ) = delete;
	ArrayValueHolder &operator=( const ArrayValueHolder & ) = delete;

	void *Get() { return m_Slot.Get(); }
	// A reference to the pointer in the slot, because unsharing, removing and releasing replace
	// that pointer. A block pointer saved earlier may therefore no longer be this value's block.
	ZeltoTypedArrayHeader_t *&Block() { return ArrayValue( m_Slot.Get() ); }
	const CZeltoValueFullType &Type() const { return m_Type; }

private:
	CZeltoValueFullType m_Type;
	Slot m_Slot;
};

TEST( TypedArray, GrowthTable )
{
	struct Case
	{
		// The first resize also sets the starting capacity by the same rules: a start count of 3
		// already gives 4, which is why going on to 4 needs no new storage.
		int m_nStartCount; // from an empty block resized to this count
		int m_nNewCount;
		int m_nCapacity; // capacity afterwards
	};
	const Case cases[] = {
		{ 0, 1, 4 },    // from empty: at least 4
		{ 0, 9, 9 },    // from empty: the count when larger
		{ 4, 5, 8 },    // doubling
		{ 4, 20, 20 },  // the count when larger than double
		{ 4, 2, 4 },    // shrinking keeps the capacity
		{ 4, 0, 4 },
		{ 3, 4, 4 },    // within the capacity
	};
	const CZeltoValueFullType type = ArrayOf( ZVAL_INT );
	for ( const Case &c : cases )
	{
		ArrayValueHolder array( type );
		ZeltoTypedArrayHeader_t *pBlock = ZeltoTypedArray_MakeUnique( &array.Block(), type );
		ZeltoTypedArray_Resize( pBlock, type, c.m_nStartCount );
		// The block pointer stays good across a resize; only m_pElements may move. For 4 to 5 the
		// capacity 4 doubles to 8, which is enough. For 4 to 20 the doubled 8 is too small, so the
		// count 20 itself is taken.
		ZeltoTypedArray_Resize( pBlock, type, c.m_nNewCount );
		EXPECT_EQ( pBlock->m_nCount, c.m_nNewCount ) << c.m_nStartCount << " -> " << c.m_nNewCount;
		EXPECT_EQ( pBlock->m_nCapacity, c.m_nCapacity ) << c.m_nStartCount << " -> " << c.m_nNewCount;
		for ( int i = 0; i < pBlock->m_nCount; ++i )
			EXPECT_EQ( static_cast<int32_t *>( pBlock->m_pElements )[ i ], 0 );
	}
}

// Callers reject negative counts; one that slips through empties the array instead of reaching past it.
// An array built one element at a time, as appends build it: each new element holds its type's default, the ones
// before it keep what was written into them, and the storage moves only when the capacity doubles (4, 8, ... 1024:
// eight moves for a thousand elements).
TEST( TypedArray, BuiltOneElementAtATimeTheStorageMovesOnlyAsTheCapacityDoubles )
{
	constexpr int kCount = 1000;
	for ( ZeltoValueType_t nType : { ZVAL_BOOL, ZVAL_INT, ZVAL_TYPESAFE_INT64, ZVAL_VEC3, ZVAL_EHANDLE, ZVAL_STRING } )
	{
		SCOPED_TRACE( int( nType ) );
		const CZeltoValueFullType type = ArrayOf( nType );
		const size_t nSize = size_t( ZeltoGetValueTypeSizeAndAlignment( nType ).m_nSize );
		// A default value of the type, as the byte pattern that every new element must match.
		Slot defaults;
		ZeltoInitDefaultValue( nType, defaults.Get() );
		// Plain values may be overwritten with arbitrary bytes. Doing so to a string would wreck
		// the state its destruction relies on, so the other kinds are only compared with their
		// default.
		const bool bPlain = ZeltoGetValueStorageInfo( nType ).m_nKind == ZVAL_STORAGE_PLAIN;

		ArrayValueHolder array( type );
		ZeltoTypedArrayHeader_t *pBlock = ZeltoTypedArray_MakeUnique( &array.Block(), type );
		int nMoves = 0;
		void *pStorage = nullptr;
		for ( int i = 0; i < kCount; ++i )
		{
			ZeltoTypedArray_Resize( pBlock, type, i + 1 );
			ASSERT_EQ( pBlock->m_nCount, i + 1 );
			// The first allocation is not a move, since there is no earlier storage to compare
			// with. After it the storage moves when the count reaches 5, 9, 17, 33, 65, 129, 257
			// and 513.
			nMoves += pStorage && pBlock->m_pElements != pStorage ? 1 : 0;
			pStorage = pBlock->m_pElements;
			char *pElement = static_cast<char *>( ZeltoTypedArray_GetElement( pBlock, type, i ) );
			// Checked before the fill below, so leftover bytes in the spare capacity would be
			// caught.
			ASSERT_EQ( memcmp( pElement, defaults.Get(), nSize ), 0 ) << "element " << i;
			if ( bPlain )
				memset( pElement, 0x5a, nSize );
		}
		EXPECT_EQ( nMoves, 8 );
		EXPECT_EQ( pBlock->m_nCapacity, 1024 );
		for ( int i = 0; bPlain && i < kCount; ++i )
		{
			// Read back only after the last move, so the early elements have been carried through
			// all eight moves.
			const char *pElement = static_cast<const char *>( ZeltoTypedArray_GetElement( pBlock, type, i ) );
			for ( size_t b = 0; b < nSize; ++b )
				ASSERT_EQ( pElement[ b ], 0x5a ) << "element " << i;
		}
		ZeltoDestroyTypedValue( CZeltoValueFullType( nType ), defaults.Get() );
	}
}

TEST( TypedArray, NegativeCountEmptiesTheArray )
{
	const CZeltoValueFullType type = ArrayOf( ZVAL_STRING );
	ArrayValueHolder array( type );
	SampleWorld world;
	world.Write( type, array.Get() );
	testkit::LogCapture log;
	// The array holds sample texts at this point, so the count really has to drop. It does so with
	// or without the assertion, which exists only in builds with ZELTO_DEBUG_ASSERTS.
	ZeltoTypedArray_Resize( array.Block(), type, -3 );
	EXPECT_EQ( array.Block()->m_nCount, 0 );
#if defined( ZELTO_DEBUG_ASSERTS )
	EXPECT_EQ( log.AssertionCount(), 1 );
#endif
}

TEST( TypedArray, GrowingReseatsElementsAndShrinkingDestroysThem )
{
	const CZeltoValueFullType type = ArrayOf( ZVAL_STRING );
	int64_t nBefore = LiveBlocks();
	// Gathered in flags that outlive the inner scope; the holder has to be gone before the live
	// blocks are compared.
	bool bKept = true, bDefaults = true;
	{
		ArrayValueHolder array( type );
		ZeltoTypedArrayHeader_t *pBlock = ZeltoTypedArray_MakeUnique( &array.Block(), type );
		ZeltoTypedArray_Resize( pBlock, type, 3 );
		char text[ 16 ];
		for ( int i = 0; i < 3; ++i )
		{
			snprintf( text, sizeof( text ), "text %d", i );
			static_cast<CUtlString *>( ZeltoTypedArray_GetElement( pBlock, type, i ) )->Set( text );
		}
		// Three elements sit in a capacity of 4. Doubling gives 8, still less than 9, so the
		// capacity becomes 9 and the elements move.
		ZeltoTypedArray_Resize( pBlock, type, 9 ); // new storage: every text copied over
		for ( int i = 0; i < 9; ++i )
		{
			snprintf( text, sizeof( text ), "text %d", i );
			const char *pGot = static_cast<CUtlString *>( ZeltoTypedArray_GetElement( pBlock, type, i ) )->Get();
			if ( i < 3 )
				bKept = bKept && strcmp( pGot, text ) == 0;
			else
				bDefaults = bDefaults && *pGot == 0;
		}
		// Elements 1 to 8 are destroyed but the storage stays. Growing back to 2 reuses the place
		// of "text 1", which must come back as an empty string and not as the old text.
		ZeltoTypedArray_Resize( pBlock, type, 1 ); // the tail's texts go
		ZeltoTypedArray_Resize( pBlock, type, 2 );
		bDefaults = bDefaults && static_cast<CUtlString *>( ZeltoTypedArray_GetElement( pBlock, type, 1 ) )->IsEmpty();
	}
	EXPECT_TRUE( bKept );
	EXPECT_TRUE( bDefaults );
	// Equal only if both the old storage and the texts of the dropped elements were released.
	EXPECT_EQ( LiveBlocks(), nBefore );
}

TEST( TypedArray, CopyOnWrite )
{
	const CZeltoValueFullType type = ArrayOf( ZVAL_INT );
	ArrayValueHolder a( type ), b( type );

	// A value without block gets a fresh empty one.
	ZeltoTypedArrayHeader_t *pFresh = ZeltoTypedArray_MakeUnique( &a.Block(), type );
	ASSERT_NE( pFresh, nullptr );
	EXPECT_EQ( pFresh->m_nRefCount, 1u );
	EXPECT_EQ( pFresh->m_nChangeCounter, 0 );
	EXPECT_EQ( pFresh->m_nCount, 0 );
	// The fresh block has no element storage; that is first allocated when the count grows.
	EXPECT_EQ( pFresh->m_pElements, nullptr );

	FillInts( a.Get(), type, { 1, 2, 3 } );
	EXPECT_EQ( a.Block(), pFresh ); // a block nobody shares is written in place

	// Copying an array value copies no elements: both values point to one block, whose count goes
	// from 1 to 2.
	ZeltoCopyTypedValue( type, a.Get(), b.Get() );
	EXPECT_EQ( b.Block(), pFresh );
	EXPECT_EQ( pFresh->m_nRefCount, 2u );

	// The writer gets a private copy; the other value keeps the old block, now alone.
	ZeltoTypedArrayHeader_t *pPrivate = ZeltoTypedArray_MakeUnique( &b.Block(), type );
	EXPECT_NE( pPrivate, pFresh );
	EXPECT_EQ( b.Block(), pPrivate );
	EXPECT_EQ( pPrivate->m_nRefCount, 1u );
	// The private copy takes the old block's counter plus one, so 0 becomes 1. Filling the
	// unshared block in place above left its counter at 0.
	EXPECT_EQ( pPrivate->m_nChangeCounter, 1 );
	EXPECT_EQ( pFresh->m_nRefCount, 1u );
	// Writing straight into the elements is allowed only after unsharing; through a shared block
	// the change would show in the other value as well.
	static_cast<int32_t *>( pPrivate->m_pElements )[ 0 ] = 100;
	EXPECT_EQ( IntsOf( a.Block() ), "1,2,3" );
	EXPECT_EQ( IntsOf( b.Block() ), "100,2,3" );

	// Unsharing a copy of the copy counts on.
	ArrayValueHolder c( type );
	ZeltoCopyTypedValue( type, b.Get(), c.Get() );
	// The block of b has counter 1, so the copy made from it for c gets 2.
	EXPECT_EQ( ZeltoTypedArray_MakeUnique( &c.Block(), type )->m_nChangeCounter, 2 );
}

TEST( TypedArray, CopyOnWriteOfOwningElements )
{
	const CZeltoValueFullType type = ArrayOf( ZVAL_STRING );
	int64_t nBefore = LiveBlocks();
	bool bSeparate = false;
	{
		ArrayValueHolder a( type ), b( type );
		ZeltoTypedArrayHeader_t *pBlock = ZeltoTypedArray_MakeUnique( &a.Block(), type );
		ZeltoTypedArray_Resize( pBlock, type, 2 );
		static_cast<CUtlString *>( ZeltoTypedArray_GetElement( pBlock, type, 1 ) )->Set( "shared" );
		ZeltoCopyTypedValue( type, a.Get(), b.Get() );
		// Unsharing has to copy each string, not just its bytes. Otherwise both blocks would refer
		// to the same text: the write below could reach the first one, and both would release it
		// in the end.
		ZeltoTypedArrayHeader_t *pCopy = ZeltoTypedArray_MakeUnique( &b.Block(), type );
		static_cast<CUtlString *>( ZeltoTypedArray_GetElement( pCopy, type, 1 ) )->Set( "changed" );
		// pBlock is still valid because a kept its reference when b was given its own block.
		bSeparate = strcmp( static_cast<CUtlString *>( ZeltoTypedArray_GetElement( pBlock, type, 1 ) )->Get(), "shared" ) == 0;
	}
	EXPECT_TRUE( bSeparate );
	EXPECT_EQ( LiveBlocks(), nBefore );
}

TEST( TypedArray, RemoveAt )
{
	struct Case
	{
		int m_nIndex;
		const char *m_pAfter;
		const char *m_pError; // null when the index is good
	};
	const Case cases[] = {
		{ 0, "20,30", nullptr },
		{ 1, "10,30", nullptr },
		{ 2, "10,20", nullptr },
		{ -1, "10,20,30", "Bad array index -1 (array has 3 elements)" },
		{ 3, "10,20,30", "Bad array index 3 (array has 3 elements)" },
		{ INT32_MIN, "10,20,30", "Bad array index -2147483648 (array has 3 elements)" },
	};
	const CZeltoValueFullType type = ArrayOf( ZVAL_INT );
	for ( const Case &c : cases )
	{
		// Made anew for each case, so the records checked below belong to this removal alone.
		testkit::LogCapture log;
		ArrayValueHolder array( type ), result( type );
		FillInts( array.Get(), type, { 10, 20, 30 } );
		ZeltoTypedArray_RemoveAt( &result.Block(), &array.Block(), type, c.m_nIndex );
		EXPECT_EQ( IntsOf( array.Block() ), c.m_pAfter ) << c.m_nIndex;
		// Holds for a bad index too: the result still receives the array, with its elements
		// unchanged.
		EXPECT_EQ( result.Block(), array.Block() );
		// One reference for the array and one for the result.
		EXPECT_EQ( array.Block()->m_nRefCount, 2u ); // the result is a new reference
		std::vector<testkit::CapturedRecord> records = log.OnChannel( "Zelto" );
		if ( !c.m_pError )
		{
			EXPECT_TRUE( log.Records().empty() ) << log.AllText();
			continue;
		}
		// An error arrives as two records, the message and then its line break, both with error
		// severity.
		ASSERT_EQ( records.size(), 2u ) << log.AllText();
		EXPECT_EQ( records[ 0 ].m_Text, c.m_pError );
		EXPECT_EQ( records[ 0 ].m_nSeverity, LS_ERROR );
		EXPECT_EQ( records[ 1 ].m_Text, "\n" );
		EXPECT_EQ( records[ 1 ].m_nSeverity, LS_ERROR );
	}
}

TEST( TypedArray, RemoveAtUnsharesAndMissingArraysReportZeroElements )
{
	const CZeltoValueFullType type = ArrayOf( ZVAL_STRING );
	int64_t nBefore = LiveBlocks();
	std::string after, other;
	{
		ArrayValueHolder array( type ), sharer( type ), result( type );
		ZeltoTypedArrayHeader_t *pBlock = ZeltoTypedArray_MakeUnique( &array.Block(), type );
		ZeltoTypedArray_Resize( pBlock, type, 3 );
		const char *texts[] = { "a", "b", "c" };
		for ( int i = 0; i < 3; ++i )
			static_cast<CUtlString *>( ZeltoTypedArray_GetElement( pBlock, type, i ) )->Set( texts[ i ] );
		// Now two values share the block, so the removal below must not touch it.
		ZeltoCopyTypedValue( type, array.Get(), sharer.Get() );

		// The array moves to a new block holding "b" and "c", referenced by the array and the
		// result. The sharer is left as the sole owner of the old block with all three texts.
		ZeltoTypedArray_RemoveAt( &result.Block(), &array.Block(), type, 0 );
		for ( int i = 0; i < array.Block()->m_nCount; ++i )
			after += static_cast<CUtlString *>( ZeltoTypedArray_GetElement( array.Block(), type, i ) )->Get();
		for ( int i = 0; i < sharer.Block()->m_nCount; ++i )
			other += static_cast<CUtlString *>( ZeltoTypedArray_GetElement( sharer.Block(), type, i ) )->Get();
		EXPECT_NE( array.Block(), sharer.Block() );
		EXPECT_EQ( sharer.Block()->m_nRefCount, 1u );

		// The result written over the value itself: the value is shared with the first result, so it is
		// unshared once more, and holds one reference to its new block.
		ZeltoTypedArrayHeader_t *pFirstResult = result.Block();
		// Target and source are the same slot. The block with "b" and "c" is still shared with the
		// first result, so the value gets another copy and loses "b" from that, while the first
		// result keeps its two elements.
		ZeltoTypedArray_RemoveAt( &array.Block(), &array.Block(), type, 0 );
		EXPECT_NE( array.Block(), pFirstResult );
		EXPECT_EQ( array.Block()->m_nRefCount, 1u );
		EXPECT_EQ( array.Block()->m_nCount, 1 );
		EXPECT_EQ( pFirstResult->m_nRefCount, 1u );
		EXPECT_EQ( pFirstResult->m_nCount, 2 );
		// And once more, now that the value alone holds its block: still one reference.
		ZeltoTypedArray_RemoveAt( &array.Block(), &array.Block(), type, 0 );
		EXPECT_EQ( array.Block()->m_nRefCount, 1u );
		EXPECT_EQ( array.Block()->m_nCount, 0 );
	}
	EXPECT_EQ( after, "bc" );
	EXPECT_EQ( other, "abc" );
	EXPECT_EQ( LiveBlocks(), nBefore );

	testkit::LogCapture log;
	ArrayValueHolder missing( type ), result( type );
	// The array is unshared even though the index turns out to be bad, which is how the null value
	// comes to have an empty block. The count in the message is then 0.
	ZeltoTypedArray_RemoveAt( &result.Block(), &missing.Block(), type, 0 );
	EXPECT_EQ( log.ChannelText( "Zelto" ), "Bad array index 0 (array has 0 elements)\n" );
	ASSERT_NE( missing.Block(), nullptr ); // the missing array became a private empty one
	EXPECT_EQ( result.Block(), missing.Block() );
}

TEST( TypedArray, ReportsNothingWhileTheChannelIsQuiet )
{
	const CZeltoValueFullType type = ArrayOf( ZVAL_INT );
	// Errors lie below this threshold, so the bad index below, which would otherwise be reported,
	// leaves no record.
	testkit::ChannelSeverity quiet( ZeltoLogChannel(), LS_FATAL );
	testkit::LogCapture log;
	ArrayValueHolder array( type ), result( type );
	ZeltoTypedArray_RemoveAt( &result.Block(), &array.Block(), type, 5 );
	EXPECT_TRUE( log.Records().empty() ) << log.AllText();
}

// More sharers than a 16-bit count holds: the block must stay alive until the very last one lets go.
TEST( TypedArray, ReferenceCountPast65535 )
{
	const CZeltoValueFullType type = ArrayOf( ZVAL_INT );
	ArrayValueHolder array( type );
	FillInts( array.Get(), type, { 5, 6 } );
	ZeltoTypedArrayHeader_t *pBlock = array.Block();

	const int nSharers = 70000;
	// Each entry is a bare block pointer standing in for a whole array value, and null is a valid
	// empty target to copy into.
	std::vector<ZeltoTypedArrayHeader_t *> sharers( nSharers, nullptr );
	for ( ZeltoTypedArrayHeader_t *&sharer : sharers )
		ZeltoCopyTypedValue( type, array.Get(), &sharer );
	// The sharers plus the array itself make 70001 references.
	EXPECT_EQ( pBlock->m_nRefCount, uint32_t( nSharers + 1 ) );

	// Leaves 70001 - 65536 = 4465 references. A 16-bit count would have wrapped to 4465 while
	// sharing, reached zero after that many releases and freed the block under the remaining
	// owners.
	for ( int i = 0; i < 65536; ++i )
		ZeltoDestroyTypedValue( type, &sharers[ i ] );
	EXPECT_EQ( pBlock->m_nRefCount, uint32_t( nSharers + 1 - 65536 ) );
	EXPECT_EQ( IntsOf( array.Block() ), "5,6" );
	// A write still copies, because the block is still shared.
	EXPECT_NE( ZeltoTypedArray_MakeUnique( &sharers.back(), type ), pBlock );

	// Releases 4464 sharers: 4463 of them hold the shared block and the last one its private copy.
	// That leaves 4464 - 4463 = 1 reference, the array's own.
	for ( int i = 65536; i < nSharers; ++i )
		ZeltoDestroyTypedValue( type, &sharers[ i ] );
	EXPECT_EQ( pBlock->m_nRefCount, 1u );
}

TEST( TypedArray, ReleaseAndFree )
{
	const CZeltoValueFullType type = ArrayOf( ZVAL_STRING );
	SampleWorld world;
	// Taken after the sample world is set up; the world outlives the check, so what it already
	// owns counts on both sides.
	int64_t nBefore = LiveBlocks();
	{
		ArrayValueHolder a( type ), b( type );
		world.Write( type, a.Get() );
		ZeltoCopyTypedValue( type, a.Get(), b.Get() );
		ZeltoTypedArrayHeader_t *pBlock = a.Block();

		ZeltoTypedArray_Release( &a.Block(), type ); // not the last reference: only the value lets go
		EXPECT_EQ( a.Block(), nullptr );
		EXPECT_EQ( pBlock->m_nRefCount, 1u );
		EXPECT_EQ( pBlock->m_nCount, 3 );
		ZeltoTypedArray_Release( &a.Block(), type ); // a null value releases nothing

		// Destroys the elements and their storage but leaves the header, which b still points to
		// and which can therefore be read below.
		ZeltoTypedArray_Free( pBlock, type );
		EXPECT_EQ( pBlock->m_nCount, 0 );
		EXPECT_EQ( pBlock->m_nCapacity, 0 );
		EXPECT_EQ( pBlock->m_pElements, nullptr );
		// Lets go of the header alone, so the elements have to be freed before it. The slot
		// becomes null, and the holder's destructor then has nothing left to release.
		ZeltoTypedArray_ReleaseHeader( &b.Block() );
		EXPECT_EQ( b.Block(), nullptr );
	}
	EXPECT_EQ( LiveBlocks(), nBefore );
}

TEST( TypedArray, EmptyArraysAreEqual )
{
	const CZeltoValueFullType type = ArrayOf( ZVAL_INT );
	ArrayValueHolder none1( type ), none2( type ), empty1( type ), empty2( type ), ints( type ), same( type ), other( type );
	// Gives the value a block with no elements, which must count as equal to having no block.
	ZeltoTypedArray_MakeUnique( &empty1.Block(), type );
	ZeltoTypedArray_MakeUnique( &empty2.Block(), type );
	FillInts( ints.Get(), type, { 1, 2 } );
	FillInts( same.Get(), type, { 1, 2 } );
	FillInts( other.Get(), type, { 1, 3 } );

	struct Case
	{
		ArrayValueHolder *m_pA;
		ArrayValueHolder *m_pB;
		bool m_bEqual;
		const char *m_pWhat;
	};
	const Case cases[] = {
		{ &none1, &none1, true, "no block, itself" },
		{ &none1, &none2, true, "two arrays without block" },
		{ &none1, &empty1, true, "no block and an empty block" },
		{ &empty1, &empty2, true, "two empty blocks" },
		{ &none1, &ints, false, "no block and two elements" },
		{ &ints, &same, true, "equal elements" },
		{ &ints, &other, false, "one element differs" },
	};
	for ( const Case &c : cases )
	{
		EXPECT_EQ( ZeltoTypedArraysEqual( type, c.m_pA->Get(), c.m_pB->Get() ), c.m_bEqual ) << c.m_pWhat;
		// The operands are swapped, so this checks the general comparison and also that the order
		// of the two arrays does not matter.
		EXPECT_EQ( ZeltoDefaultTypedValuesEqual( type, c.m_pB->Get(), c.m_pA->Get() ), c.m_bEqual ) << c.m_pWhat;
	}
}

// Test converters: integers as "%d", arrays through the array text itself.
void IntToText( const CZeltoValueFullType &, const void *pSource, const CZeltoValueFullType &, void *pTarget )
{
	// Large enough for the longest int32 text, "-2147483648", which takes 12 characters with its
	// terminator.
	char text[ 16 ];
	snprintf( text, sizeof( text ), "%d", *static_cast<const int32_t *>( pSource ) );
	static_cast<CUtlString *>( pTarget )->Set( text );
}

ZeltoValueConverterFn_t FindTextConverter( const CZeltoValueFullType &source, const CZeltoValueFullType &target, bool )
{
	if ( target.m_nType != ZVAL_STRING )
		return nullptr;
	if ( source.m_nType == ZVAL_INT )
		return &IntToText;
	// An array has a text only if its elements have one, so the search goes down the element
	// types: an array of arrays of integers ends at IntToText, while an array of floats finds
	// nothing.
	if ( source.m_nType == ZVAL_ARRAY && FindTextConverter( *source.m_pElementType, target, true ) )
		return &ZeltoFormatTypedArrayText;
	return nullptr;
}

std::string TextOf( ArrayValueHolder &array )
{
	// The starting text tells a conversion that wrote nothing apart from one that wrote "[]".
	CUtlString text( "untouched" );
	ZeltoFormatTypedArrayText( array.Type(), array.Get(), CZeltoValueFullType( ZVAL_STRING ), &text );
	return text.Get();
}

TEST( TypedArray, TextForm )
{
	const CZeltoValueFullType type = ArrayOf( ZVAL_INT );
	ArrayValueHolder none( type ), empty( type ), one( type ), two( type );
	ZeltoTypedArray_MakeUnique( &empty.Block(), type );
	FillInts( one.Get(), type, { 7 } );
	FillInts( two.Get(), type, { 1, 2 } );

	{
		// Confined to this block, so the override is gone before the next one is put in place.
		ValueHooksOverride defaults( { &ZeltoDefaultFindValueConverter, &ZeltoDefaultTypedValuesEqual } );
		EXPECT_EQ( TextOf( two ), "untouched" ); // no converter from the elements to text
	}

	ValueHooksOverride hooks( { &FindTextConverter, &ZeltoDefaultTypedValuesEqual } );
	EXPECT_EQ( TextOf( none ), "[]" );
	EXPECT_EQ( TextOf( empty ), "[]" );
	EXPECT_EQ( TextOf( one ), "[ 7 ]" );
	EXPECT_EQ( TextOf( two ), "[ 1, 2 ]" );

	// Arrays of arrays print their elements' texts.
	CZeltoValueFullType nestedType( ZVAL_ARRAY );
	nestedType.m_pElementType->CopyFrom( type );
	ArrayValueHolder nested( nestedType );
	ZeltoTypedArrayHeader_t *pBlock = ZeltoTypedArray_MakeUnique( &nested.Block(), nestedType );
	ZeltoTypedArray_Resize( pBlock, nestedType, 2 );
	// Element 1 keeps its default, an array without block, and so prints as "[]" inside the outer
	// brackets.
	ZeltoCopyTypedValue( type, two.Get(), ZeltoTypedArray_GetElement( pBlock, nestedType, 0 ) );
	EXPECT_EQ( TextOf( nested ), "[ [ 1, 2 ], [] ]" );

	// Elements that have no text leave the target alone.
	ArrayValueHolder floats( ArrayOf( ZVAL_FLOAT ) );
	// This array is empty as well, yet it does not print "[]": the missing element converter
	// decides before the count matters.
	EXPECT_EQ( TextOf( floats ), "untouched" );
}

} // namespace
