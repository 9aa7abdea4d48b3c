// Large random documents, built, changed and torn down beside a plain model of the same tree: the values must match
// the model after every batch of changes, the arena's bookkeeping must match the tree, and nothing may be left once
// the document is gone (the sanitizer build checks every access and leak on the way).
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ov3_testing.h"
#include "testkit.h"

namespace
{

using ov3test::BookkeepingHolds;
using ov3test::FreeNode;
using ov3test::N;
using ov3test::LiveBlocks;

// What a node is expected to hold. m_nType says which of the value fields counts, and a default
// Model stands for a null node. Members and elements keep the node's order, so position i means
// the same child on both sides.
struct Model
{
	uint8_t m_nType = OV3_TYPE_NULL;
	uint8_t m_nSubtype = OV3_SUBTYPE_NULL;
	uint64_t m_nPayload = 0;               // scalars
	std::string m_Text;                    // texts
	std::vector<uint8_t> m_Bytes;          // blobs
	std::vector<uint64_t> m_Packed;        // packed arrays: the payloads their elements get when normalised
	std::vector<std::pair<std::string, Model>> m_Members;
	std::vector<Model> m_Elements;
};

// Makes matching random changes to a node and its model. One generator drives all choices, so an
// added or reordered draw changes the rest of a seed's document.
class RandomDocument
{
public:
	RandomDocument( uint32_t nSeed, bool bPooled ) : m_Rng( nSeed ), m_bPooled( bPooled ) {}

	// Gives 0 to n - 1. For n of zero or less it gives 0 without drawing from the generator.
	int Pick( int n ) { return n <= 0 ? 0 : int( m_Rng() % uint32_t( n ) ); }

