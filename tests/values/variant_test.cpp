#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "value_samples.h"
#include "zelto_system/runtime/cursor_tag.h"

using namespace values_test;

namespace
{

int32_t IntOf( const CZeltoVariant &v )
{
	return *static_cast<const int32_t *>( v.GetDataPointer() );
}

float FloatOf( const CZeltoVariant &v )
{
	return *static_cast<const float *>( v.GetDataPointer() );
}

const char *TextOf( const CZeltoVariant &v )
{
	return static_cast<const CUtlString *>( v.GetDataPointer() )->Get();
}

// Allocations of value storage: the spy also sees the element nodes of array full types, which are not values
// (and no value type is that large).
int ValueAllocations( const testkit::AllocatorSpy &spy, size_t *pLastSize = nullptr )
{
	int n = 0;
	for ( const testkit::AllocatorCall &call : spy.Calls() )
	{
		if ( call.m_Kind != testkit::AllocatorCall::ALLOC || call.m_nSize == sizeof( CZeltoValueFullType ) )
			continue;
		++n;
		if ( pLastSize )
			*pLastSize = call.m_nSize;
	}
	return n;
}

TEST( Variant, EmptyVariant )
{
	CZeltoVariant v;
	EXPECT_TRUE( v.IsEmpty() );
	EXPECT_TRUE( v.IsInline() );
	EXPECT_EQ( v.GetDataPointer(), static_cast<void *>( &v ) );
	uint64_t nWord;
	memcpy( &nWord, &v, sizeof( nWord ) );
	EXPECT_EQ( nWord, 0u );
}

// Values of up to 8 bytes live inside the variant wherever it sits; larger ones get one block of their size.
TEST( Variant, InlineAndHeapPlacement )
{
	alignas( 16 ) unsigned char buffer[ 64 ];
	for ( size_t nOffset : { size_t( 0 ), size_t( 8 ) } ) // a multiple of 16, and 8 past one
	{
		for ( int32_t nType = ZVAL_VOID; nType < ZVAL_COUNT; ++nType )
		{
			CZeltoValueFullType type = SampleType( nType );
			int nSize = ZeltoGetValueTypeSizeAndAlignment( nType ).m_nSize;
			CZeltoVariant *pVariant = new ( buffer + nOffset ) CZeltoVariant;
			CZeltoVariant other;
			other.SetType( type );

			testkit::AllocatorSpy spy;
			pVariant->SetType( type );
			pVariant->CopyFrom( other );
			*pVariant = other;
			size_t nAllocated = 0;
			int nAllocations = ValueAllocations( spy, &nAllocated );
			bool bInline = pVariant->IsInline();
			void *pData = pVariant->GetDataPointer();
			spy.Clear();
			pVariant->~CZeltoVariant();
			int nFrees = 0;
			for ( const testkit::AllocatorCall &call : spy.Calls() )
				nFrees += call.m_Kind == testkit::AllocatorCall::FREE && call.m_pMem ? 1 : 0;

			if ( nSize <= 8 )
			{
				EXPECT_TRUE( bInline ) << nType << " at offset " << nOffset;
				EXPECT_EQ( pData, static_cast<void *>( pVariant ) ) << nType;
				EXPECT_EQ( nAllocations, 0 ) << nType;
				if ( nType != ZVAL_ARRAY )
				{
					EXPECT_EQ( nFrees, 0 ) << nType;
				}
			}
			else
			{
				EXPECT_FALSE( bInline ) << nType;
				EXPECT_EQ( nAllocations, 1 ) << nType;
				EXPECT_EQ( nAllocated, size_t( nSize ) ) << nType;
				EXPECT_EQ( reinterpret_cast<uintptr_t>( pData ) % 16, 0u ) << nType;
				EXPECT_GE( nFrees, 1 ) << nType;
			}
		}
	}
}

TEST( Variant, CreateCopyDestroyOfEveryTypeLeaksNothing )
{
	SampleWorld world;
	for ( int32_t nType = ZVAL_VOID; nType < ZVAL_COUNT; ++nType )
	{
		CZeltoValueFullType type = SampleType( nType );
		int64_t nBefore = LiveBlocks();
		{
			CZeltoVariant v;
			v.SetType( type );
			world.Write( type, v.GetDataPointer() );
			CZeltoVariant copy( v );
			CZeltoVariant assigned;
			assigned.SetInt( 3 );
			assigned = v;
			assigned = copy;
			v.Reset();
			copy.SetType( CZeltoValueFullType( ZVAL_VEC3 ) ); // to another type, through the heap
		}
		EXPECT_EQ( LiveBlocks(), nBefore ) << nType;
	}
	EXPECT_EQ( world.Binding()->m_nRefCount.load(), 1u );
}

TEST( Variant, SetType )
{
	CZeltoVariant v;
	v.SetInt( 5 );
	{
		testkit::AllocatorSpy spy;
		v.SetType( CZeltoValueFullType( ZVAL_INT ) ); // the same type: free, and the value stays
		EXPECT_TRUE( spy.Calls().empty() );
	}
	EXPECT_EQ( IntOf( v ), 5 );

	// Another name of the same type id is another type: the value is destroyed and default-initialised.
	v.SetType( CZeltoValueFullType( ZVAL_EHANDLE, "a" ) );
	*static_cast<uint32_t *>( v.GetDataPointer() ) = 12;
	v.SetType( CZeltoValueFullType( ZVAL_EHANDLE, "a" ) );
	EXPECT_EQ( *static_cast<uint32_t *>( v.GetDataPointer() ), 12u );
	v.SetType( CZeltoValueFullType( ZVAL_EHANDLE, "b" ) );
	EXPECT_EQ( *static_cast<uint32_t *>( v.GetDataPointer() ), 0xFFFFFFFFu );

	v.SetFloat( 2.5f );
	EXPECT_EQ( v.GetValueType(), ZVAL_FLOAT );
	EXPECT_EQ( FloatOf( v ), 2.5f );
	v.SetString( "text" );
	EXPECT_STREQ( TextOf( v ), "text" );
	v.SetString( nullptr );
	EXPECT_EQ( v.GetValueType(), ZVAL_STRING );
	EXPECT_STREQ( TextOf( v ), "" );
	v.Reset();
	EXPECT_TRUE( v.IsEmpty() );
}

TEST( Variant, CopyFrom )
{
	const CZeltoValueFullType type = ArrayOf( ZVAL_INT );
	CZeltoVariant a, b;
	a.SetType( type );
	FillInts( a.GetDataPointer(), type, { 1, 2 } );
	ZeltoTypedArrayHeader_t *pBlock = ArrayValue( a.GetDataPointer() );

	b.CopyFrom( a );
	EXPECT_TRUE( b.GetType() == type );
	EXPECT_EQ( ArrayValue( b.GetDataPointer() ), pBlock );
	EXPECT_EQ( pBlock->m_nRefCount, 2u );

	b.CopyFrom( b ); // onto itself: unchanged
	a = a;
	EXPECT_EQ( pBlock->m_nRefCount, 2u );

	CZeltoVariant empty;
	b.CopyFrom( empty );
	EXPECT_TRUE( b.IsEmpty() );
	EXPECT_EQ( pBlock->m_nRefCount, 1u );
}

// A variant set from something it owns: the old value may go only once the new one is in place.
TEST( Variant, SetFromItsOwnContents )
{
	// A variant inside a variant.
	CZeltoVariant outer;
	outer.SetType( CZeltoValueFullType( ZVAL_VARIANT ) );
	CZeltoVariant &inner = *static_cast<CZeltoVariant *>( outer.GetDataPointer() );
	inner.SetString( "inner text" );
	outer.CopyFrom( inner );
	EXPECT_EQ( outer.GetValueType(), ZVAL_STRING );
	EXPECT_STREQ( TextOf( outer ), "inner text" );

	// An element of an array the variant holds.
	const CZeltoValueFullType variants = ArrayOf( ZVAL_VARIANT );
	outer.SetType( variants );
	ZeltoTypedArrayHeader_t *pBlock = ZeltoTypedArray_MakeUnique( &ArrayValue( outer.GetDataPointer() ), variants );
	ZeltoTypedArray_Resize( pBlock, variants, 2 );
	CZeltoVariant &element = *static_cast<CZeltoVariant *>( ZeltoTypedArray_GetElement( pBlock, variants, 1 ) );
	element.SetString( "element text" );
	outer.CopyFrom( element );
	EXPECT_STREQ( TextOf( outer ), "element text" );

	// The type of a variant it holds.
	outer.SetType( CZeltoValueFullType( ZVAL_VARIANT ) );
	static_cast<CZeltoVariant *>( outer.GetDataPointer() )->SetType( ArrayOf( ZVAL_STRING ) );
	outer.SetType( static_cast<CZeltoVariant *>( outer.GetDataPointer() )->GetType() );
	EXPECT_TRUE( outer.GetType() == ArrayOf( ZVAL_STRING ) );
	EXPECT_EQ( ArrayValue( outer.GetDataPointer() ), nullptr );

	// Converted from a variant it holds.
	outer.SetType( CZeltoValueFullType( ZVAL_VARIANT ) );
	static_cast<CZeltoVariant *>( outer.GetDataPointer() )->SetInt( 9 );
	outer.ConvertFrom( CZeltoValueFullType( ZVAL_VARIANT ), outer );
	outer.ConvertFrom( CZeltoValueFullType( ZVAL_STRING ), *static_cast<CZeltoVariant *>( outer.GetDataPointer() ) );
	EXPECT_EQ( outer.GetValueType(), ZVAL_STRING );

	// A text it holds, inside a variant it holds and inside an element of an array it holds.
	outer.SetType( CZeltoValueFullType( ZVAL_VARIANT ) );
	static_cast<CZeltoVariant *>( outer.GetDataPointer() )->SetString( "text held by a nested variant" );
	outer.SetString( TextOf( *static_cast<CZeltoVariant *>( outer.GetDataPointer() ) ) );
	EXPECT_STREQ( TextOf( outer ), "text held by a nested variant" );

	const CZeltoValueFullType texts = ArrayOf( ZVAL_STRING );
	outer.SetType( texts );
	pBlock = ZeltoTypedArray_MakeUnique( &ArrayValue( outer.GetDataPointer() ), texts );
	ZeltoTypedArray_Resize( pBlock, texts, 1 );
	static_cast<CUtlString *>( ZeltoTypedArray_GetElement( pBlock, texts, 0 ) )->Set( "text held by an array element" );
	outer.SetString( static_cast<CUtlString *>( ZeltoTypedArray_GetElement( pBlock, texts, 0 ) )->Get() );
	EXPECT_STREQ( TextOf( outer ), "text held by an array element" );
}

// The variants nested in v through variant values, outermost first, then the innermost value: "V V INT 7".
std::string DescribeNesting( const CZeltoVariant &v )
{
	std::string text;
	const CZeltoVariant *p = &v;
	for ( ; p->GetValueType() == ZVAL_VARIANT; p = static_cast<const CZeltoVariant *>( p->GetDataPointer() ) )
		text += "V ";
	if ( p->GetValueType() == ZVAL_INT )
		return text + "INT " + std::to_string( IntOf( *p ) );
	if ( p->GetValueType() == ZVAL_STRING )
		return text + "STRING " + TextOf( *p );
	return text + std::to_string( p->GetValueType() );
}

// A variant given a variant value that is itself, or that holds it, takes a copy of that value as it was before.
TEST( Variant, TakesAVariantValueThatHoldsIt )
{
	const CZeltoValueFullType variantType( ZVAL_VARIANT );
	struct Case
	{
		const char *m_pWhat;
		int m_nDepth;          // variants around the target: 0 is the target itself
		bool m_bThroughCopyTo; // ZeltoCopyTypedValueToVariant, else CopyFrom of the outermost variant
		const char *m_pExpected;
	};
	const Case cases[] = {
		{ "itself, as a variant value", 0, true, "V INT 7" },
		{ "the variant around it", 1, false, "V INT 7" },
		{ "the variant around it, as a variant value", 1, true, "V V INT 7" },
		{ "two variants around it", 2, false, "V V INT 7" },
	};
	for ( const Case &c : cases )
	{
		SCOPED_TRACE( c.m_pWhat );
		int64_t nLiveBefore = LiveBlocks();
		{
			CZeltoVariant outer;
			CZeltoVariant *pTarget = &outer;
			for ( int i = 0; i < c.m_nDepth; ++i )
			{
				pTarget->SetType( variantType );
				pTarget = static_cast<CZeltoVariant *>( pTarget->GetDataPointer() );
			}
			pTarget->SetInt( 7 );
			if ( c.m_bThroughCopyTo )
				ZeltoCopyTypedValueToVariant( variantType, &outer, variantType, pTarget );
			else
				pTarget->CopyFrom( outer );
			EXPECT_EQ( DescribeNesting( *pTarget ), c.m_pExpected );
		}
		EXPECT_EQ( LiveBlocks(), nLiveBefore );
	}
}

TEST( Variant, ConvertFromWithoutConverter )
{
	ValueHooksOverride defaults( { &ZeltoDefaultFindValueConverter, &ZeltoDefaultTypedValuesEqual } );
	CZeltoVariant source, v;
	source.SetInt( 5 );

	v.SetInt( 1 );
	v.ConvertFrom( CZeltoValueFullType( ZVAL_FLOAT ), source ); // the type changes: its default stays
	EXPECT_EQ( v.GetValueType(), ZVAL_FLOAT );
	EXPECT_EQ( FloatOf( v ), 0.0f );
	v.SetFloat( 2.5f );
	v.ConvertFrom( CZeltoValueFullType( ZVAL_FLOAT ), source ); // already that type: the old value stays
	EXPECT_EQ( FloatOf( v ), 2.5f );

	// Anything goes into a variant, the empty variant included.
	v.ConvertFrom( CZeltoValueFullType( ZVAL_VARIANT ), source );
	ASSERT_EQ( v.GetValueType(), ZVAL_VARIANT );
	const CZeltoVariant &held = *static_cast<const CZeltoVariant *>( v.GetDataPointer() );
	EXPECT_EQ( held.GetValueType(), ZVAL_INT );
	EXPECT_EQ( IntOf( held ), 5 );
	v.ConvertFrom( CZeltoValueFullType( ZVAL_VARIANT ), CZeltoVariant() );
	EXPECT_TRUE( static_cast<const CZeltoVariant *>( v.GetDataPointer() )->IsEmpty() );

	EXPECT_NE( ZeltoDefaultFindValueConverter( CZeltoValueFullType( ZVAL_VOID ), CZeltoValueFullType( ZVAL_VARIANT ), false ), nullptr );
	EXPECT_EQ( ZeltoDefaultFindValueConverter( CZeltoValueFullType( ZVAL_INT ), CZeltoValueFullType( ZVAL_FLOAT ), true ), nullptr );
}

TEST( Variant, EqualsWithoutConverters )
{
	ValueHooksOverride defaults( { &ZeltoDefaultFindValueConverter, &ZeltoDefaultTypedValuesEqual } );
	CZeltoVariant a, b;
	EXPECT_TRUE( a.Equals( b ) ); // two empty variants
	a.SetInt( 5 );
	b.SetInt( 5 );
	EXPECT_TRUE( a.Equals( b ) );
	b.SetInt( 6 );
	EXPECT_FALSE( a.Equals( b ) );
	b.SetFloat( 5.0f ); // no converter either way
	EXPECT_FALSE( a.Equals( b ) );
	EXPECT_FALSE( b.Equals( a ) );
}

// Test conversion between integers and floats, recording which way each conversion went.
std::vector<std::string> g_Conversions;
bool g_bFloatToInt = true;

void IntToFloat( const CZeltoValueFullType &, const void *pSource, const CZeltoValueFullType &, void *pTarget )
{
	g_Conversions.push_back( "int->float" );
	*static_cast<float *>( pTarget ) = float( *static_cast<const int32_t *>( pSource ) );
}

void FloatToInt( const CZeltoValueFullType &, const void *pSource, const CZeltoValueFullType &, void *pTarget )
{
	g_Conversions.push_back( "float->int" );
	*static_cast<int32_t *>( pTarget ) = int32_t( *static_cast<const float *>( pSource ) );
}

ZeltoValueConverterFn_t FindNumberConverter( const CZeltoValueFullType &source, const CZeltoValueFullType &target, bool bSkip )
{
	if ( source.m_nType == ZVAL_INT && target.m_nType == ZVAL_FLOAT )
		return &IntToFloat;
	if ( g_bFloatToInt && source.m_nType == ZVAL_FLOAT && target.m_nType == ZVAL_INT )
		return &FloatToInt;
	return ZeltoDefaultFindValueConverter( source, target, bSkip );
}

bool TolerantEqual( const CZeltoValueFullType &type, const void *pA, const void *pB )
{
	if ( type.m_nType != ZVAL_FLOAT )
		return ZeltoDefaultTypedValuesEqual( type, pA, pB );
	float a = *static_cast<const float *>( pA ), b = *static_cast<const float *>( pB );
	return ( a > b ? a - b : b - a ) <= 0.001f * std::max( { 1.0f, a, b } );
}

TEST( Variant, EqualsConvertsTheRightSide )
{
	ValueHooksOverride hooks( { &FindNumberConverter, &TolerantEqual } );
	struct Case
	{
		bool m_bLeftIsInt;
		float m_flValue; // the float side; the int side holds 1
		bool m_bFloatToIntExists;
		bool m_bEqual;
		const char *m_pConversion;
	};
	const Case cases[] = {
		{ true, 1.0f, true, true, "float->int" },     // the right side goes to the left side's type
		{ true, 1.9f, true, true, "float->int" },     // truncated to 1
		{ false, 1.0004f, true, true, "int->float" }, // compared as floats, with tolerance
		{ false, 1.5f, true, false, "int->float" },
		{ true, 1.0004f, false, true, "int->float" }, // only the left side converts: compared under the right's type
	};
	for ( const Case &c : cases )
	{
		g_bFloatToInt = c.m_bFloatToIntExists;
		g_Conversions.clear();
		CZeltoVariant i, f;
		i.SetInt( 1 );
		f.SetFloat( c.m_flValue );
		bool bEqual = c.m_bLeftIsInt ? i.Equals( f ) : f.Equals( i );
		EXPECT_EQ( bEqual, c.m_bEqual ) << c.m_flValue;
		ASSERT_EQ( g_Conversions.size(), 1u );
		EXPECT_EQ( g_Conversions[ 0 ], c.m_pConversion ) << c.m_flValue;
	}
	g_bFloatToInt = true;

	// An unknown side is converted to the left type, which has no converter here: compared against the default.
	CZeltoVariant unknown, zero;
	unknown.SetType( CZeltoValueFullType( ZVAL_UNKNOWN ) );
	zero.SetInt( 0 );
	EXPECT_TRUE( zero.Equals( unknown ) );
}

// Cursor tag records in raw storage, as the tag list holds them.
struct alignas( 16 ) TagStorage
{
	unsigned char m_Bytes[ 8 * sizeof( ZeltoCursorTag_t ) ];
	ZeltoCursorTag_t *At( int i ) { return reinterpret_cast<ZeltoCursorTag_t *>( m_Bytes ) + i; }
};

class RelocationTest : public ::testing::Test
{
protected:
	static constexpr int COUNT = 5;

