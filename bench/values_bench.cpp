// Variants and typed arrays against std::variant and std::vector<int> doing the same work: copy, assign and
// destroy variants of a small type (an integer) and a large one (a transform, 32 bytes), and copy, write, build
// and append arrays of 10,000 integers.
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include <benchmark/benchmark.h>

#include "zelto_system/values/full_type.h"
#include "zelto_system/values/typed_array.h"
#include "zelto_system/values/typed_value.h"
#include "zelto_system/values/variant.h"

namespace
{

// Only fills a place in StdValue's list of alternatives; no benchmark here stores one.
struct Vec3
{
	float x, y, z;
};
// Eight floats make the 32 bytes of the large case. std::variant keeps them inside the object, so
// copying this alternative allocates nothing.
struct Transform
{
	float m_Values[ 8 ];
};
using StdValue = std::variant<std::monostate, bool, int32_t, float, std::string, Vec3, Transform>;

// Shared by both array families, so that they handle the same 40,000 bytes of elements.
constexpr int ARRAY_COUNT = 10000;

CZeltoVariant MakeVariant( bool bLarge )
{
	CZeltoVariant v;
	if ( bLarge )
	{
		// The type has to be set first: the data pointer is then that of a transform, with room
		// for the eight floats written below.
		v.SetType( CZeltoValueFullType( ZVAL_TRANSFORM ) );
		float *pValues = static_cast<float *>( v.GetDataPointer() );
		for ( int i = 0; i < 8; ++i )
			pValues[ i ] = float( i );
	}
	else
	{
		v.SetInt( 7 );
	}
	return v;
}

// Holds the same values as MakeVariant, 7 or the floats 0 to 7. The explicit int32_t picks that
// alternative by exact type.
StdValue MakeStdValue( bool bLarge )
{
	if ( !bLarge )
		return StdValue( int32_t( 7 ) );
	Transform t;
	for ( int i = 0; i < 8; ++i )
		t.m_Values[ i ] = float( i );
	return StdValue( t );
}

// ---- variants: state.range( 0 ) is 0 for the integer, 1 for the transform

void Zelto_VariantCopy( benchmark::State &state )
{
	const CZeltoVariant source = MakeVariant( state.range( 0 ) != 0 );
	for ( auto _ : state )
	{
		// The destructor runs at the end of the loop body, so an iteration times construction and
		// destruction together.
		CZeltoVariant copy( source ); // copied, then destroyed
		benchmark::DoNotOptimize( copy.GetDataPointer() );
	}
}

void Std_VariantCopy( benchmark::State &state )
{
	const StdValue source = MakeStdValue( state.range( 0 ) != 0 );
	for ( auto _ : state )
	{
		StdValue copy( source );
		benchmark::DoNotOptimize( copy );
	}
}

void Zelto_VariantAssign( benchmark::State &state )
{
	const CZeltoVariant source = MakeVariant( state.range( 0 ) != 0 );
	// Made with the same argument as the source, so the assignment in the loop keeps the type and
	// measures only replacing the value.
	CZeltoVariant target = MakeVariant( state.range( 0 ) != 0 );
	for ( auto _ : state )
	{
		target = source;
		benchmark::ClobberMemory();
	}
}

void Std_VariantAssign( benchmark::State &state )
{
	const StdValue source = MakeStdValue( state.range( 0 ) != 0 );
	StdValue target = MakeStdValue( state.range( 0 ) != 0 );
	for ( auto _ : state )
	{
		target = source;
		// Lets the address of target escape, so that ClobberMemory covers it and the assignment
		// can't be left out as unobserved.
		benchmark::DoNotOptimize( target );
		benchmark::ClobberMemory();
	}
}

// Assignments that change the type: the old value is destroyed and the new one created each time.
void Zelto_VariantAssignOtherType( benchmark::State &state )
{
	// An iteration makes two assignments, integer to transform and back, so its time covers two
	// type changes. Only the very first starts from an empty target.
	const CZeltoVariant small = MakeVariant( false ), large = MakeVariant( true );
	CZeltoVariant target;
	for ( auto _ : state )
	{
		target = large;
		benchmark::ClobberMemory();
		target = small;
		benchmark::ClobberMemory();
	}
}

void Std_VariantAssignOtherType( benchmark::State &state )
{
	const StdValue small = MakeStdValue( false ), large = MakeStdValue( true );
	StdValue target;
	for ( auto _ : state )
	{
		target = large;
		benchmark::DoNotOptimize( target );
		target = small;
		benchmark::DoNotOptimize( target );
	}
}

// A value of the type created and destroyed.
void Zelto_VariantCreateDestroy( benchmark::State &state )
{
	// Built outside the loop, so that constructing the type description isn't counted; the loop
	// times SetType and the variant's own lifetime.
	const CZeltoValueFullType type( state.range( 0 ) ? ZVAL_TRANSFORM : ZVAL_INT );
	for ( auto _ : state )
	{
		CZeltoVariant v;
		v.SetType( type );
		benchmark::DoNotOptimize( v.GetDataPointer() );
	}
}

void Std_VariantCreateDestroy( benchmark::State &state )
{
	bool bLarge = state.range( 0 ) != 0;
	for ( auto _ : state )
	{
		// Constructing in place without arguments value-initialises: the integer is 0 and the
		// eight floats are zeroed. The temporary becomes v directly, with no extra move.
		StdValue v = bLarge ? StdValue( std::in_place_type<Transform> ) : StdValue( std::in_place_type<int32_t> );
		benchmark::DoNotOptimize( v );
	}
}

// ---- arrays of 10,000 integers

class IntArray
{
public:
	IntArray() : m_Type( ZVAL_ARRAY ) { m_Type.m_pElementType->SetType( ZVAL_INT ); }
	// Gives up this object's hold on the block. m_Type is still alive here, since members are
	// destroyed after the destructor body. The benchmarks therefore copy the block through
	// ZeltoCopyTypedValue and not by copying an IntArray, which would duplicate the pointer alone.
	~IntArray() { ZeltoTypedArray_Release( &m_pBlock, m_Type ); }
	void Fill()
	{
		// Turns the initial null into a block, stored in m_pBlock, and makes it this array's own
		// before elements are written.
		ZeltoTypedArrayHeader_t *pBlock = ZeltoTypedArray_MakeUnique( &m_pBlock, m_Type );
		ZeltoTypedArray_Resize( pBlock, m_Type, ARRAY_COUNT );
		// Read after the resize, since storage for 10,000 elements need not be where it was
		// before.
		int32_t *pElements = static_cast<int32_t *>( pBlock->m_pElements );
		for ( int i = 0; i < ARRAY_COUNT; ++i )
			pElements[ i ] = i;
	}