	// Gives node and model the same random value; containers get children while the budget lasts.
	void Generate( Orvane3 *n, Model &m, int nDepth, int &nBudget )
	{
		// Clearing the model first drops the children of an earlier value and leaves exactly what
		// a null node should look like, so case 0 adds nothing.
		m = Model();
		--nBudget;
		// Kinds 0 to 9 are leaves and packed arrays, 10 to 12 tables, 13 to 15 generic arrays. At
		// depth 7 or with the budget spent only the first ten can come up, which ends the
		// recursion.
		const int nKind = nDepth >= 7 || nBudget <= 0 ? Pick( 10 ) : Pick( 16 );
		switch ( nKind )
		{
		case 0:
			n->SetNull();
			break;
		case 1:
			n->SetBool( Pick( 2 ) );
			Set( m, OV3_TYPE_BOOL, OV3_SUBTYPE_BOOL, n->GetPayload() );
			break;
		case 2:
		{
			// The product cannot overflow: the draw is below 2^32 and the factor at most 2^30, so
			// its size stays below 2^62.
			const int64_t v = int64_t( m_Rng() ) * ( Pick( 2 ) ? 1 : -1 ) * ( int64_t( 1 ) << Pick( 31 ) );
			// The subtype is drawn apart from the value, so an INT32 subtype can go with a wider
			// number; the model expects all 64 bits to be kept.
			const uint8_t nSubtype = Pick( 2 ) ? OV3_SUBTYPE_INT32 : OV3_SUBTYPE_INT64;
			n->SetInt64( v, nSubtype );
			Set( m, OV3_TYPE_INT, nSubtype, uint64_t( v ) );
			break;
		}
		case 3:
		{
			const uint64_t v = ( uint64_t( m_Rng() ) << 32 ) | m_Rng();
			n->SetUInt64( v );
			Set( m, OV3_TYPE_UINT, OV3_SUBTYPE_UINT64, v );
			break;
		}
		case 4:
		{
			const double v = double( int32_t( m_Rng() ) ) / 7.0;
			n->SetDouble( v );
			Set( m, OV3_TYPE_DOUBLE, OV3_SUBTYPE_FLOAT64, std::bit_cast<uint64_t>( v ) );
			break;
		}
		case 5:
		case 6:
		{
			std::string text = RandomText();
			const int nHow = Pick( 3 );
			const uint8_t nSubtype = uint8_t( 1 + Pick( 7 ) );
			if ( nHow == 0 )
			{
				n->SetStringWithSubtype( text.c_str(), nSubtype );
				m.m_nType = text.size() > 7 ? OV3_TYPE_STRING : OV3_TYPE_STRING_INLINE;
			}
			else if ( nHow == 1 )
			{
				static const char *const s_Borrowed[] = { "", "borrowed", "a borrowed text of some length" };
				const char *pBorrowed = s_Borrowed[ Pick( 3 ) ];
				n->SetStringBorrowed( pBorrowed, nSubtype );
				text = pBorrowed;
				m.m_nType = OV3_TYPE_STRING_BORROWED;
			}
			else
			{
				n->SetStringInterned( text.c_str(), nSubtype );
				// The interned type is expected with an arena and a non-empty text. Otherwise the
				// text is stored like a plain string: up to seven characters inline, longer ones
				// not.
				m.m_nType = m_bPooled && !text.empty() ? OV3_TYPE_STRING_INTERNED : text.size() > 7 ? OV3_TYPE_STRING : OV3_TYPE_STRING_INLINE;
			}
			m.m_nSubtype = nSubtype;
			m.m_Text = text;
			break;
		}
		case 7:
		{
			std::vector<uint8_t> bytes( size_t( Pick( 20 ) ) );
			for ( uint8_t &b : bytes )
				b = uint8_t( m_Rng() );
			n->SetBlob( bytes.data(), bytes.size() );
			m.m_nType = OV3_TYPE_BLOB;
			m.m_nSubtype = OV3_SUBTYPE_BLOB;
			m.m_Bytes = bytes;
			break;
		}
		case 8:
		case 9:
			GeneratePacked( n, m );
			break;
		case 10:
		case 11:
		case 12:
		{
			n->MakeEmptyTable();
			m.m_nType = OV3_TYPE_TABLE;
			m.m_nSubtype = OV3_SUBTYPE_TABLE;
			// One table in eight aims at 100 to 219 members, which takes some past the 128 members
			// where a hash index appears; the rest aim at 0 to 11. The budget can cut either
			// short.
			const int nMembers = Pick( 8 ) == 0 ? 100 + Pick( 120 ) : Pick( 12 );
			for ( int i = 0; i < nMembers && nBudget > 0; ++i )
				AddMember( n, m, nDepth, nBudget );
			break;
		}
		default:
		{
			m.m_nType = OV3_TYPE_ARRAY;
			m.m_nSubtype = OV3_SUBTYPE_ARRAY;
			const int nElements = Pick( 6 ) == 0 ? 40 + Pick( 60 ) : Pick( 9 );
			n->SetTypeAndSubtype( OV3_TYPE_ARRAY, OV3_SUBTYPE_ARRAY ); // keeps the elements of a generic array
			n->SetArrayCount( 0 );
			for ( int i = 0; i < nElements && nBudget > 0; ++i )
			{
				m.m_Elements.emplace_back();
				// The back() reference stays valid during the recursion, because Generate adds to
				// the child's own vectors and never to m.m_Elements.
				Generate( n->ArrayAddToTail(), m.m_Elements.back(), nDepth + 1, nBudget );
			}
			break;
		}
		}
	}

	// The counter makes names unique within the document, so InsertMember, which finds or inserts,
	// appends a new member just as emplace_back does. A repeated name would give back the old node
	// while the model grew by one.
	void AddMember( Orvane3 *n, Model &m, int nDepth, int &nBudget )
	{
		const std::string name = "m" + std::to_string( m_nNextName++ ) + ( Pick( 4 ) == 0 ? "_with_a_longer_name" : "" );
		Orvane3 *pMember = n->InsertMember( N( name ) );
		m.m_Members.emplace_back( name, Model() );
		Generate( pMember, m.m_Members.back().second, nDepth + 1, nBudget );
	}