	void SetUp() override
	{
		for ( int i = 0; i < COUNT; ++i ) // names are interned for good: before any test counts blocks
			ZeltoSymbol_t( Name( i ).c_str() );
		m_IntArray = ArrayOf( ZVAL_INT );
		m_Shared.SetType( m_IntArray );
		FillInts( m_Shared.GetDataPointer(), m_IntArray, { 3, 4 } );
	}

	static std::string Name( int i ) { return "tag" + std::to_string( i ); }

	void Build( ZeltoCursorTag_t *pFirst )
	{
		for ( int i = 0; i < COUNT; ++i )
		{
			ZeltoCursorTag_t *pTag = new ( pFirst + i ) ZeltoCursorTag_t;
			pTag->m_Name.SetText( Name( i ).c_str() );
			pTag->m_nStackDepthWhenAdded = 100 + i;
			pTag->m_bChildCursorsShouldInherit = i % 2 == 0;
			pTag->m_bRemoveWhenOutOfScope = i % 2 == 1;
		}
		pFirst[ 0 ].m_Value.SetInt( 5 );
		pFirst[ 1 ].m_Value.SetType( CZeltoValueFullType( ZVAL_VEC3 ) ); // on the heap
		static_cast<float *>( pFirst[ 1 ].m_Value.GetDataPointer() )[ 2 ] = 3.5f;
		pFirst[ 2 ].m_Value.SetString( "a tag text" );
		pFirst[ 3 ].m_Value.CopyFrom( m_Shared );
		// pFirst[ 4 ] stays empty
	}

