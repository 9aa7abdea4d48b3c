// The cycle cells: their members and instance states (reflected), the choice of output and their inflows.
#include "zelto_system/cells/cycle_cells.h"

#include "kovo0/random.h"
#include "zelto_system/graphdef/cell_class_glue.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/host_interfaces.h"

namespace
{

// The shuffle bag: an array of integers in the document, full unsigned integers in memory. A member that is not an
// array reads as the empty bag; an element that does not convert reports to the context and reads its converted
// value.
template <typename V> struct ZeltoShuffleBagKind : ZeltoMemberKindBase
{
	static SchemaType_t *SchemaType( const CZeltoSchemaFieldTypes &types )
	{
		return types.Collection( "CUtlLeanVector", int32_t( sizeof( V ) ), int32_t( alignof( V ) ), int32_t( sizeof( uint32_t ) ),
			types.Builtin( SCHEMA_BUILTIN_UINT32 ), &ZeltoCheckedLeanVectorAccessor<uint32_t> );
	}
	static bool IsEmpty( const V &bag ) { return bag.Count() == 0; }
	static void Write( COV3TransferSaveContext &context, const COV3MemberName &name, const V &bag )
	{
		Orvane3 *pArray = context.AddMember( name );
		pArray->SetArrayCount( bag.Count() );
		for ( int i = 0; i < bag.Count(); ++i )
			pArray->GetArrayElement( i )->SetUInt64( bag[ i ] );
	}
	static void Read( COV3TransferLoadContext &context, const Orvane3 &node, V &bag )
	{
		Orvane3 &array = const_cast<Orvane3 &>( node ); // read only; packed arrays are normalised on the way
		const int nCount = array.IsArray() ? array.GetArrayCount() : 0;
		bag.SetCount( nCount );
		for ( int i = 0; i < nCount; ++i )
		{
			context.PushArrayIndex( i );
			bag[ i ] = array.GetArrayElement( i )->GetUInt32Checked( &context, 0 );
			context.PopPath();
		}
	}
};

// x modulo n in 0 .. n - 1, for any x (n > 0).
int32_t WrapIndex( int32_t x, int32_t n )
{
	const int32_t r = x % n;
	return r < 0 ? r + n : r;
}

} // namespace

template <> struct ZeltoReflection<CZeltoCell_Outflow_CycleOrdered> : ZeltoCellReflection<CZeltoCell_Outflow_CycleOrdered, CZeltoCell_BaseFlow>
{
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_Outputs ) }; }
};

template <> struct ZeltoReflection<CZeltoCell_Outflow_CycleRandom> : ZeltoCellReflection<CZeltoCell_Outflow_CycleRandom, CZeltoCell_BaseFlow>
{
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_Outputs ) }; }
};

template <> struct ZeltoReflection<CZeltoCell_Outflow_CycleShuffled> : ZeltoCellReflection<CZeltoCell_Outflow_CycleShuffled, CZeltoCell_BaseFlow>
{
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_Outputs ) }; }
};

template <>
struct ZeltoReflection<CZeltoCell_Outflow_CycleOrdered::InstanceState_t> : ZeltoRecordReflection<CZeltoCell_Outflow_CycleOrdered::InstanceState_t>
{
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_nNextIndex ) }; }
};

template <>
struct ZeltoReflection<CZeltoCell_Outflow_CycleShuffled::InstanceState_t> : ZeltoRecordReflection<CZeltoCell_Outflow_CycleShuffled::InstanceState_t>
{
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER_AS( m_Shuffle, ZeltoShuffleBagKind ), ZELTO_MEMBER( m_nNextShuffle ) }; }
};

ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_Outflow_CycleOrdered )
ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_Outflow_CycleRandom )
ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_Outflow_CycleShuffled )
ZELTO_DEFINE_REFLECTED_RECORD_AS( CZeltoCell_Outflow_CycleOrdered::InstanceState_t, CZeltoCell_Outflow_CycleOrdered_InstanceState_t,
	"CZeltoCell_Outflow_CycleOrdered::InstanceState_t" )
ZELTO_DEFINE_REFLECTED_RECORD_AS( CZeltoCell_Outflow_CycleShuffled::InstanceState_t, CZeltoCell_Outflow_CycleShuffled_InstanceState_t,
	"CZeltoCell_Outflow_CycleShuffled::InstanceState_t" )

// ---- Choosing the output ----

int32_t CZeltoCell_Outflow_CycleOrdered::TakeNextOutput( InstanceState_t *pState ) const
{
	const int32_t n = m_Outputs.Count();
	Assert( n > 0 );
	if ( !pState )
		return 0;
	const int32_t i = WrapIndex( pState->m_nNextIndex, n );
	// Not reduced: after the last output it holds n, which the next run wraps to 0.
	pState->m_nNextIndex = i + 1;
	return i;
}