	// Makes a packed model array generic, as the node's normalisation does.
	static void NormalizeModel( Model &m )
	{
		// No packed kind means nothing to do, so callers may pass a model of any type. The subtype
		// is left alone, as it is expected to survive normalisation.
		const OV3PackedKind_t *pKind = OV3GetPackedKind( m.m_nType );
		if ( !pKind )
			return;
		m.m_nType = OV3_TYPE_ARRAY;
		m.m_Elements.clear();
		for ( uint64_t nPayload : m.m_Packed )
		{
			Model e;
			Set( e, pKind->m_nElementType, pKind->m_nElementSubtype, nPayload );
			m.m_Elements.push_back( e );
		}
		m.m_Packed.clear();
	}

	// One random change somewhere in the tree.
	void Mutate( Orvane3 *pRoot, Model &root, int &nBudget )
	{
		Orvane3 *n = pRoot;
		Model *m = &root;
		// Walks down from the root, going on with a chance of two in three per level, and stops
		// early at a scalar or an empty container. The root itself can be the target, so it need
		// not remain a table.
		while ( Pick( 3 ) != 0 )
		{
			if ( n->IsTable() && !m->m_Members.empty() )
			{
				const int i = Pick( int( m->m_Members.size() ) );
				n = n->GetMemberNode( i );
				m = &m->m_Members[ size_t( i ) ].second;
			}
			else if ( n->IsArray() && n->GetArrayCount() > 0 )
			{
				const int i = Pick( n->GetArrayCount() );
				n = n->GetArrayElement( i ); // normalises a packed array
				NormalizeModel( *m );
				m = &m->m_Elements[ size_t( i ) ];
			}
			else
			{
				break;
			}
		}
		switch ( Pick( 8 ) )
		{
		case 0:
			Generate( n, *m, 2, nBudget );
			break;
		case 1:
			if ( n->IsTable() )
				AddMember( n, *m, 3, nBudget );
			break;
		case 2:
			if ( n->IsGenericArray() )
			{
				// From 0 to three more than now, so the array shrinks, stays or grows. The default
				// models that resize appends expect the new elements to be null.
				const int nCount = Pick( n->GetArrayCount() + 4 );
				n->SetArrayCount( nCount );
				m->m_Elements.resize( size_t( nCount ) );
			}
			break;
		case 3:
			if ( n->IsArray() )
			{
				Orvane3 *e = n->ArrayAddToTail();
				// The append is expected to have normalised a packed node. The model must follow
				// before emplace_back, because NormalizeModel clears m_Elements.
				NormalizeModel( *m );
				m->m_Elements.emplace_back();
				Generate( e, m->m_Elements.back(), 3, nBudget );
			}
			break;
		case 4:
			n->SetNull();
			*m = Model();
			break;
		case 5:
			if ( COV3Table *pTable = n->GetTable() )
			{
				// Half the hints are 200, large enough to bring a hash index, the others below 10.
				// The node remains a table in both cases, so just the members go from the model.
				pTable->RemoveAll( n, Pick( 2 ) ? 200 : Pick( 10 ) );
				m->m_Members.clear();
			}
			break;
		case 6:
			n->NormalizeArray();
			NormalizeModel( *m );
			break;
		default:
			// Retyping to the same type keeps containers and scalars.
			if ( n->IsTable() || n->IsGenericArray() || n->GetBasicType() == OV3_BASIC_INT )
			{
				n->SetTypeAndSubtype( n->GetType(), n->GetSubtype() );
			}
			break;
		}
	}