	void Check( ZeltoCursorTag_t *pFirst )
	{
		for ( int i = 0; i < COUNT; ++i )
		{
			EXPECT_STREQ( pFirst[ i ].m_Name.String(), Name( i ).c_str() );
			EXPECT_EQ( pFirst[ i ].m_nStackDepthWhenAdded, 100 + i );
			EXPECT_EQ( pFirst[ i ].m_bChildCursorsShouldInherit, i % 2 == 0 );
			EXPECT_EQ( pFirst[ i ].m_bRemoveWhenOutOfScope, i % 2 == 1 );
		}
		EXPECT_EQ( IntOf( pFirst[ 0 ].m_Value ), 5 );
		EXPECT_FALSE( pFirst[ 1 ].m_Value.IsInline() );
		EXPECT_EQ( static_cast<const float *>( pFirst[ 1 ].m_Value.GetDataPointer() )[ 2 ], 3.5f );
		EXPECT_STREQ( TextOf( pFirst[ 2 ].m_Value ), "a tag text" );
		EXPECT_TRUE( pFirst[ 3 ].m_Value.GetType() == m_IntArray );
		EXPECT_EQ( ArrayValue( pFirst[ 3 ].m_Value.GetDataPointer() ), ArrayValue( m_Shared.GetDataPointer() ) );
		EXPECT_EQ( ArrayValue( m_Shared.GetDataPointer() )->m_nRefCount, 2u );
		EXPECT_TRUE( pFirst[ 4 ].m_Value.IsEmpty() );
	}