	CZeltoValueFullType m_Type;
	// The array value is this pointer itself, which is why the typed-value functions receive its
	// address.
	ZeltoTypedArrayHeader_t *m_pBlock = nullptr;
};

std::vector<int> FilledVector()
{
	// The constructor zeroes the elements and the loop then overwrites them, so Std_ArrayBuild
	// times both passes.
	std::vector<int> v( ARRAY_COUNT );
	for ( int i = 0; i < ARRAY_COUNT; ++i )
		v[ i ] = i;
	return v;
}

// A copy (shares the block) and its destruction.
void Zelto_ArrayCopy( benchmark::State &state )
{
	IntArray source;
	source.Fill();
	for ( auto _ : state )
	{
		ZeltoTypedArrayHeader_t *pCopy = nullptr;
		ZeltoCopyTypedValue( source.m_Type, &source.m_pBlock, &pCopy );
		benchmark::DoNotOptimize( pCopy );
		// Needed in each iteration: pCopy is a bare pointer, so leaving scope wouldn't give back
		// its share of the block.
		ZeltoDestroyTypedValue( source.m_Type, &pCopy );
	}
}

void Std_ArrayCopy( benchmark::State &state )
{
	const std::vector<int> source = FilledVector();
	for ( auto _ : state )
	{
		// Allocates and copies all 10,000 elements, where the typed array only shares its block.
		std::vector<int> copy( source );
		benchmark::DoNotOptimize( copy.data() );
	}
}

// A copy, one element written (which unshares the copy), destruction.
void Zelto_ArrayCopyAndWrite( benchmark::State &state )
{
	IntArray source;
	source.Fill();
	for ( auto _ : state )
	{
		ZeltoTypedArrayHeader_t *pCopy = nullptr;
		ZeltoCopyTypedValue( source.m_Type, &source.m_pBlock, &pCopy );
		// Without this step the write would reach the source's block as well. Afterwards pCopy
		// refers to its own block, whose element 0 becomes 1 while the source keeps 0, and the
		// destroy call below ends that block.
		ZeltoTypedArrayHeader_t *pBlock = ZeltoTypedArray_MakeUnique( &pCopy, source.m_Type );
		static_cast<int32_t *>( pBlock->m_pElements )[ 0 ] = 1;
		benchmark::DoNotOptimize( pBlock->m_pElements );
		ZeltoDestroyTypedValue( source.m_Type, &pCopy );
	}
}

void Std_ArrayCopyAndWrite( benchmark::State &state )
{
	const std::vector<int> source = FilledVector();
	for ( auto _ : state )
	{
		std::vector<int> copy( source );
		copy[ 0 ] = 1;
		benchmark::DoNotOptimize( copy.data() );
	}
}

// Sized at once, every element written, destroyed.
void Zelto_ArrayBuild( benchmark::State &state )
{
	for ( auto _ : state )
	{
		// Declared inside the loop, so a fresh block is made and released in each iteration.
		IntArray array;
		array.Fill();
		benchmark::DoNotOptimize( array.m_pBlock->m_pElements );
	}
}

void Std_ArrayBuild( benchmark::State &state )
{
	for ( auto _ : state )
	{
		std::vector<int> v = FilledVector();
		benchmark::DoNotOptimize( v.data() );
	}
}

// Grown one element at a time, destroyed.
void Zelto_ArrayAppend( benchmark::State &state )
{
	for ( auto _ : state )
	{
		IntArray array;
		// Once is enough, as nothing shares the block while it grows.
		ZeltoTypedArrayHeader_t *pBlock = ZeltoTypedArray_MakeUnique( &array.m_pBlock, array.m_Type );
		for ( int i = 0; i < ARRAY_COUNT; ++i )
		{
			// Size i + 1 makes index i valid: the first pass resizes to 1 and writes element 0.
			// The element pointer is fetched again after each resize because growing may move the
			// storage.
			ZeltoTypedArray_Resize( pBlock, array.m_Type, i + 1 );
			static_cast<int32_t *>( pBlock->m_pElements )[ i ] = i;
		}
		benchmark::DoNotOptimize( pBlock->m_pElements );
	}
}

void Std_ArrayAppend( benchmark::State &state )
{
	for ( auto _ : state )
	{
		// No reserve, so the vector reallocates as it grows, which is part of what is compared.
		std::vector<int> v;
		for ( int i = 0; i < ARRAY_COUNT; ++i )
			v.push_back( i );
		benchmark::DoNotOptimize( v.data() );
	}
}

} // namespace