	// Compares depth first and reports the first difference with its path, such as root.m3[2].
	// Types are compared first, so the switch can choose the model field by the node's type.
	static ::testing::AssertionResult Matches( Orvane3 *n, const Model &m, const std::string &path )
	{
		if ( n->GetType() != m.m_nType || n->GetSubtype() != m.m_nSubtype )
			return ::testing::AssertionFailure() << path << ": type " << int( n->GetType() ) << "/" << int( n->GetSubtype() ) << ", model "
												 << int( m.m_nType ) << "/" << int( m.m_nSubtype );
		switch ( n->GetBasicType() )
		{
		case OV3_BASIC_BOOL:
		case OV3_BASIC_INT:
		case OV3_BASIC_UINT:
		case OV3_BASIC_DOUBLE:
			if ( n->GetPayload() != m.m_nPayload )
				return ::testing::AssertionFailure() << path << ": payload";
			break;
		case OV3_BASIC_STRING:
			if ( m.m_Text != n->GetString() )
				return ::testing::AssertionFailure() << path << ": text \"" << n->GetString() << "\", model \"" << m.m_Text << "\"";
			break;
		case OV3_BASIC_BLOB:
		{
			uint64_t nLength;
			const void *p = n->GetBlob( &nLength );
			// memcmp is skipped for an empty blob, as either pointer may then be null.
			if ( nLength != m.m_Bytes.size() || ( nLength && memcmp( p, m.m_Bytes.data(), size_t( nLength ) ) != 0 ) )
				return ::testing::AssertionFailure() << path << ": blob";
			break;
		}
		case OV3_BASIC_TABLE:
		{
			if ( n->GetMemberCount() != int( m.m_Members.size() ) )
				return ::testing::AssertionFailure() << path << ": " << n->GetMemberCount() << " members, model " << m.m_Members.size();
			for ( size_t i = 0; i < m.m_Members.size(); ++i )
			{
				const std::string &name = m.m_Members[ i ].first;
				if ( name != n->GetMemberNameText( int( i ) ) || n->GetMemberToken( int( i ) ) != MakeStringToken( name.c_str() ) )
					return ::testing::AssertionFailure() << path << ": member name " << i;
				if ( n->FindMember( N( name ) ) != n->GetMemberNode( int( i ) ) )
					return ::testing::AssertionFailure() << path << ": member " << name << " not found by its token";
				::testing::AssertionResult r = Matches( n->GetMemberNode( int( i ) ), m.m_Members[ i ].second, path + "." + name );
				if ( !r )
					return r;
			}
			break;
		}
		case OV3_BASIC_ARRAY:
		{
			if ( const OV3PackedKind_t *pKind = OV3GetPackedKind( n->GetType() ) )
			{
				if ( n->GetPackedCount() != m.m_Packed.size() )
					return ::testing::AssertionFailure() << path << ": packed count";
				// Read the raw values by the kind, without normalising.
				const char *p = static_cast<const char *>( n->GetPackedArrayData( nullptr, nullptr ) );
				for ( size_t i = 0; i < m.m_Packed.size(); ++i )
				{
					if ( RawToPayload( n->GetType(), p + i * pKind->m_nElementBytes ) != m.m_Packed[ i ] )
						return ::testing::AssertionFailure() << path << ": packed value " << i;
				}
				break;
			}
			if ( n->GetArrayCount() != int( m.m_Elements.size() ) )
				return ::testing::AssertionFailure() << path << ": " << n->GetArrayCount() << " elements, model " << m.m_Elements.size();
			OV3ArrayElements_t elements = n->GetArrayElements();
			for ( int i = 0; i < elements.m_nCount; ++i )
			{
				::testing::AssertionResult r = Matches( elements.m_ppElements[ i ], m.m_Elements[ size_t( i ) ], path + "[" + std::to_string( i ) + "]" );
				if ( !r )
					return r;
			}
			break;
		}
		default:
			break;
		}
		return ::testing::AssertionSuccess();
	}

private:
	static void Set( Model &m, uint8_t nType, uint8_t nSubtype, uint64_t nPayload )
	{
		m.m_nType = nType;
		m.m_nSubtype = nSubtype;
		m.m_nPayload = nPayload;
	}

	std::string RandomText()
	{
		// The words sit around the inline limit: "seven77" has seven characters, and with a digit
		// from below it becomes eight and no longer fits.
		static const char *const s_Words[] = { "", "a", "seven77", "eight888", "node", "Graph", "a text that is longer than eight" };
		std::string text = s_Words[ Pick( 7 ) ];
		if ( Pick( 3 ) == 0 )
			text += std::to_string( m_Rng() % 1000 );
		return text;
	}