	static void Destroy( ZeltoCursorTag_t *pFirst )
	{
		for ( int i = 0; i < COUNT; ++i )
			pFirst[ i ].~ZeltoCursorTag_t();
	}

	CZeltoValueFullType m_IntArray;
	CZeltoVariant m_Shared;
};

TEST_F( RelocationTest, MovesRecordsToNewStorage )
{
	int64_t nBefore = LiveBlocks();
	{
		TagStorage from, to;
		Build( from.At( 0 ) );
		ZeltoRelocateTypedValues( from.At( 0 ), from.At( COUNT ), to.At( 0 ) );
		Check( to.At( 0 ) );
		Destroy( to.At( 0 ) );
	}
	EXPECT_EQ( LiveBlocks(), nBefore );
	EXPECT_EQ( ArrayValue( m_Shared.GetDataPointer() )->m_nRefCount, 1u );
}

TEST_F( RelocationTest, OverlappingRangesMoveLikeMemmove )
{
	int64_t nBefore = LiveBlocks();
	{
		TagStorage storage;
		Build( storage.At( 0 ) );
		ZeltoRelocateTypedValues( storage.At( 0 ), storage.At( COUNT ), storage.At( 2 ) ); // up, overlapping
		Check( storage.At( 2 ) );
		ZeltoRelocateTypedValues( storage.At( 2 ), storage.At( 2 + COUNT ), storage.At( 1 ) ); // down, overlapping
		Check( storage.At( 1 ) );
		ZeltoRelocateTypedValues( storage.At( 1 ), storage.At( 1 + COUNT ), storage.At( 1 ) ); // onto itself
		Check( storage.At( 1 ) );
		Destroy( storage.At( 1 ) );
	}
	EXPECT_EQ( LiveBlocks(), nBefore );
}

} // namespace