// The two Arg calls register two runs, integer and transform, reported with /0 and /1 after the
// name. A function that reads state.range( 0 ) needs them.
BENCHMARK( Zelto_VariantCopy )->Name( "values/VariantCopy/zelto" )->Arg( 0 )->Arg( 1 );
BENCHMARK( Std_VariantCopy )->Name( "values/VariantCopy/std" )->Arg( 0 )->Arg( 1 );
BENCHMARK( Zelto_VariantAssign )->Name( "values/VariantAssign/zelto" )->Arg( 0 )->Arg( 1 );
BENCHMARK( Std_VariantAssign )->Name( "values/VariantAssign/std" )->Arg( 0 )->Arg( 1 );
// No Arg here: both types are used within one iteration and the function doesn't read state.range.
BENCHMARK( Zelto_VariantAssignOtherType )->Name( "values/VariantAssignOtherType/zelto" );
BENCHMARK( Std_VariantAssignOtherType )->Name( "values/VariantAssignOtherType/std" );
BENCHMARK( Zelto_VariantCreateDestroy )->Name( "values/VariantCreateDestroy/zelto" )->Arg( 0 )->Arg( 1 );
BENCHMARK( Std_VariantCreateDestroy )->Name( "values/VariantCreateDestroy/std" )->Arg( 0 )->Arg( 1 );
// The array runs take no argument either, their size being fixed by ARRAY_COUNT.
BENCHMARK( Zelto_ArrayCopy )->Name( "values/ArrayCopy/zelto" );
BENCHMARK( Std_ArrayCopy )->Name( "values/ArrayCopy/std" );
BENCHMARK( Zelto_ArrayCopyAndWrite )->Name( "values/ArrayCopyAndWrite/zelto" );
BENCHMARK( Std_ArrayCopyAndWrite )->Name( "values/ArrayCopyAndWrite/std" );
BENCHMARK( Zelto_ArrayBuild )->Name( "values/ArrayBuild/zelto" );
BENCHMARK( Std_ArrayBuild )->Name( "values/ArrayBuild/std" );
BENCHMARK( Zelto_ArrayAppend )->Name( "values/ArrayAppend/zelto" );
BENCHMARK( Std_ArrayAppend )->Name( "values/ArrayAppend/std" );

BENCHMARK_MAIN();
