/*
 * Checks that copying and moving nodes keeps values, puts storage where the destination lives and
 * frees what it should. RandomDocument builds trees from a seed, which the tests copy between
 * arenas and free-standing nodes and compare with IsEqual. Most tests read LiveBlocks before they
 * allocate and again after their nodes and arenas are destroyed, so a leaked block shows as a
 * difference. BookkeepingHolds is checked on arenas after the operations. Sources and destinations
 * that lie in one tree get tests of their own, since there the old value cannot simply be freed
 * first.
 */
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "ov3_testing.h"
#include "testkit.h"

namespace
{

using ov3test::BookkeepingHolds;
using ov3test::FreeNode;
using ov3test::LiveBlocks;
using ov3test::N;

// Builds random documents over every value kind: scalars of every subtype in use, the four text kinds with
// significant subtypes, both blob kinds, every packed kind, generic arrays and tables (repeated names included),
// with random value flags.
class RandomDocument
{
public:
	// The seed alone decides the document within one build, so the seed printed by a failing test
	// is enough to build the same tree again.
	explicit RandomDocument( uint32_t nSeed ) : m_Rng( nSeed ) {}

	// A table of random members (the root of a document).
	void FillTable( Orvane3 &node ) { Fill( node, 0, true ); }

	// Overwrites node with a random value and recurses into containers, with nDepth counting the
	// levels below the root. Above depth 3 half of the draws force a container. Up to depth 4 a
	// container is still possible, and from depth 5 on Pick( 12 ) yields only the leaf kinds 0 to
	// 11, which ends the recursion.
	void Fill( Orvane3 &node, int nDepth, bool bTable = false )
	{
		// Shallow nodes are mostly containers, so documents grow to a few hundred nodes.
		const int nKind = nDepth < 3 && Pick( 2 ) ? 12 + Pick( 3 ) : Pick( nDepth < 5 ? 15 : 12 );
		// Kind 14 has no case label and falls to the default branch, which builds a table.
		switch ( bTable ? 14 : nKind )
		{
		case 0:
			node.SetNull();
			break;
		case 1:
			node.SetBool( Pick( 2 ) == 1 );
			break;
		case 2:
			// The product is formed before the shift. A 32-bit draw shifted by at most 31 stays
			// below 2^63 in size, so it fits an int64. The subtype is drawn separately and may say
			// INT32 for a wider value.
			node.SetInt64( int64_t( m_Rng() ) * ( Pick( 2 ) ? 1 : -1 ) << Pick( 32 ), Pick( 2 ) ? OV3_SUBTYPE_INT32 : OV3_SUBTYPE_INT64 );
			break;
		case 3:
		{
			const uint8_t subtypes[] = { OV3_SUBTYPE_UINT8, OV3_SUBTYPE_UINT32, OV3_SUBTYPE_UINT64, OV3_SUBTYPE_POINTER };
			// Two 32-bit draws fill the upper and the lower half, so all 64 bits vary.
			node.SetUInt64( ( uint64_t( m_Rng() ) << 32 ) | m_Rng(), subtypes[ Pick( 4 ) ] );
			break;
		}
		case 4:
		{
			// Values that a careless copy or comparison would get wrong: NaN is unequal to itself,
			// -0.0 equals 0.0, and 1e-310 is below the smallest normal double. Equal copies are
			// expected even with a NaN inside, so IsEqual cannot rely on == for doubles.
			const double values[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -0.0, 1e-310,
									  double( m_Rng() ) / 7.0, -1e300 };
			node.SetDouble( values[ Pick( 6 ) ], Pick( 2 ) ? OV3_SUBTYPE_FLOAT32 : OV3_SUBTYPE_FLOAT64 );
			break;
		}
		case 5:
			// The first text has five characters and fits inline. The second is too long for that
			// and needs a block.
			node.SetStringWithSubtype( Pick( 2 ) ? "short" : "a text longer than seven bytes", TextSubtype() );
			break;
		case 6:
			node.SetStringInterned( Pick( 2 ) ? "interned" : "x", TextSubtype() );
			break;
		case 7:
			// A literal lasts as long as the program, so it can be borrowed without outliving its
			// storage.
			node.SetStringBorrowed( "borrowed text", TextSubtype() );
			break;
		case 8:
		{
			// Gives 0, 5, 10 or 15 bytes, so empty blobs occur as well. The extra byte in the
			// vector keeps data() valid for length 0.
			const uint64_t nLength = Pick( 4 ) * 5;
			std::vector<char> bytes( nLength + 1, char( Pick( 256 ) ) );
			if ( Pick( 2 ) )
			{
				node.SetBlob( bytes.data(), nLength );
			}
			else
			{
				// Nothing here frees this block: passing true below hands it to the node. It has
				// to come from this allocator, and a blob without bytes gets a null pointer
				// instead of a block.
				void *pBytes = nLength ? MemAlloc_AllocFunc( size_t( nLength ) ) : nullptr;
				if ( pBytes )
					memcpy( pBytes, bytes.data(), size_t( nLength ) );
				node.SetExternalBlob( pBytes, nLength, true );
			}
			break;
		}
		case 9:
		case 10:
		case 11:
		{
			const OV3PackedKind_t &kind = g_OV3PackedKinds[ Pick( OV3_PACKED_KIND_COUNT ) ];
			// Pick excludes its argument, so the + 1 lets the count reach the limit of the kind
			// itself. A count of 0 is possible too.
			const int nCount = Pick( kind.m_nCountLimit + 1 );
			std::vector<uint8_t> bytes( size_t( nCount ) * kind.m_nElementBytes + 1 );
			for ( uint8_t &b : bytes )
				b = uint8_t( Pick( 256 ) );
			// Float kinds get plain numbers (random bytes would make NaNs of many payloads).
			if ( kind.m_bFloat )
			{
				// Overwrites the random bytes with numbers. The floats are eighths from 0 to
				// 124.875 and therefore exact, while the doubles are thirds, most of which use the
				// full precision.
				for ( int i = 0; i < nCount; ++i )
				{
					if ( kind.m_nElementBytes == 4 )
					{
						const float f = float( Pick( 1000 ) ) / 8.0f;
						// The buffer is raw bytes, so the value is copied in instead of being
						// written through a cast pointer.
						memcpy( bytes.data() + i * 4, &f, 4 );
					}
					else
					{
						const double d = double( Pick( 1000 ) ) / 3.0;
						memcpy( bytes.data() + i * 8, &d, 8 );
					}
				}
			}
			node.SetPackedArray( kind.m_nType, nCount, bytes.data(), Pick( 2 ) ? OV3_SUBTYPE_ARRAY : OV3_SUBTYPE_ARRAY_COLOR );
			break;
		}
		case 12:
		case 13:
		{
			const int nCount = Pick( 7 );
			node.SetArrayCount( nCount );
			// The elements exist once the count is set, so each one is filled in place, one level
			// deeper.
			for ( int i = 0; i < nCount; ++i )
				Fill( *node.GetArrayElement( i ), nDepth + 1 );
			break;
		}
		default:
		{
			// The names include two that differ only in case, an empty one and one too long to be
			// kept inline. With eight names and up to eleven members, draws often repeat a name.
			static const char *const s_Names[] = { "m_nCount", "m_Name", "M_NAME", "m_Values", "_class", "x", "", "a member name well beyond inline" };
			node.MakeEmptyTable();
			// The root gets 6 to 11 members and so is never empty. Deeper tables get 0 to 9.
			const int nCount = nDepth == 0 ? 6 + Pick( 6 ) : Pick( 10 );
			for ( int i = 0; i < nCount; ++i )
			{
				const COV3MemberName name = N( s_Names[ Pick( 8 ) ] );
				Orvane3 *pMember;
				// About one member in five is appended even if its name is taken, which makes
				// tables with duplicate names. Copies must keep both the duplicates and their
				// order.
				if ( Pick( 5 ) == 0 )
				{
					// Repeated names: appended without looking for the existing member.
					COV3Table *pTable = node.GetTable();
					pMember = pTable->Nodes()[ pTable->InsertMember( &node, name, false ) ];
				}
				else
				{
					pMember = node.InsertMember( name );
				}
				// The member is filled before the next one is inserted, so its pointer is not used
				// after the table has grown.
				Fill( *pMember, nDepth + 1 );
			}
			break;
		}
		}
		// Comes after the switch, so a value of any kind, containers included, gets random flags
		// about one time in six.
		if ( Pick( 6 ) == 0 )
			node.SetValueFlags( uint8_t( Pick( 256 ) ) );
	}

private:
	// Yields 0 to n - 1. n must be positive, since 0 would divide by zero.
	int Pick( int n ) { return int( m_Rng() % uint32_t( n ) ); }
	uint8_t TextSubtype()
	{
		const uint8_t subtypes[] = { OV3_SUBTYPE_STRING, OV3_SUBTYPE_STRING_RESOURCE, OV3_SUBTYPE_STRING_ENTITY_NAME, 40 };
		return subtypes[ Pick( 4 ) ];
	}