	// Widens one raw element to the 64-bit payload its node gets when normalised. Floats become
	// the bits of the equal double and signed integers are sign-extended, so an int16 of -2 gives
	// 0xfffffffffffffffe. Types without a case are read as int16.
	static uint64_t RawToPayload( uint8_t nType, const char *p )
	{
		switch ( nType )
		{
		case OV3_TYPE_ARRAY_FLOAT32:
		{
			float f;
			memcpy( &f, p, 4 );
			return std::bit_cast<uint64_t>( double( f ) );
		}
		case OV3_TYPE_ARRAY_FLOAT64:
		{
			uint64_t v;
			memcpy( &v, p, 8 );
			return v;
		}
		case OV3_TYPE_ARRAY_INT32:
		{
			int32_t v;
			memcpy( &v, p, 4 );
			return uint64_t( int64_t( v ) );
		}
		case OV3_TYPE_ARRAY_UINT8_INLINE:
			return uint8_t( *p );
		default:
		{
			int16_t v;
			memcpy( &v, p, 2 );
			return uint64_t( int64_t( v ) );
		}
		}
	}

	// Fills a packed array from raw bytes and derives the model from the same bytes. Expects m
	// freshly cleared, as Generate leaves it, because the payloads are appended to m_Packed.
	void GeneratePacked( Orvane3 *n, Model &m )
	{
		const uint8_t types[] = { 72, 88, 104, 120, 136, 152 };
		const uint8_t nType = types[ Pick( 6 ) ];
		const OV3PackedKind_t *pKind = OV3GetPackedKind( nType );
		const int nCount = Pick( pKind->m_nCountLimit + 1 );
		std::vector<char> raw( size_t( nCount ) * pKind->m_nElementBytes );
		for ( size_t i = 0; i < raw.size(); i += pKind->m_nElementBytes )
		{
			if ( pKind->m_bFloat && pKind->m_nElementBytes == 4 )
			{
				const float f = float( int( m_Rng() % 2001 ) - 1000 ) / 8.0f;
				memcpy( &raw[ i ], &f, 4 );
			}
			else if ( pKind->m_bFloat )
			{
				const double d = double( int32_t( m_Rng() ) ) / 3.0;
				memcpy( &raw[ i ], &d, 8 );
			}
			else
			{
				const uint32_t v = m_Rng();
				// Copies from a 4-byte draw, so a kind that is not float may have at most 4 bytes
				// per element.
				memcpy( &raw[ i ], &v, pKind->m_nElementBytes );
			}
		}
		const uint8_t nSubtype = Pick( 2 ) ? OV3_SUBTYPE_ARRAY : OV3_SUBTYPE_ARRAY_COLOR;
		// The public setters where they make this kind, the raw setter otherwise.
		if ( nType == OV3_TYPE_ARRAY_INT32 && Pick( 2 ) )
			n->SetInt32Array( nCount, reinterpret_cast<const int32_t *>( raw.data() ), nSubtype );
		else if ( nType == OV3_TYPE_ARRAY_FLOAT32 && Pick( 2 ) )
			n->SetFloat32Array( nCount, reinterpret_cast<const float *>( raw.data() ), nSubtype );
		else if ( nType == OV3_TYPE_ARRAY_UINT8_INLINE && Pick( 2 ) )
			n->SetUInt8Array( nCount, reinterpret_cast<const uint8_t *>( raw.data() ), nSubtype );
		else
			n->SetPackedArray( nType, nCount, raw.data(), nSubtype );
		m.m_nType = nType;
		m.m_nSubtype = nSubtype;
		for ( int i = 0; i < nCount; ++i )
			m.m_Packed.push_back( RawToPayload( nType, raw.data() + size_t( i ) * pKind->m_nElementBytes ) );
	}

