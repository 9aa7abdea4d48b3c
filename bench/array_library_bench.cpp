// The array library next to std::vector<int> doing the same work:
//  - appending 1,000,000 ints one at a time to an empty array, a = ArrayAppend( a, n ) with a moved in and the result
//    written back into it: once through the library function itself (its argument frames bound as the invoke path
//    binds them: the array and the result in place, the element in a variant of the frame's own), once through
//    LIBRARY_INVOKE from a loaded chunk (the invoke path reading its register map at every call), against
//    push_back;
//  - shuffling a 100,000-element array (the same draws of the core library's random stream, swapped the same way);
//  - finding an element of a 100,000-element array that only its last element matches, against std::find.
// The ratios are printed at the end; appending must stay amortised constant time, and the aim for the library
// function is within 3x of push_back.
#include <algorithm>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_chunk_world.h"
#include "kovo0/random.h"
#include "zelto_system/libraries/array_library.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/runtime/invoke_instructions.h"
#include "zelto_system/values/typed_array.h"

namespace
{

constexpr int32_t kAppendCount = 1000000;
constexpr int32_t kSearchCount = 100000;

const ZeltoFunctionBinding_t &Binding( const char *pszName )
{
	const ZeltoFunctionBinding_t *pBindings = ZeltoArraylib_GetBindings();
	for ( int32_t i = 0; i < ZELTO_ARRAYLIB_BINDING_COUNT; ++i )
	{
		if ( strcmp( pBindings[ i ].m_pszBindingName, pszName ) == 0 )
			return pBindings[ i ];
	}
	Plat_FatalError( "no binding %s\n", pszName );
}

CZeltoValueFullType IntArrayType()
{
	CZeltoValueFullType type( ZVAL_ARRAY );
	type.m_pElementType->SetType( ZVAL_INT );
	return type;
}

// One library call with its frames bound once, as the invoke path binds a call site whose array comes from a
// register: the array's value is argument 0 and, for an array result, result 0 (an int result is the frame's own).
struct BoundCall_t
{
	BoundCall_t( const char *pszName, ZeltoTypedArrayHeader_t **ppArray ) : m_Binding( Binding( pszName ) )
	{
		m_Args = m_Binding.m_pfnGetArgs();
		m_Results = m_Binding.m_pfnGetOutputs();
		m_Inputs.SetSignature( &m_Args );
		m_Inputs.EnsureArgumentCount( m_Args.m_nCount - 1 );
		m_Inputs.BindArgumentToStorage( 0, m_Type, ppArray );
		m_Outputs.SetSignature( &m_Results );
		m_Outputs.EnsureArgumentCount( 0 );
		if ( m_Results.m_pParams[ 0 ].m_Type.m_nType == ZVAL_ARRAY )
			m_Outputs.BindArgumentToStorage( 0, m_Type, ppArray );
	}
	// The element argument (a variant of the frame's own holding an int); its value may be changed in place.
	int32_t *SetElement( int32_t i, int32_t n )
	{
		CZeltoVariant value;
		value.SetInt( n );
		m_Inputs.SetArgument( m_Args.m_pParams[ i ].m_Name, i, value, CZeltoValueFullType() );
		CZeltoVariant *pElement = static_cast<CZeltoVariant *>( m_Inputs.GetArgumentValue( i ) );
		return static_cast<int32_t *>( pElement->GetDataPointer() );
	}
	void Run( uint64_t nMovableMask ) { m_Binding.m_pfnInvoke( nullptr, nullptr, nullptr, nullptr, &m_Inputs, nMovableMask, &m_Outputs ); }