	// All draws share this one state, so adding or removing a draw changes everything built after
	// it for the same seed.
	std::mt19937 m_Rng;
};

TEST( OV3Copy, DeepCopiesOfRandomDocumentsAreEqualShareNothingAndLeakNothing )
{
	// Read before the first document exists and compared after the loop, when the arenas and nodes
	// of all seeds are gone.
	const int64_t nBefore = LiveBlocks();
	int nNodes = 0;
	for ( uint32_t nSeed = 1; nSeed <= 40; ++nSeed )
	{
		// This node and the second arena stand outside the inner block, so they outlive the source
		// and can be compared after it is destroyed.
		FreeNode freeCopy;
		COV3Arena other;
		{
			COV3Arena arena;
			Orvane3 *pSource = arena.Root();
			RandomDocument( nSeed ).FillTable( *pSource );
			ov3test::TreeCounts_t counts;
			ov3test::CountTree( pSource, counts );
			nNodes += counts.m_nNodes;

			freeCopy->CopyFrom( pSource );
			other.Root()->CopyFrom( pSource );
			// A copy within the source's own arena, into a node outside the document.
			Orvane3 *pSameArena = COV3Arena::AllocNode( pSource, OV3_TYPE_NULL );
			pSameArena->CopyFrom( pSource );

			// Equality is asked in both directions, which would expose a comparison that looks at
			// one side only.
			EXPECT_TRUE( pSource->IsEqual( freeCopy.Get() ) ) << "seed " << nSeed;
			EXPECT_TRUE( freeCopy->IsEqual( pSource ) ) << "seed " << nSeed;
			EXPECT_TRUE( pSource->IsEqual( other.Root() ) ) << "seed " << nSeed;
			EXPECT_TRUE( pSameArena->IsEqual( pSource ) ) << "seed " << nSeed;
			EXPECT_EQ( pSource->GetBasicType(), freeCopy->GetBasicType() );
			// The node belongs to no document, so it is given back by hand before the arena's
			// bookkeeping is checked.
			COV3Arena::FreeNode( pSource, pSameArena );
			EXPECT_TRUE( BookkeepingHolds( arena ) ) << "seed " << nSeed;
		}
		// The source arena is gone: the copies must stand on their own (the sanitizer checks every read).
		EXPECT_TRUE( freeCopy->IsEqual( other.Root() ) ) << "seed " << nSeed;
		EXPECT_TRUE( BookkeepingHolds( other ) ) << "seed " << nSeed;
	}
	// Guards the test itself: if the 40 documents held 2000 nodes or fewer, the checks above would
	// prove little.
	EXPECT_GT( nNodes, 40 * 50 ) << "documents of some size";
	EXPECT_EQ( LiveBlocks(), nBefore );
}

TEST( OV3Copy, MemberNamesAreReinternedOrOwnedWhereTheCopyLives )
{
	const int64_t nBefore = LiveBlocks();
	{
		COV3Arena arena;
		Orvane3 *pRoot = arena.Root();
		pRoot->InsertMember( OV3_MEMBER_NAME( "m_FirstMember" ) )->SetInt32( 1 );
		pRoot->InsertMember( OV3_MEMBER_NAME( "m_Second" ) )->SetInt32( 2 );
		COV3Table *pFrom = pRoot->GetTable();
		// The checks on the copies mean something only if the source names are interned to begin
		// with.
		ASSERT_EQ( pFrom->NameFlags()[ 0 ], COV3Table::NAME_INTERNED );

		// Free-standing: owned heap copies, same texts and tokens.
		FreeNode free;
		free->CopyFrom( pRoot );
		COV3Table *pFree = free->GetTable();
		ASSERT_EQ( pFree->Count(), 2u );
		for ( int i = 0; i < 2; ++i )
		{
			// Flags of 0 mean the name is not interned, so the copy owns its text.
			EXPECT_EQ( pFree->NameFlags()[ i ], 0 );
			EXPECT_STREQ( free->GetMemberNameText( i ), pRoot->GetMemberNameText( i ) );
			EXPECT_NE( free->GetMemberNameText( i ), pRoot->GetMemberNameText( i ) ) << "a copy, not the interned text";
			EXPECT_EQ( free->GetMemberToken( i ), pRoot->GetMemberToken( i ) );
			EXPECT_TRUE( free->GetMemberNode( i )->IsFreeStanding() );
		}

		// The same arena: the same symbol indices.
		Orvane3 *pCopy = pRoot->InsertMember( OV3_MEMBER_NAME( "m_Copy" ) );
		// The source is the free-standing copy with owned names, so each name has to be looked up
		// in the arena again. Getting the same name words shows that no second symbol was made.
		// The copy into m_Copy2 then starts from names already interned there.
		pCopy->CopyFrom( free.Get() );
		Orvane3 *pCopy2 = pRoot->InsertMember( OV3_MEMBER_NAME( "m_Copy2" ) );
		pCopy2->CopyFrom( pCopy );
		for ( int i = 0; i < 2; ++i )
		{
			EXPECT_EQ( pCopy2->GetTable()->NameFlags()[ i ], COV3Table::NAME_INTERNED );
			EXPECT_EQ( pCopy2->GetTable()->NameWords()[ i ], pFrom->NameWords()[ i ] );
			EXPECT_EQ( pCopy->GetTable()->NameWords()[ i ], pFrom->NameWords()[ i ] ) << "re-interned to the same symbols";
		}

		// Another arena: interned there.
		COV3Arena other;
		// The root holds an int first, so the copy has to replace a value of another type.
		other.Root()->SetInt32( 0 );
		other.Root()->CopyFrom( pRoot );
		// The root of the first arena has four members by now: the two first ones, m_Copy and
		// m_Copy2, the last at index 3.
		EXPECT_EQ( other.Root()->GetMemberCount(), 4 );
		EXPECT_STREQ( other.Root()->GetMemberNameText( 3 ), "m_Copy2" );
		EXPECT_EQ( other.Root()->GetTable()->NameFlags()[ 3 ], COV3Table::NAME_INTERNED );
		EXPECT_TRUE( BookkeepingHolds( arena ) );
		EXPECT_TRUE( BookkeepingHolds( other ) );
	}
	EXPECT_EQ( LiveBlocks(), nBefore ) << "the owned names of the free-standing copy are freed with it";
}

TEST( OV3Copy, EachStorageKindIsRecreatedInTheDestination )
{
	COV3Arena arena;
	Orvane3 *pRoot = arena.Root();
	Orvane3 *pInterned = pRoot->InsertMember( OV3_MEMBER_NAME( "interned" ) );
	pInterned->SetStringInterned( "resource/name.vmdl", OV3_SUBTYPE_STRING_RESOURCE );
	ASSERT_EQ( pInterned->GetType(), OV3_TYPE_STRING_INTERNED );

	FreeNode d;
	d->CopyFrom( pInterned );
	EXPECT_EQ( d->GetType(), OV3_TYPE_STRING ) << "an interned text becomes an owned copy";
	EXPECT_EQ( d->GetSubtype(), OV3_SUBTYPE_STRING_RESOURCE );
	EXPECT_STREQ( d->GetString(), "resource/name.vmdl" );

	FreeNode borrowed;
	// Four characters fit inline, so the copy holds the text itself and no longer depends on the
	// borrowed one.
	borrowed->SetStringBorrowed( "tiny", OV3_SUBTYPE_STRING_ENTITY_NAME );
	d->CopyFrom( borrowed.Get() );
	EXPECT_EQ( d->GetType(), OV3_TYPE_STRING_INLINE );
	EXPECT_EQ( d->GetSubtype(), OV3_SUBTYPE_STRING_ENTITY_NAME );

	const int16_t shorts[ 6 ] = { -1, 2, -3, 4, -5, 6 };
	FreeNode s16;
	// The payload has 8 bytes. Three 16-bit values take 6 and move inline although the source
	// asked for the other storage type. Four take exactly 8 and still fit, while six take 12 and
	// need a block.
	s16->SetPackedArray( OV3_TYPE_ARRAY_INT16, 3, shorts );
	d->CopyFrom( s16.Get() );
	EXPECT_EQ( d->GetType(), OV3_TYPE_ARRAY_INT16_INLINE ) << "three 16-bit values fit the payload";
	EXPECT_TRUE( d->IsEqual( s16.Get() ) );
	s16->SetPackedArray( OV3_TYPE_ARRAY_INT16_INLINE, 4, shorts );
	d->CopyFrom( s16.Get() );
	EXPECT_EQ( d->GetType(), OV3_TYPE_ARRAY_INT16_INLINE );
	s16->SetPackedArray( OV3_TYPE_ARRAY_INT16, 6, shorts, OV3_SUBTYPE_ARRAY_COLOR );
	d->CopyFrom( s16.Get() );
	EXPECT_EQ( d->GetType(), OV3_TYPE_ARRAY_INT16 );
	EXPECT_EQ( d->GetSubtype(), OV3_SUBTYPE_ARRAY_COLOR );
	EXPECT_TRUE( d->OwnsStorage() );
	// For a value with its own block the payload is what leads to it, so equal payloads would mean
	// a shared block.
	EXPECT_NE( d->GetPayload(), s16->GetPayload() ) << "its own block";
	EXPECT_TRUE( d->IsEqual( s16.Get() ) );

	const float floats[ 1 ] = { 1.0f };
	FreeNode empty;
	empty->SetFloat32Array( 0, floats );
	d->CopyFrom( empty.Get() );
	EXPECT_EQ( d->GetType(), OV3_TYPE_ARRAY ) << "an empty packed array becomes an empty generic array";
	EXPECT_EQ( d->GetArrayCount(), 0 );

	FreeNode blob;
	// Takes the eight characters without the terminator. Passing false leaves the bytes with the
	// literal, so the node does not try to free them, and the copy has to make a block of its own.
	blob->SetExternalBlob( const_cast<char *>( "external" ), 8, false );
	d->CopyFrom( blob.Get() );
	EXPECT_EQ( d->GetType(), OV3_TYPE_BLOB );
	EXPECT_TRUE( d->IsEqual( blob.Get() ) );
	blob->SetExternalBlob( nullptr, 0, false );
	d->CopyFrom( blob.Get() );
	EXPECT_EQ( d->GetType(), OV3_TYPE_BLOB );
	EXPECT_EQ( d->GetPayload(), 0u ) << "no bytes, no block";

	FreeNode big;
	// 200 members pass the 127 after which a table keeps a hash index, so the copy needs an index
	// as well.
	for ( int i = 0; i < 200; ++i )
	{
		const std::string name = "m_" + std::to_string( i );
		big->InsertMember( N( name.c_str() ) )->SetInt32( i );
	}
	Orvane3 *pBig = pRoot->InsertMember( OV3_MEMBER_NAME( "big" ) );
	pBig->CopyFrom( big.Get() );
	ASSERT_NE( pBig->GetTable()->HashIndex(), nullptr ) << "a table of more than 127 members keeps a hash index";
	EXPECT_EQ( pBig->GetTable()->Capacity(), 200u ) << "exactly the members' room";
	// Finding a member in the middle by name shows that the index of the copy leads to the right
	// member.
	EXPECT_EQ( pBig->FindMember( OV3_MEMBER_NAME( "m_150" ) )->GetInt(), 150 );
	EXPECT_TRUE( pBig->IsEqual( big.Get() ) );

	FreeNode flagged;
	// A subtype and flags other than the defaults show that both come along with the value.
	flagged->SetDouble( 2.5, OV3_SUBTYPE_FLOAT32 );
	flagged->SetValueFlags( 0x5a );
	d->CopyFrom( flagged.Get() );
	EXPECT_EQ( d->GetValueFlags(), 0x5a );
	EXPECT_EQ( d->GetSubtype(), OV3_SUBTYPE_FLOAT32 );
	EXPECT_TRUE( BookkeepingHolds( arena ) );
}

TEST( OV3Copy, SourceLocationsTravelWithTheCopy )
{
	// Locations are switched on in both arenas, so source and destination both have a record to
	// copy from and to.
	COV3Arena from;
	from.EnableSourceLocations();
	Orvane3 *pSource = from.Root()->InsertMember( OV3_MEMBER_NAME( "m_Record" ) );
	pSource->InsertMember( OV3_MEMBER_NAME( "m_nValue" ) )->SetInt32( 3 );
	pSource->SetSourceLocation( "graphs/a.vzelto", 12, 34 );
	pSource->FindMember( OV3_MEMBER_NAME( "m_nValue" ) )->SetSourceLocation( "graphs/a.vzelto", 13, 5 );
	COV3Arena::GetLocationRecord( pSource )->m_AttachedTexts.Insert( 7, CBufferString( "a comment" ) );

	COV3Arena to;
	to.EnableSourceLocations();
	Orvane3 *pCopy = to.Root()->InsertMember( OV3_MEMBER_NAME( "m_Copy" ) );
	// The destination starts with a location and an attached text of its own, which shows that the
	// copy replaces them and does not merge.
	pCopy->SetSourceLocation( "old.txt", 1, 1 );
	COV3Arena::GetLocationRecord( pCopy )->m_AttachedTexts.Insert( 99, CBufferString( "old" ) );
	pCopy->CopyFrom( pSource );

	int32_t nLine = 0;
	int32_t nColumn = 0;
	const char *pFile = nullptr;
	ASSERT_TRUE( pCopy->GetSourceLocation( &nLine, &nColumn, &pFile ) );
	EXPECT_EQ( nLine, 12 );
	EXPECT_EQ( nColumn, 34 );
	EXPECT_STREQ( pFile, "graphs/a.vzelto" );
	const int32_t nIndex = to.GetSymbolTable().Find( "graphs/a.vzelto" );
	ASSERT_GE( nIndex, 0 ) << "the file name is interned in the destination's arena";
	// Comparing the pointers and not the characters proves that the name lives in the symbol table
	// of the destination, so it stays valid without the source arena.
	EXPECT_EQ( pFile, to.GetSymbolTable().String( nIndex ) );
	const CUtlMap<int32_t, CBufferString> &texts = COV3Arena::GetLocationRecord( pCopy )->m_AttachedTexts;
	ASSERT_EQ( texts.Count(), 1 ) << "the destination's own texts go first";
	EXPECT_EQ( texts.Key( texts.FirstInorder() ), 7 );
	EXPECT_STREQ( texts.Element( texts.FirstInorder() ).Get(), "a comment" );
	ASSERT_TRUE( pCopy->FindMember( OV3_MEMBER_NAME( "m_nValue" ) )->GetSourceLocation( &nLine, &nColumn, &pFile ) );
	EXPECT_EQ( nLine, 13 ) << "children carry theirs";

	// A free-standing source has no location: the destination's record is cleared.
	FreeNode free;
	free->SetInt32( 1 );
	pCopy->CopyFrom( free.Get() );
	// The call still succeeds because the node keeps its record. Cleared means line and column 0
	// and no file.
	ASSERT_TRUE( pCopy->GetSourceLocation( &nLine, &nColumn, &pFile ) );
	EXPECT_EQ( nLine, 0 );
	EXPECT_EQ( nColumn, 0 );
	EXPECT_EQ( pFile, nullptr );
	EXPECT_EQ( COV3Arena::GetLocationRecord( pCopy )->m_AttachedTexts.Count(), 0 );
}

TEST( OV3Copy, CopyingOntoItselfOrAcrossItsOwnTreeKeepsTheValue )
{
	const int64_t nBefore = LiveBlocks();
	{
		COV3Arena arena;
		Orvane3 *pRoot = arena.Root();
		Orvane3 *pA = pRoot->InsertMember( OV3_MEMBER_NAME( "a" ) );
		pA->InsertMember( OV3_MEMBER_NAME( "b" ) )->SetString( "deep text that owns a copy" );
		pRoot->InsertMember( OV3_MEMBER_NAME( "c" ) )->SetInt32( 7 );

		// Onto itself: unchanged.
		FreeNode before;
		// A free-standing snapshot does not change with the arena, so it can serve as the expected
		// value throughout.
		before->CopyFrom( pRoot );
		pRoot->CopyFrom( pRoot );
		EXPECT_TRUE( pRoot->IsEqual( before.Get() ) );
		pA->CopyFrom( pA );
		EXPECT_TRUE( pRoot->IsEqual( before.Get() ) );

		// The table into one of its own members: that member holds the table as it was.
		pA->CopyFrom( pRoot );
		// The root was { a: { b }, c }, so a now holds { a: { b }, c: 7 }. The destination is part
		// of the source here, and the copy must show the source as it was before the destination
		// changed.
		EXPECT_TRUE( pA->FindMember( OV3_MEMBER_NAME( "a" ) )->IsEqual( before->FindMember( OV3_MEMBER_NAME( "a" ) ) ) );
		EXPECT_EQ( pA->FindMember( OV3_MEMBER_NAME( "c" ) )->GetInt(), 7 );
		EXPECT_TRUE( BookkeepingHolds( arena ) );

		// A member over its own table: the table becomes the member's value.
		Orvane3 *pInner = pA->FindMember( OV3_MEMBER_NAME( "a" ) );
		// The copy below destroys the old members of the root, pInner among them, so the expected
		// value has to be saved first and pInner must not be used afterwards.
		FreeNode expected;
		expected->CopyFrom( pInner );
		pRoot->CopyFrom( pInner );
		EXPECT_TRUE( pRoot->IsEqual( expected.Get() ) );
		EXPECT_STREQ( pRoot->FindMember( OV3_MEMBER_NAME( "b" ) )->GetString(), "deep text that owns a copy" );
		EXPECT_TRUE( BookkeepingHolds( arena ) );

		// The same for free-standing trees, and for an element of an array.
		FreeNode array;
		// Builds an array in an array with the text innermost. The copy then puts that text over
		// the outer array that contains it.
		array->ArrayAddToTail()->ArrayAddToTail()->SetString( "element text over seven" );
		array->CopyFrom( array->GetArrayElement( 0 )->GetArrayElement( 0 ) );
		EXPECT_STREQ( array->GetString(), "element text over seven" );
	}
	EXPECT_EQ( LiveBlocks(), nBefore );
}

TEST( OV3Move, StorageMovesWithinOneArenaOrBetweenFreeStandingNodes )
{
	const int64_t nBefore = LiveBlocks();
	{
		// Free-standing to free-standing: the storage changes hands.
		FreeNode source;
		source->InsertMember( OV3_MEMBER_NAME( "m_nDestChunk" ) )->SetInt32( 3 );
		source->InsertMember( OV3_MEMBER_NAME( "m_nInstruction" ) )->SetInt32( 9 );
		source->SetValueFlags( 0x11 );
		Orvane3 *pMember = source->GetMemberNode( 1 );
		// The payload and the member pointer are noted before the move. Finding both again in the
		// destination proves that nothing was copied.
		const uint64_t nStorage = source->GetPayload();
		FreeNode dest;
		dest->SetString( "an old value that owns a copy" );
		dest->SetValueFlags( 0x22 );
		dest->MoveFrom( source.Get() );
		EXPECT_EQ( dest->GetPayload(), nStorage );
		EXPECT_EQ( dest->GetMemberNode( 1 ), pMember ) << "the member nodes themselves";
		EXPECT_TRUE( dest->IsTable() && dest->OwnsStorage() );
		// Flags stay with the destination when storage moves. When a value is copied instead, as
		// with the text in the next test, its flags come along.
		EXPECT_EQ( dest->GetValueFlags(), 0x22 ) << "the destination keeps its own value flags";
		EXPECT_EQ( source->GetType(), OV3_TYPE_NULL );
		EXPECT_EQ( source->GetSubtype(), OV3_SUBTYPE_NULL );
		EXPECT_FALSE( source->OwnsStorage() );
		EXPECT_EQ( source->GetPayload(), 0u );

		// Pooled, one arena.
		COV3Arena arena;
		Orvane3 *pRoot = arena.Root();
		Orvane3 *pFrom = pRoot->InsertMember( OV3_MEMBER_NAME( "from" ) );
		pFrom->SetArrayCount( 3 );
		pFrom->GetArrayElement( 2 )->SetString( "element" );
		// Taken after the element is filled, to compare with the node found in the destination.
		Orvane3 *pElement = pFrom->GetArrayElement( 2 );
		Orvane3 *pTo = pRoot->InsertMember( OV3_MEMBER_NAME( "to" ) );
		pTo->MoveFrom( pFrom );
		EXPECT_EQ( pTo->GetArrayElement( 2 ), pElement );
		EXPECT_TRUE( pFrom->IsNull() );
		EXPECT_TRUE( BookkeepingHolds( arena ) );

		// A blob moves its block between any two nodes.
		FreeNode blob;
		// The source is free-standing and pTo belongs to the arena, yet the block moves. Unlike a
		// table or an array, a blob has no child nodes tied to an arena.
		blob->SetBlob( "bytes", 5 );
		const uint64_t nBlock = blob->GetPayload();
		pTo->MoveFrom( blob.Get() );
		EXPECT_EQ( pTo->GetPayload(), nBlock );
		EXPECT_TRUE( blob->IsNull() );

		// Onto itself: unchanged.
		pTo->MoveFrom( pTo );
		EXPECT_EQ( pTo->GetPayload(), nBlock );
		EXPECT_TRUE( BookkeepingHolds( arena ) );
	}
	EXPECT_EQ( LiveBlocks(), nBefore );
}

TEST( OV3Move, AcrossArenasAndForOtherValuesTheValueIsCopiedAndTheSourceReleased )
{
	const int64_t nBefore = LiveBlocks();
	{
		COV3Arena a;
		COV3Arena b;
		Orvane3 *pSource = a.Root()->InsertMember( OV3_MEMBER_NAME( "m_Map" ) );
		// Filled at depth 1 without asking for a table, so the inner member may be of any kind.
		RandomDocument( 7 ).Fill( *pSource->InsertMember( OV3_MEMBER_NAME( "m_Inner" ) ), 1 );
		pSource->InsertMember( OV3_MEMBER_NAME( "m_Name" ) )->SetStringInterned( "name" );
		// The move leaves the source null, so the expected value has to be copied out beforehand.
		FreeNode expected;
		expected->CopyFrom( pSource );

		Orvane3 *pDest = b.Root()->InsertMember( OV3_MEMBER_NAME( "m_Map" ) );
		pDest->MoveFrom( pSource );
		EXPECT_TRUE( pDest->IsEqual( expected.Get() ) );
		// Member nodes belong to one arena. They have to be made anew in b, since the nodes of a
		// would die with a.
		EXPECT_EQ( pDest->GetMemberNode( 0 )->GetArena(), &b ) << "the members live in the destination's arena";
		EXPECT_TRUE( pSource->IsNull() );
		EXPECT_TRUE( BookkeepingHolds( a ) );
		EXPECT_TRUE( BookkeepingHolds( b ) );

		// Pooled into free-standing is across arenas as well.
		FreeNode free;
		// Child nodes from an arena cannot hang under a free-standing node, so this move copies as
		// well and then releases the source.
		free->MoveFrom( pDest );
		EXPECT_TRUE( free->IsEqual( expected.Get() ) );
		EXPECT_TRUE( free->GetMemberNode( 0 )->IsFreeStanding() );
		EXPECT_TRUE( pDest->IsNull() );
		EXPECT_TRUE( BookkeepingHolds( b ) );

		// A text is copied and its source released.
		FreeNode text;
		text->SetString( "a text that owns its copy" );
		text->SetValueFlags( 4 );
		free->MoveFrom( text.Get() );
		EXPECT_STREQ( free->GetString(), "a text that owns its copy" );
		EXPECT_EQ( free->GetValueFlags(), 4 ) << "copied values bring their flags";
		EXPECT_TRUE( text->IsNull() );
	}
	EXPECT_EQ( LiveBlocks(), nBefore );
}

TEST( OV3Move, MovingAPartOfTheDestinationOverItIsSafe )
{
	const int64_t nBefore = LiveBlocks();
	{
		COV3Arena arena;
		Orvane3 *pRoot = arena.Root();
		Orvane3 *pInner = pRoot->InsertMember( OV3_MEMBER_NAME( "inner" ) );
		pInner->InsertMember( OV3_MEMBER_NAME( "x" ) )->SetString( "kept through the move" );
		Orvane3 *pText = pRoot->InsertMember( OV3_MEMBER_NAME( "text" ) );
		pText->SetString( "a text member moved over its table" );

		// A member table over its own table: the member's storage becomes the root's.
		pRoot->MoveFrom( pInner );
		ASSERT_TRUE( pRoot->IsTable() );
		EXPECT_EQ( pRoot->GetMemberCount(), 1 );
		EXPECT_STREQ( pRoot->FindMember( OV3_MEMBER_NAME( "x" ) )->GetString(), "kept through the move" );
		EXPECT_TRUE( BookkeepingHolds( arena ) );

		// A text member over its table: copied, and the source went with the table.
		pText = pRoot->InsertMember( OV3_MEMBER_NAME( "text" ) );
		pText->SetString( "a text member moved over its table" );
		pRoot->MoveFrom( pText );
		EXPECT_STREQ( pRoot->GetString(), "a text member moved over its table" );
		EXPECT_TRUE( BookkeepingHolds( arena ) );

		// A table into one of its own members would hold itself: refused, nothing changes.
		pRoot->SetNull();
		Orvane3 *pChild = pRoot->InsertMember( OV3_MEMBER_NAME( "child" ) );
		testkit::LogCapture log;
		// The capture is already in place, so an assertion raised by the refused move is counted
		// there.
		pChild->MoveFrom( pRoot );
		EXPECT_TRUE( pChild->IsNull() );
		EXPECT_EQ( pRoot->GetMemberCount(), 1 );
#ifdef ZELTO_DEBUG_ASSERTS
		// The assertion is counted only in builds that define this macro. The refusal itself is
		// checked in all builds.
		EXPECT_EQ( log.AssertionCount(), 1 );
#endif
		EXPECT_TRUE( BookkeepingHolds( arena ) );
	}
	EXPECT_EQ( LiveBlocks(), nBefore );
}

} // namespace