	std::mt19937 m_Rng;
	bool m_bPooled;
	int m_nNextName = 0;
};

// Builds a document, changes it in rounds and tears it down. The live blocks are counted outside
// the inner scope, so the arena, the free root and the model are gone before the final comparison.
void RunDocument( bool bPooled, uint32_t nSeed, int nNodes, int nRounds )
{
	const int64_t nBefore = LiveBlocks();
	{
		COV3Arena arena;
		FreeNode freeRoot;
		// The seed also picks the arena's setup: of seeds 1 to 8, 3 and 6 get linear buffers, the
		// even ones source locations, and 6 gets both.
		if ( bPooled && nSeed % 3 == 0 )
			arena.ReserveLinearBuffers( 4096, 8192 ); // some storage carved from linear buffers
		if ( bPooled && nSeed % 2 == 0 )
			arena.EnableSourceLocations();
		Orvane3 *pRoot = bPooled ? arena.Root() : freeRoot.Get();
		RandomDocument doc( nSeed, bPooled );
		Model model;
		int nBudget = nNodes;
		pRoot->MakeEmptyTable();
		model.m_nType = OV3_TYPE_TABLE;
		model.m_nSubtype = OV3_SUBTYPE_TABLE;
		while ( nBudget > 0 )
			doc.AddMember( pRoot, model, 0, nBudget );
		ASSERT_TRUE( RandomDocument::Matches( pRoot, model, "root" ) );
		if ( bPooled )
		{
			ASSERT_TRUE( BookkeepingHolds( arena ) );
		}
		for ( int nRound = 0; nRound < nRounds; ++nRound )
		{
			for ( int i = 0; i < 200; ++i )
			{
				int nMore = 40;
				doc.Mutate( pRoot, model, nMore );
			}
			ASSERT_TRUE( RandomDocument::Matches( pRoot, model, "root" ) ) << "round " << nRound;
			if ( bPooled )
			{
				ASSERT_TRUE( BookkeepingHolds( arena ) ) << "round " << nRound;
			}
		}
		// Half the pooled documents are torn down by Purge, the other half released node by node first.
		if ( bPooled && nSeed % 2 )
		{
			pRoot->SetNull();
			ASSERT_TRUE( BookkeepingHolds( arena ) );
			// With the root null, its own slot is the one node in use and its cluster the one node
			// cluster left. That cluster may be in either list, hence the sum.
			EXPECT_EQ( arena.FirstCluster()->m_nUsed, 1 );
			EXPECT_EQ( arena.ClustersWithFreeSlots( OV3_CLUSTER_NODES ).Count() + arena.FullClusters( OV3_CLUSTER_NODES ).Count(), 1 );
			for ( int nKind : { OV3_CLUSTER_ARRAYS, OV3_CLUSTER_TABLES } )
				EXPECT_EQ( arena.ClustersWithFreeSlots( nKind ).Count() + arena.FullClusters( nKind ).Count(), 0 );
		}
		if ( bPooled )
			arena.Purge();
	}
	EXPECT_EQ( LiveBlocks(), nBefore ) << "nothing is left once the document is gone";
}

TEST( OV3RandomDocument, PooledDocumentsKeepTheirValuesAndBookkeeping )
{
	for ( uint32_t nSeed = 1; nSeed <= 8; ++nSeed )
	{
		SCOPED_TRACE( nSeed );
		RunDocument( true, nSeed, 20000, 6 );
		// A failed ASSERT returns from RunDocument alone, so the loop must ask whether to stop;
		// the trace names the seed.
		if ( HasFatalFailure() )
			return;
	}
}

TEST( OV3RandomDocument, FreeStandingDocumentsKeepTheirValuesAndLeaveNothing )
{
	for ( uint32_t nSeed = 101; nSeed <= 104; ++nSeed )
	{
		SCOPED_TRACE( nSeed );
		RunDocument( false, nSeed, 10000, 4 );
		if ( HasFatalFailure() )
			return;
	}
}

} // namespace