	const ZeltoFunctionBinding_t &m_Binding;
	const CZeltoValueFullType m_Type = IntArrayType();
	ZeltoBindingParamList_t m_Args, m_Results;
	CZeltoArgumentFrame m_Inputs, m_Outputs;
};

// An int array value of count elements 0, 1, 2, ...
ZeltoTypedArrayHeader_t *MakeInts( const CZeltoValueFullType &type, int32_t nCount )
{
	ZeltoTypedArrayHeader_t *pBlock = nullptr;
	ZeltoTypedArray_MakeUnique( &pBlock, type );
	ZeltoTypedArray_Resize( pBlock, type, nCount );
	int32_t *pElements = static_cast<int32_t *>( pBlock->m_pElements );
	for ( int32_t i = 0; i < nCount; ++i )
		pElements[ i ] = i;
	return pBlock;
}

// ---- Appending ----

void BM_ArrayAppend_Library( benchmark::State &state )
{
	ZeltoTypedArrayHeader_t *pArray = nullptr;
	BoundCall_t call( "CZeltoArraylib::ArrayAppend", &pArray );
	int32_t *pElement = call.SetElement( 1, 0 );
	for ( auto _ : state )
	{
		for ( int32_t n = 0; n < kAppendCount; ++n )
		{
			*pElement = n;
			call.Run( 1 );
		}
		benchmark::DoNotOptimize( pArray );
		if ( ZeltoTypedArray_GetCount( pArray ) != kAppendCount || static_cast<const int32_t *>( pArray->m_pElements )[ kAppendCount - 1 ] != kAppendCount - 1 )
			state.SkipWithError( "the appends did not arrive" );
		ZeltoTypedArray_Release( &pArray, call.m_Type );
	}
	state.SetItemsProcessed( state.iterations() * kAppendCount );
}
BENCHMARK( BM_ArrayAppend_Library )->Unit( benchmark::kMillisecond );

// A new vector each iteration grows from empty like the array; its memory comes back from the allocator warm (the
// blocks freed by the last iteration), as the array's does, so that neither side pays fresh pages the other does not.
void BM_StdVector_PushBack( benchmark::State &state )
{
	{
		std::vector<int32_t> warm;
		for ( int32_t n = 0; n < kAppendCount; ++n )
			warm.push_back( n );
	}
	for ( auto _ : state )
	{
		std::vector<int32_t> values;
		for ( int32_t n = 0; n < kAppendCount; ++n )
		{
			values.push_back( n );
			benchmark::ClobberMemory();
		}
		benchmark::DoNotOptimize( values.data() );
		if ( values.size() != size_t( kAppendCount ) || values.back() != kAppendCount - 1 )
			state.SkipWithError( "the appends did not arrive" );
	}
	state.SetItemsProcessed( state.iterations() * kAppendCount );
}
BENCHMARK( BM_StdVector_PushBack )->Unit( benchmark::kMillisecond );

// One chunk: register 0 an int array, register 1 an int; r0 := ArrayAppend( r0 (movable), r1 ).
const char kDocument[] = "%ov3-text 1 vzelto_c2 {0a77a200-ffb7-471f-a0b3-137267336f06}\n"
						 "{\n"
						 "\tm_DomainIdentifier = \"BenchDomain\"\n"
						 "\tm_Chunks = [ { m_Instructions = [\n"
						 "\t\t{ m_nCode = \"LIBRARY_INVOKE\", m_nInvokeBindingIndex = i32 0 }\n"
						 "\t\t{ m_nCode = \"RETURN_VOID\" }\n"
						 "\t] m_Registers = [\n"
						 "\t\t{ m_nReg = i32 0, m_Type = \"ZVAL_ARRAY:ZVAL_INT\" } { m_nReg = i32 1, m_Type = \"ZVAL_INT\" }\n"
						 "\t] } ]\n"
						 "\tm_InvokeBindings = [\n"
						 "\t\t{ m_RegisterMap = { m_Inparams = { a = i32 0, element = i32 1 }, m_InparamsWhichCanBeMoved = { a = i32 0 },\n"
						 "\t\t                    m_Outparams = { retval = i32 0 } },\n"
						 "\t\t  m_FuncName = \"CZeltoArraylib::ArrayAppend\", m_nCellIndex = i32 -1, m_nSrcChunk = i32 0, m_nSrcInstruction = i32 0 }\n"
						 "\t]\n"
						 "}\n";

bench::ChunkWorld_t &World()
{
	static bench::ChunkWorld_t s_World( kDocument, sizeof( kDocument ) - 1, "bench/array.vzelto" );
	return s_World;
}

void BM_ArrayAppend_LibraryInvoke( benchmark::State &state )
{
	bench::ChunkWorld_t &world = World();
	if ( !world.m_pCursor )
	{
		state.SkipWithError( "the definition did not load" );
		return;
	}
	const ZGDInstruction_t &instruction = world.Instruction( 0 );
	CZeltoRegisterFile &frame = world.Frame();
	const ZeltoTypedArrayHeader_t *const pEmpty = nullptr;
	for ( auto _ : state )
	{
		for ( int32_t n = 0; n < kAppendCount; ++n )
		{
			frame.WriteRegisterFromValue( 1, &n );
			ZeltoExecuteLibraryInvoke( world.m_pCursor, world.m_pDef, &instruction );
		}
		const ZeltoTypedArrayHeader_t *pArray = *static_cast<ZeltoTypedArrayHeader_t *const *>( frame.GetRegisterAddress( 0 ) );
		if ( ZeltoTypedArray_GetCount( pArray ) != kAppendCount || static_cast<const int32_t *>( pArray->m_pElements )[ kAppendCount - 1 ] != kAppendCount - 1 )
			state.SkipWithError( "the appends did not arrive" );
		frame.WriteRegisterFromValue( 0, &pEmpty );
	}
	state.SetItemsProcessed( state.iterations() * kAppendCount );
}
BENCHMARK( BM_ArrayAppend_LibraryInvoke )->Unit( benchmark::kMillisecond );

// ---- Shuffling and finding ----

void BM_ArrayShuffle_Library( benchmark::State &state )
{
	ZeltoTypedArrayHeader_t *pArray = MakeInts( IntArrayType(), kSearchCount );
	BoundCall_t call( "CZeltoArraylib::ArrayShuffle", &pArray );
	RandomSeed( 1 );
	for ( auto _ : state )
	{
		call.Run( 1 );
		benchmark::DoNotOptimize( pArray );
	}
	ZeltoTypedArray_Release( &pArray, call.m_Type );
	state.SetItemsProcessed( state.iterations() * kSearchCount );
}
BENCHMARK( BM_ArrayShuffle_Library )->Unit( benchmark::kMicrosecond );

void BM_StdVector_Shuffle( benchmark::State &state )
{
	std::vector<int32_t> values( kSearchCount );
	for ( int32_t i = 0; i < kSearchCount; ++i )
		values[ size_t( i ) ] = i;
	RandomSeed( 1 );
	for ( auto _ : state )
	{
		const int32_t n = int32_t( values.size() );
		for ( int32_t i = 0; i < n; ++i )
		{
			const int32_t j = RandomInt( i, n - 1 );
			if ( j != i )
				std::swap( values[ size_t( i ) ], values[ size_t( j ) ] );
		}
		benchmark::DoNotOptimize( values.data() );
	}
	state.SetItemsProcessed( state.iterations() * kSearchCount );
}
BENCHMARK( BM_StdVector_Shuffle )->Unit( benchmark::kMicrosecond );

void BM_ArrayFind_Library( benchmark::State &state )
{
	ZeltoTypedArrayHeader_t *pArray = MakeInts( IntArrayType(), kSearchCount );
	BoundCall_t call( "CZeltoArraylib::ArrayFindElementMatching", &pArray );
	call.SetElement( 1, kSearchCount - 1 );
	for ( auto _ : state )
	{
		call.Run( 0 );
		if ( *static_cast<const int32_t *>( call.m_Outputs.GetArgumentValue( 0 ) ) != kSearchCount - 1 )
			state.SkipWithError( "the element was not found" );
	}
	ZeltoTypedArray_Release( &pArray, call.m_Type );
	state.SetItemsProcessed( state.iterations() * kSearchCount );
}
BENCHMARK( BM_ArrayFind_Library )->Unit( benchmark::kMicrosecond );

void BM_StdVector_Find( benchmark::State &state )
{
	std::vector<int32_t> values( kSearchCount );
	for ( int32_t i = 0; i < kSearchCount; ++i )
		values[ size_t( i ) ] = i;
	int32_t nWanted = kSearchCount - 1;
	for ( auto _ : state )
	{
		benchmark::DoNotOptimize( nWanted );
		const auto it = std::find( values.begin(), values.end(), nWanted );
		benchmark::DoNotOptimize( it );
		if ( it - values.begin() != kSearchCount - 1 )
			state.SkipWithError( "the element was not found" );
	}
	state.SetItemsProcessed( state.iterations() * kSearchCount );
}
BENCHMARK( BM_StdVector_Find )->Unit( benchmark::kMicrosecond );

} // namespace

int main( int argc, char **argv )
{
	benchmark::Initialize( &argc, argv );
	if ( benchmark::ReportUnrecognizedArguments( argc, argv ) )
		return 1;
	CBenchModule module;
	bench::CRatioReporter reporter;
	benchmark::RunSpecifiedBenchmarks( &reporter );
	reporter.PrintRatio( "BM_ArrayAppend_Library", "BM_StdVector_PushBack", "append, library function / push_back", " (aim: within 3)" );
	reporter.PrintRatio( "BM_ArrayAppend_LibraryInvoke", "BM_StdVector_PushBack", "append, LIBRARY_INVOKE / push_back", "" );
	reporter.PrintRatio( "BM_ArrayShuffle_Library", "BM_StdVector_Shuffle", "shuffle, library function / std::vector", "" );
	reporter.PrintRatio( "BM_ArrayFind_Library", "BM_StdVector_Find", "find, library function / std::find", "" );
	benchmark::Shutdown();
	return 0;
}
