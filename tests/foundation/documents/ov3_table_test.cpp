/*
 * Checks how a document node's table stores and finds its members: growth of the storage, the hash
 * index of large tables, lookup hints, and the ownership of names. The parameterised tests go
 * through TableFixture and run twice, on an arena's root and on a free-standing node; the plain
 * ones set up their own nodes. Two insertions matter throughout: the node's InsertMember returns
 * an existing member with the same token, while the table's appends even a duplicate. The last
 * test compares random tables with a list of tokens.
 */
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ov3_testing.h"
#include "testkit.h"

namespace
{

using ov3test::BookkeepingHolds;
using ov3test::FreeNode;
using ov3test::N;
using ov3test::LiveBlocks;

std::string Name( int i ) { return "member_" + std::to_string( i ); }

// A table in an arena (pooled) or free-standing, behind one interface.
struct TableFixture
{
	COV3Arena m_Arena;
	FreeNode m_Free;
	// Declared last, so the arena and the free node already exist when the constructor takes its
	// node from one of them.
	Orvane3 *m_pNode;
	explicit TableFixture( bool bPooled ) : m_pNode( bPooled ? m_Arena.Root() : m_Free.Get() ) { m_pNode->MakeEmptyTable(); }
	COV3Table *Table() { return m_pNode->GetTable(); }
};

class OV3TableBoth : public ::testing::TestWithParam<bool>
{
};
INSTANTIATE_TEST_SUITE_P( Owners, OV3TableBoth, ::testing::Values( true, false ), []( const ::testing::TestParamInfo<bool> &info ) {
	return info.param ? "Pooled" : "FreeStanding";
} );

TEST_P( OV3TableBoth, DuplicatesAreKeptAndFindsReturnTheFirst )
{
	TableFixture f( GetParam() );
	COV3Table *pTable = f.Table();
	EXPECT_EQ( pTable->InsertMember( f.m_pNode, N( "x" ), false ), 0 );
	// Both spellings give one token, yet the second call appends at index 1, because the table's
	// own insertion does not look for an existing member.
	EXPECT_EQ( pTable->InsertMember( f.m_pNode, N( "X" ), false ), 1 ) << "the same token again";
	pTable->Node( 0 )->SetInt64( 1 );
	pTable->Node( 1 )->SetInt64( 2 );
	EXPECT_EQ( pTable->Count(), 2u );
	EXPECT_EQ( f.m_pNode->FindMember( N( "x" ) )->GetInt64(), 1 );
	EXPECT_STREQ( f.m_pNode->GetMemberNameText( 1 ), "X" ) << "names keep their own text";
	// Find-or-insert returns the existing member and adds nothing.
	Orvane3 *pFound = f.m_pNode->InsertMember( N( "x" ) );
	EXPECT_EQ( pFound, pTable->Node( 0 ) );
	EXPECT_EQ( pTable->Count(), 2u );
	// A non-table becomes a table first.
	Orvane3 *pChild = f.m_pNode->InsertMember( N( "child" ) );
	pChild->SetInt64( 4 );
	Orvane3 *pGrandChild = pChild->InsertMember( N( "g" ) );
	EXPECT_TRUE( pChild->IsTable() );
	EXPECT_EQ( pChild->GetSubtype(), OV3_SUBTYPE_TABLE );
	EXPECT_TRUE( pGrandChild->IsNull() );
	EXPECT_EQ( pGrandChild->IsFreeStanding(), !GetParam() );
}

// The hint is the position tried first. A hit at index i moves it to i + 1, so reading members in
// their stored order finds each at the first try.
TEST_P( OV3TableBoth, PositionHintReadsInDocumentOrder )
{
	TableFixture f( GetParam() );
	for ( int i = 0; i < 6; ++i )
		f.m_pNode->InsertMember( N( Name( i ) ) )->SetInt64( i );
	COV3Table *pTable = f.Table();
	uint32_t nHint = 0;
	for ( int i = 0; i < 6; ++i )
	{
		EXPECT_EQ( pTable->FindMemberIndex( N( Name( i ) ), nHint ), i );
		EXPECT_EQ( nHint, uint32_t( i + 1 ) );
	}
	// Out of order, beyond the count, and absent.
	nHint = 4;
	// Member 1 is not at position 4, so the search falls back to the whole table, finds it at 1
	// and sets the hint to 2. A hint of 77, beyond the six members, must end the same way.
	EXPECT_EQ( pTable->FindMemberIndex( N( Name( 1 ) ), nHint ), 1 );
	EXPECT_EQ( nHint, 2u );
	nHint = 77;
	EXPECT_EQ( f.m_pNode->FindMember( N( Name( 5 ) ), nHint )->GetInt64(), 5 );
	EXPECT_EQ( nHint, 6u );
	nHint = 3;
	Orvane3 fallback;
	fallback.InitNull();
	EXPECT_EQ( f.m_pNode->FindMember( N( "absent" ), nHint, &fallback ), &fallback );
	EXPECT_EQ( nHint, 3u ) << "a miss leaves the hint";
	// The hinted slot is tried first even when an earlier member has the token.
	pTable->InsertMember( f.m_pNode, N( Name( 2 ) ), false );
	// The duplicate was appended as member 6, after members 0 to 5, so a hint of 6 meets it before
	// the original at 2.
	nHint = 6;
	EXPECT_EQ( pTable->FindMemberIndex( N( Name( 2 ) ), nHint ), 6 );
	// A node that is not a table gives the fallback.
	FreeNode scalar;
	scalar->SetInt64( 1 );
	EXPECT_EQ( scalar->FindMember( N( "x" ), nHint, &fallback ), &fallback );
}

// Up to 128 members there is no index. The next insertion builds one that has to take in the 128
// earlier members too, hence a count of 129.
TEST_P( OV3TableBoth, HashIndexAppearsWithThe129thMember )
{
	TableFixture f( GetParam() );
	COV3Table *pTable = f.Table();
	for ( int i = 0; i < 128; ++i )
		f.m_pNode->InsertMember( N( Name( i ) ) )->SetInt64( i );
	EXPECT_EQ( pTable->HashIndex(), nullptr );
	f.m_pNode->InsertMember( N( "the 129th" ) );
	ASSERT_NE( pTable->HashIndex(), nullptr );
	EXPECT_EQ( pTable->HashIndex()->m_Table.Count(), 129 );
	// Duplicates are not indexed; new tokens are, as they come.
	pTable->InsertMember( f.m_pNode, N( Name( 3 ) ), false );
	f.m_pNode->InsertMember( N( "the 131st" ) );
	EXPECT_EQ( pTable->Count(), 131u );
	EXPECT_EQ( pTable->HashIndex()->m_Table.Count(), 130 );
	uint32_t nHint = 17;
	EXPECT_EQ( pTable->FindMemberIndex( N( Name( 3 ) ), nHint ), 3 );
	EXPECT_EQ( pTable->FindMemberIndex( N( "the 131st" ), nHint ), 130 );
	EXPECT_EQ( pTable->FindMemberIndex( N( "nobody" ), nHint ), -1 );
	EXPECT_EQ( nHint, 17u ) << "the index path leaves the hint alone";
}

// A stale index is passed over by four lookups, which scan with the hint and are counted; the
// fifth rebuilds it and uses it. Emptying the index by hand shows that the first four answers do
// not come from it.
TEST_P( OV3TableBoth, StaleIndexIsRebuiltByTheFifthLookup )
{
	TableFixture f( GetParam() );
	COV3Table *pTable = f.Table();
	for ( int i = 0; i < 200; ++i )
		f.m_pNode->InsertMember( N( Name( i ) ) );
	COV3TableHashIndex *pIndex = pTable->HashIndex();
	ASSERT_NE( pIndex, nullptr );
	pIndex->m_bStale = 1;
	pIndex->m_Table.RemoveAll(); // what a stale index may look like
	uint32_t nHint = 0;
	for ( int i = 0; i < 4; ++i )
	{
		EXPECT_EQ( pTable->FindMemberIndex( N( Name( i ) ), nHint ), i );
		EXPECT_EQ( nHint, uint32_t( i + 1 ) ) << "searched linearly while stale";
	}
	EXPECT_EQ( pIndex->m_nStaleLookups, 4 );
	EXPECT_EQ( pTable->FindMemberIndex( N( Name( 150 ) ), nHint ), 150 );
	EXPECT_EQ( nHint, 4u );
	EXPECT_EQ( pIndex->m_bStale, 0 );
	EXPECT_EQ( pIndex->m_nStaleLookups, 0 );
	EXPECT_EQ( pIndex->m_Table.Count(), 200 );
}

// Follows the member columns through the move from the inline storage for 8 to the heap at the
// ninth member, and through later reallocations. Names, tokens, flags and values must stay at
// their positions.
TEST_P( OV3TableBoth, GrowingKeepsColumnsIntact )
{
	TableFixture f( GetParam() );
	COV3Table *pTable = f.Table();
	EXPECT_EQ( pTable->Capacity(), 8u );
	EXPECT_FALSE( pTable->IsOnHeap() );
	static const char s_Static[] = "static name";
	// The last argument says that the text is static, so the table may keep the pointer itself
	// instead of a copy; the pointer comparison below relies on it.
	pTable->InsertMember( f.m_pNode, N( s_Static ), true );
	for ( int i = 1; i < 8; ++i )
		f.m_pNode->InsertMember( N( Name( i ) ) )->SetInt64( i );
	EXPECT_FALSE( pTable->IsOnHeap() );
	f.m_pNode->InsertMember( N( "ninth" ) )->SetString( "the ninth member" );
	EXPECT_TRUE( pTable->IsOnHeap() );
	EXPECT_EQ( pTable->Capacity(), 16u );
	EXPECT_EQ( pTable->m_nInlineCapacity, 8 );
	// Then through reallocation: 16 -> 32 -> 64.
	for ( int i = 9; i < 40; ++i )
		f.m_pNode->InsertMember( N( Name( i ) ) )->SetInt64( i );
	EXPECT_EQ( pTable->Capacity(), 64u );
	EXPECT_EQ( pTable->GetMemberName( f.m_pNode, 0 ), s_Static ) << "a static name is the very pointer";
	EXPECT_EQ( pTable->NameFlags()[ 0 ], COV3Table::NAME_STATIC );
	EXPECT_STREQ( f.m_pNode->GetMemberNameText( 8 ), "ninth" );
	EXPECT_STREQ( f.m_pNode->FindMember( N( "ninth" ) )->GetString(), "the ninth member" );
	for ( int i = 1; i < 40; ++i )
	{
		if ( i == 8 )
			continue;
		EXPECT_STREQ( f.m_pNode->GetMemberNameText( i ), Name( i ).c_str() );
		EXPECT_EQ( f.m_pNode->GetMemberToken( i ), MakeStringToken( Name( i ).c_str() ) );
		EXPECT_EQ( f.m_pNode->GetMemberNode( i )->GetInt64(), i );
		EXPECT_EQ( pTable->NameFlags()[ i ], GetParam() ? COV3Table::NAME_INTERNED : 0 );
	}
	EXPECT_EQ( f.m_pNode->GetMemberNode( 40 ), nullptr );
	EXPECT_STREQ( f.m_pNode->GetMemberNameText( -1 ), "" );
}

// The hint sizes the emptied table for the members to come. A large one reserves storage and
// builds an empty index ahead, a hint of 0 leaves no index.
TEST_P( OV3TableBoth, RemoveAllSizesStorageAndIndexForTheHint )
{
	TableFixture f( GetParam() );
	COV3Table *pTable = f.Table();
	for ( int i = 0; i < 20; ++i )
		f.m_pNode->InsertMember( N( Name( i ) ) )->SetString( "a long text value" );
	pTable->RemoveAll( f.m_pNode, 200 );
	EXPECT_EQ( pTable->Count(), 0u );
	EXPECT_GE( pTable->Capacity(), 200u );
	ASSERT_NE( pTable->HashIndex(), nullptr );
	EXPECT_EQ( pTable->HashIndex()->m_Table.Count(), 0 );
	// 4/3 x 200 is about 267; 256 is too small, so 512.
	EXPECT_EQ( pTable->HashIndex()->m_Table.BucketCount(), 512u ) << "the smallest power of two not below 4/3 x 200";
	f.m_pNode->InsertMember( N( "after" ) )->SetInt64( 1 );
	EXPECT_EQ( pTable->HashIndex()->m_Table.Count(), 1 ) << "the empty index is kept up to date";
	pTable->RemoveAll( f.m_pNode, 0 );
	EXPECT_EQ( pTable->HashIndex(), nullptr );
	EXPECT_EQ( pTable->Count(), 0u );
	if ( GetParam() )
	{
		EXPECT_TRUE( BookkeepingHolds( f.m_Arena ) );
	}
}

// A member name can carry a symbol index beside its token and text. The table takes that index
// when the symbol's text equals the given one, and otherwise interns the text. The name word of an
// interned name is its symbol index, so the words show which way was taken.
TEST( OV3Table, SymbolIndexHintIsUsedOnlyForTheSameText )
{
	COV3Arena arena;
	Orvane3 *pRoot = arena.Root();
	pRoot->InsertMember( N( "alpha" ) );
	pRoot->InsertMember( N( "beta" ) );
	COV3Table *pTable = pRoot->GetTable();
	CUtlSymbolTableLarge &symbols = arena.GetSymbolTable();
	ASSERT_EQ( symbols.GetNumStrings(), 2 );
	const char *pBeta = symbols.String( 1 );

	pTable->InsertMember( pRoot, COV3MemberName( MakeStringToken( "beta" ), 1, pBeta ), false );
	EXPECT_EQ( pTable->NameWords()[ 2 ], 1u );
	pTable->InsertMember( pRoot, COV3MemberName( MakeStringToken( "beta" ), 1, "beta" ), false );
	EXPECT_EQ( pTable->NameWords()[ 3 ], 1u ) << "an equal text";
	EXPECT_EQ( symbols.GetNumStrings(), 2 );
	pTable->InsertMember( pRoot, COV3MemberName( MakeStringToken( "gamma" ), 1, "gamma" ), false );
	EXPECT_EQ( pTable->NameWords()[ 4 ], 2u ) << "a hint whose text differs is not taken";
	EXPECT_STREQ( pTable->GetMemberName( pRoot, 4 ), "gamma" );
	pTable->InsertMember( pRoot, COV3MemberName( MakeStringToken( "Beta" ), 1, "Beta" ), false );
	EXPECT_STREQ( pTable->GetMemberName( pRoot, 5 ), "Beta" ) << "texts compare case-sensitively";
	// 999 is no symbol here, so the text is interned as well; that makes five with alpha, beta,
	// gamma and Beta.
	pTable->InsertMember( pRoot, COV3MemberName( MakeStringToken( "delta" ), 999, "delta" ), false );
	EXPECT_STREQ( pTable->GetMemberName( pRoot, 6 ), "delta" );
	EXPECT_EQ( symbols.GetNumStrings(), 5 );
}

// In an arena an empty name, given as text or as null, is stored as a static text, since the
// symbol table has no entry for it. A name that cannot be interned ends the same way.
TEST( OV3Table, EmptyMemberNamesAreStoredSoundly )
{
	COV3Arena arena;
	Orvane3 *pRoot = arena.Root();
	pRoot->InsertMember( N( "first" ) );
	Orvane3 *pEmpty = pRoot->InsertMember( N( "" ) );
	COV3Table *pTable = pRoot->GetTable();
	pTable->InsertMember( pRoot, COV3MemberName( MakeStringToken( "" ), -1, nullptr ), false );
	EXPECT_EQ( pRoot->FindMember( N( "" ) ), pEmpty );
	for ( int i : { 1, 2 } )
	{
		EXPECT_EQ( pTable->NameFlags()[ i ], COV3Table::NAME_STATIC ) << "not a symbol index: the empty text has none";
		ASSERT_NE( pTable->GetMemberName( pRoot, i ), nullptr );
		EXPECT_STREQ( pTable->GetMemberName( pRoot, i ), "" );
	}
	EXPECT_EQ( arena.GetSymbolTable().GetNumStrings(), 1 );

	// Interning refused at the symbol table's limit: the member still gets a name, the empty one.
	arena.GetSymbolTable().SetElementLimit( 1 );
	// The table already has "first", so a limit of 1 refuses the next new name. Turning off the
	// fatal error makes that a logged message the test can look for.
	arena.GetSymbolTable().SetFatalAtLimit( false );
	testkit::LogCapture capture;
	pRoot->InsertMember( N( "refused" ) );
	EXPECT_TRUE( capture.Contains( "element limit" ) );
	EXPECT_EQ( pTable->NameFlags()[ 3 ], COV3Table::NAME_STATIC );
	EXPECT_STREQ( pRoot->GetMemberNameText( 3 ), "" );
	EXPECT_EQ( pTable->Token( 3 ), MakeStringToken( "refused" ) ) << "still found by its token";
	EXPECT_EQ( pRoot->FindMember( N( "refused" ) ), pTable->Node( 3 ) );

	// Free-standing: an owned copy of the empty text.
	FreeNode n;
	n->InsertMember( N( "" ) );
	EXPECT_STREQ( n->GetMemberNameText( 0 ), "" );
	EXPECT_EQ( n->GetTable()->NameFlags()[ 0 ], 0 );
}

// With a single symbol, 0 is the only valid index, and 1 is already past the end. For the words
// tried here the table's getter gives null, the node's an empty text.
TEST( OV3Table, InternedNameOutsideTheSymbolTableReadsAsNull )
{
	COV3Arena arena;
	Orvane3 *pRoot = arena.Root();
	pRoot->InsertMember( N( "only" ) );
	COV3Table *pTable = pRoot->GetTable();
	for ( uint64_t nWord : { uint64_t( 1 ), uint64_t( 0xffffffff ), uint64_t( 0x7fffffff ) } )
	{
		pTable->NameWords()[ 0 ] = nWord;
		EXPECT_EQ( pTable->GetMemberName( pRoot, 0 ), nullptr );
		EXPECT_STREQ( pRoot->GetMemberNameText( 0 ), "" );
	}
	pTable->NameWords()[ 0 ] = 0;
	EXPECT_STREQ( pRoot->GetMemberNameText( 0 ), "only" );
}

TEST( OV3Table, FreeStandingNamesAreOwnedCopiesReleasedWithTheTable )
{
	const int64_t nBefore = LiveBlocks();
	{
		FreeNode n;
		std::string text = "a name";
		n->InsertMember( N( text ) );
		// Changing the source after the insertion shows that the member has its own copy.
		text[ 0 ] = 'X';
		EXPECT_STREQ( n->GetMemberNameText( 0 ), "a name" );
		EXPECT_NE( n->GetMemberNameText( 0 ), text.c_str() );
		for ( int i = 0; i < 300; ++i )
			n->InsertMember( N( Name( i ) ) )->InsertMember( N( "inner" ) )->SetString( "free-standing text" );
		EXPECT_GT( LiveBlocks(), nBefore + 600 );
		n->MakeEmptyTable();
		EXPECT_EQ( LiveBlocks(), nBefore + 2 ) << "only the empty table's record and member block are left";
		for ( int i = 0; i < 10; ++i )
			n->InsertMember( N( Name( i ) ) );
	}
	EXPECT_EQ( LiveBlocks(), nBefore );
}

TEST( OV3Table, TooManyMembersIsFatal )
{
	FreeNode n;
	n->MakeEmptyTable();
	std::string message = testkit::ExpectFatal( [ & ] { n->GetTable()->EnsureMemberCapacity( 102261077, true, false ); } );
	EXPECT_NE( message.find( "EnsureMemberCapacity: member count overflow (102261077)" ), std::string::npos );
}

// Random tables checked against a model: both lookup paths (the index of large tables and the hint scan) must
// agree with the first member of each token, and the hint must move exactly as the rules say.
void RunRandomTable( bool bPooled, uint32_t nSeed )
{
	std::mt19937 rng( nSeed );
	TableFixture f( bPooled );
	std::vector<StringToken_t> model; // tokens in member order
	// The earliest position of each token, which is what a lookup without a useful hint must
	// return. A member's integer value is its position, so a node found can be tied back to it.
	std::map<StringToken_t, int> first;
	auto pick = [ & ]( int n ) { return int( rng() % uint32_t( n ) ); };
	auto check = [ & ]( int nQueries ) {
		COV3Table *pTable = f.Table();
		ASSERT_EQ( pTable->Count(), model.size() );
		if ( model.size() > 128 )
		{
			ASSERT_NE( pTable->HashIndex(), nullptr );
		}
		for ( int q = 0; q < nQueries; ++q )
		{
			const std::string name = Name( pick( 500 ) );
			const StringToken_t nToken = MakeStringToken( name.c_str() );
			const auto it = first.find( nToken );
			const int nFirst = it == first.end() ? -1 : it->second;
			// Goes up to the count plus 2, so hints beyond the end occur, and the range is never
			// empty.
			const uint32_t nStart = uint32_t( pick( int( model.size() ) + 3 ) );

			// The table's own path (the index when it has one).
			uint32_t nHint = nStart;
			const int nFound = pTable->FindMemberIndex( N( name ), nHint );
			// The scan with the hint, forced on the same table through a stale index.
			if ( COV3TableHashIndex *pIndex = pTable->HashIndex() )
			{
				ASSERT_EQ( nFound, nFirst ) << name;
				ASSERT_EQ( nHint, nStart );
				pIndex->m_bStale = 1;
				// Zeroing the counter keeps the scan below from being the fifth stale lookup,
				// which would rebuild and use the index.
				pIndex->m_nStaleLookups = 0;
			}
			uint32_t nScanHint = nStart;
			const int nScanned = pTable->FindMemberIndex( N( name ), nScanHint );
			// The index entries were not touched and nothing was inserted since, so the index
			// still fits the table and can be used again.
			if ( COV3TableHashIndex *pIndex = pTable->HashIndex() )
				pIndex->m_bStale = 0;
			const bool bHinted = nStart < model.size() && model[ nStart ] == nToken;
			// With one token at positions 2 and 6, a hint of 6 gives 6 and moves to 7; a hint of 4
			// gives 2 and moves to 3.
			const int nExpected = bHinted ? int( nStart ) : nFirst;
			ASSERT_EQ( nScanned, nExpected ) << name << " hint " << nStart;
			ASSERT_EQ( nScanHint, nExpected < 0 ? nStart : uint32_t( nExpected + 1 ) );
			if ( !pTable->HashIndex() )
			{
				ASSERT_EQ( nFound, nExpected );
			}
			else if ( !bHinted || nStart == uint32_t( nFirst ) )
			{
				// A hint on a later duplicate is the one case where scan and index differ, so it
				// is left out.
				ASSERT_EQ( nScanned, nFound ) << "both paths agree";
			}
			Orvane3 *pNode = f.m_pNode->FindMember( N( name ) );
			ASSERT_EQ( pNode, nFirst < 0 ? nullptr : pTable->Node( nFirst ) );
			if ( pNode )
			{
				ASSERT_EQ( pNode->GetInt64(), nFirst );
			}
		}
	};

	for ( int step = 0; step < 900; ++step )
	{
		const int nOp = pick( 100 );
		const std::string name = Name( pick( 500 ) );
		const StringToken_t nToken = MakeStringToken( name.c_str() );
		if ( nOp < 60 )
		{
			// Find-or-insert.
			Orvane3 *pMember = f.m_pNode->InsertMember( N( name ) );
			if ( !first.count( nToken ) )
			{
				first[ nToken ] = int( model.size() );
				model.push_back( nToken );
				pMember->SetInt64( first[ nToken ] );
			}
		}
		else if ( nOp < 90 )
		{
			// Plain insertion: duplicates allowed.
			const int i = f.Table()->InsertMember( f.m_pNode, N( name ), false );
			ASSERT_EQ( i, int( model.size() ) );
			f.Table()->Node( i )->SetInt64( i );
			if ( !first.count( nToken ) )
				first[ nToken ] = i;
			model.push_back( nToken );
		}
		else if ( nOp < 92 )
		{
			// One hint in three is 150 to 349 and must bring an index, the others are below 20 and
			// must leave none. A small table can thus have an index, so check requires one above
			// 128 members but allows it below.
			const int nHint = pick( 3 ) == 0 ? 150 + pick( 200 ) : pick( 20 );
			f.Table()->RemoveAll( f.m_pNode, nHint );
			model.clear();
			first.clear();
			ASSERT_EQ( f.Table()->HashIndex() != nullptr, nHint >= 128 );
		}
		else
		{
			check( 40 );
		}
	}
	check( 300 );
	if ( bPooled )
	{
		EXPECT_TRUE( BookkeepingHolds( f.m_Arena ) );
	}
}

TEST_P( OV3TableBoth, RandomTablesAgreeWithTheModel )
{
	for ( uint32_t nSeed = 1; nSeed <= 12; ++nSeed )
	{
		SCOPED_TRACE( nSeed );
		RunRandomTable( GetParam(), nSeed );
		if ( HasFatalFailure() )
			return;
	}
}

} // namespace