namespace
{

// Whether the bag holds each of the n outputs once. Entries below n leave the top bit free (n is an i32), so it marks
// the outputs seen in place and is cleared again: no allocation on the run path.
bool IsPermutationOfOutputs( CUtlLeanVector<uint32_t> &bag, int32_t n )
{
	constexpr uint32_t kSeen = 0x80000000u;
	if ( bag.Count() != n )
		return false;
	for ( int32_t k = 0; k < n; ++k )
	{
		if ( bag[ k ] >= uint32_t( n ) )
			return false;
	}
	bool bDistinct = true;
	for ( int32_t k = 0; k < n && bDistinct; ++k )
	{
		uint32_t &seen = bag[ int32_t( bag[ k ] & ~kSeen ) ];
		bDistinct = ( seen & kSeen ) == 0;
		seen |= kSeen;
	}
	for ( int32_t k = 0; k < n; ++k )
		bag[ k ] &= ~kSeen;
	return bDistinct;
}

} // namespace

int32_t CZeltoCell_Outflow_CycleShuffled::TakeNextOutput( InstanceState_t *pState ) const
{
	const int32_t n = m_Outputs.Count();
	Assert( n > 0 );
	if ( n == 1 )
		return 0; // the state is neither read nor written
	if ( !pState )
		return RandomInt( 0, n - 1 );

	CUtlLeanVector<uint32_t> &bag = pState->m_Shuffle;
	if ( !IsPermutationOfOutputs( bag, n ) )
	{
		// The first run, a changed number of outputs, or a restored bag that names outputs the cell lacks or names
		// one twice (it would never take some other).
		bag.SetCount( n );
		for ( int32_t k = 0; k < n; ++k )
			bag[ k ] = uint32_t( k );
	}

	int32_t p = pState->m_nNextShuffle;
	int32_t r;
	if ( p >= 0 && p < n )
		r = RandomInt( p, n - 1 );
	else
	{
		// A new sweep: the last position holds the output the sweep before took last, which is not drawn first.
		pState->m_nNextShuffle = p = 0;
		r = RandomInt( 0, n - 2 );
	}
	const uint32_t nChosen = bag[ r ];
	bag[ r ] = bag[ p ];
	bag[ p ] = nChosen;
	pState->m_nNextShuffle = p + 1;
	return int32_t( nChosen );
}

// ---- Inflows ----

namespace
{

// Without outputs the cursor goes on after the invoke and no state is touched.
template <typename Cell>
int32_t RunCycle( CBaseZeltoGraphInstance *, CZeltoExecCursor *pCursor, void *pObject, const ZeltoHostInterfaceSet_t *pHosts, CZeltoArgumentFrame *,
	uint64_t, CZeltoArgumentFrame * )
{
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	const Cell &cell = *static_cast<const Cell *>( pObject );
	const int32_t n = cell.m_Outputs.Count();
	if ( n == 0 )
		return ZELTO_INVOKE_OK;
	int32_t i;
	if constexpr ( requires { typename Cell::InstanceState_t; } )
	{
		CBaseZeltoGraphInstance *pInstance = pHosts->Cursor()->GetGraphInstance();
		i = cell.TakeNextOutput( ZeltoCellInstanceState( cell, pInstance ) );
	}
	else
		i = RandomInt( 0, n - 1 );
	pCursor->JumpToOutflow( cell.m_Outputs[ i ], nullptr );
	return ZELTO_INVOKE_OK;
}

constexpr uint64_t kCursorFlow = ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_CURSOR;

} // namespace

const ZeltoFunctionBinding_t g_CZeltoCell_Outflow_CycleOrdered_Bindings[ 1 ] = {
	{ "CZeltoCell_Outflow_CycleOrdered::Run", "Run", "", nullptr, nullptr, 0, nullptr, kCursorFlow, 0, &RunCycle<CZeltoCell_Outflow_CycleOrdered> },
};

const ZeltoFunctionBinding_t g_CZeltoCell_Outflow_CycleRandom_Bindings[ 1 ] = {
	{ "CZeltoCell_Outflow_CycleRandom::Run", "Run", "", nullptr, nullptr, 0, nullptr, kCursorFlow, 0, &RunCycle<CZeltoCell_Outflow_CycleRandom> },
};

const ZeltoFunctionBinding_t g_CZeltoCell_Outflow_CycleShuffled_Bindings[ 1 ] = {
	{ "CZeltoCell_Outflow_CycleShuffled::Run", "Run", "", nullptr, nullptr, 0, nullptr, kCursorFlow, 0, &RunCycle<CZeltoCell_Outflow_CycleShuffled> },
};
