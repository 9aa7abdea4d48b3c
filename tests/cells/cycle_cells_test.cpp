// The cycle cells in loaded graphs: the output each run takes, the instance state that carries the ordered counter
// and the shuffle bag across runs and across a save and restore of the instance, and restored states the cells never
// make themselves.
#include <algorithm>
#include <set>

#include "cells/cells_graph_testing.h"
#include "graphdef/graphdef_documents.h"
#include "kovo0/random.h"
#include "zelto_system/cells/cycle_cells.h"
#include "zelto_system/graphdef/graphdef.h"

namespace
{

using namespace cellgraph;

constexpr int kCycleNodeID = 1;
constexpr int kNoOutput = -1;   // the flow went on after the invoke
constexpr int kReturned = -2;   // the output led nowhere: the cursor left its frame without a value

// Chunk 0: the cycle's Run, then "return -1" for a flow that goes on after it; output i returns i. An output listed
// as -1 leads nowhere.
GraphBuilder CycleGraph( const char *pszClass, std::vector<int> outputs )
{
	GraphBuilder graph( "HostDomain" );
	graphkit::ChunkBuilder &chunk = graph.AddChunk();
	const int v = chunk.AddRegister( "ZVAL_INT", "v" );
	chunk.Add( Code::CELL_INVOKE ).Invoke( graph.AddInvokeBinding( ( std::string( pszClass ) + "::Run" ).c_str(), 0, 0, 0 ) ).Node( kCycleNodeID );
	auto returnValue = [ & ]( int nValue ) {
		chunk.Add( Code::GET_CONST ).R0( v ).Const( graph.AddConstant( "ZVAL_INT", Int( nValue ) ) ).Node( 10 + chunk.InstructionCount() );
		chunk.Add( Code::RETURN_VALUE ).R0( v ).Node( 10 + chunk.InstructionCount() );
	};
	returnValue( kNoOutput );
	std::vector<Doc> connections;
	for ( size_t i = 0; i < outputs.size(); ++i )
	{
		const bool bNowhere = outputs[ i ] < 0;
		connections.push_back( Table( { { "m_nDestChunk", Int( bNowhere ? -1 : 0 ) }, { "m_nInstruction", Int( bNowhere ? -1 : chunk.InstructionCount() ) } } ) );
		if ( !bNowhere )
			returnValue( int( i ) );
	}
	graph.AddCell( Table( { { "_class", Text( pszClass ) }, { "m_nEditorNodeID", Int( kCycleNodeID ) }, { "m_Outputs", graphkit::Array( connections ) } } ) );
	graph.AddCell( Hook( "run", 0, 2 ) );
	return graph;
}

GraphBuilder CycleGraph( const char *pszClass, int nOutputs )
{
	std::vector<int> outputs( size_t( nOutputs ), 0 );
	return CycleGraph( pszClass, outputs );
}

class CycleCells : public CellGraphTest
{
protected:
	int Run( CBaseZeltoGraphInstance &instance )
	{
		const CZeltoVariant result = Fire( instance, "run" );
		if ( result.IsEmpty() )
			return kReturned;
		EXPECT_EQ( result.GetType().m_nType, ZVAL_INT );
		return *static_cast<const int32_t *>( result.GetDataPointer() );
	}
	std::vector<int> Runs( CBaseZeltoGraphInstance &instance, int nCount )
	{
		std::vector<int> taken;
		for ( int i = 0; i < nCount; ++i )
			taken.push_back( Run( instance ) );
		return taken;
	}

	static const CZeltoCell_Base &Cell( const CBaseZeltoGraphInstance &instance ) { return *instance.GetGraphDef()->m_Cells[ 0 ]; }
	template <typename State> static State &StateOf( CBaseZeltoGraphInstance &instance )
	{
		return *reinterpret_cast<State *>( instance.GetStorage() + Cell( instance ).m_nInstanceStateOffset.m_Value );
	}

	// The cell's state document as the instance's save writes it.
	static std::string SavedState( CBaseZeltoGraphInstance &instance, graphdef_testing::CDocument &document )
	{
		document.Root()->MakeEmptyTable();
		COV3TransferSaveContext context;
		context.PushNode( document.Root() );
		Cell( instance ).SaveInstanceState( instance.GetStorage() + Cell( instance ).m_nInstanceStateOffset.m_Value, context );
		context.PopNode();
		EXPECT_TRUE( context.IsOk() ) << context.GetErrorString();
		return document.Describe();
	}

	// A new instance of the graph restored with the cell's state document (private "_cells", under its node id).
	RecordingInstance &Restored( const GraphBuilder &graph, const Doc &state, std::string *pErrors = nullptr )
	{
		graphdef_testing::CDocument privateDocument( Table( { { "_cells", Table( { { std::to_string( kCycleNodeID ), state } } ) } } ) );
		CZeltoGraphLoadContext context;
		context.SetDocument( ZeltoVariableKeysSource_t::PRIVATE, privateDocument.Root() );
		RecordingInstance &instance = Instantiate( graph, &context );
		if ( pErrors )
			*pErrors = context.GetLoadContext().GetErrorString();
		return instance;
	}
};

TEST_F( CycleCells, OrderedTakesItsOutputsInTurnAndKeepsItsCounterPerInstance )
{
	const GraphBuilder graph = CycleGraph( "CZeltoCell_Outflow_CycleOrdered", 3 );
	RecordingInstance &first = Instantiate( graph );
	RecordingInstance &second = Instantiate( graph );
	EXPECT_EQ( Runs( first, 3 ), ( std::vector<int>{ 0, 1, 2 } ) );
	graphdef_testing::CDocument document;
	EXPECT_EQ( SavedState( first, document ), "{m_nNextIndex: 3}" ) << "stored after the jump, not wrapped";
	EXPECT_EQ( Runs( second, 1 ), ( std::vector<int>{ 0 } ) ) << "each instance has its own counter";
	EXPECT_EQ( Runs( first, 1 ), ( std::vector<int>{ 0 } ) );
	EXPECT_EQ( SavedState( first, document ), "{m_nNextIndex: 1}" );

	// Saved and restored into a new instance: it goes on where the saved one stood.
	EXPECT_EQ( Runs( first, 1 ), ( std::vector<int>{ 1 } ) );
	RecordingInstance &restored = Restored( graph, Table( { { "m_nNextIndex", Int( 2 ) } } ) );
	EXPECT_EQ( Runs( restored, 4 ), ( std::vector<int>{ 2, 0, 1, 2 } ) );

	// One output: always taken, and the counter still stored.
	RecordingInstance &single = Restored( CycleGraph( "CZeltoCell_Outflow_CycleOrdered", 1 ), Table( { { "m_nNextIndex", Int( 5 ) } } ) );
	EXPECT_EQ( Runs( single, 2 ), ( std::vector<int>{ 0, 0 } ) );
	EXPECT_EQ( SavedState( single, document ), "{m_nNextIndex: 1}" );
}

// Restored counters the cell never writes itself wrap into the outputs like any other; an absent one is 0.
TEST_F( CycleCells, OrderedRestoredWithAnyCounterSelectsAnOutput )
{
	const GraphBuilder graph = CycleGraph( "CZeltoCell_Outflow_CycleOrdered", 3 );
	const struct
	{
		Doc m_State;
		std::vector<int> m_Expected;
		const char *m_pszSaved; // after the runs
	} kCases[] = {
		{ Table( { { "m_nNextIndex", Int( 4 ) } } ), { 1, 2 }, "{m_nNextIndex: 3}" }, // 4 mod 3, and 2 is stored
		{ Table( { { "m_nNextIndex", Int( -1 ) } } ), { 2, 0 }, "{m_nNextIndex: 1}" },
		{ Table( { { "m_nNextIndex", Int( INT32_MIN ) } } ), { 1, 2 }, "{m_nNextIndex: 3}" },
		{ Table( {} ), { 0, 1 }, "{m_nNextIndex: 2}" },
	};
	for ( const auto &c : kCases )
	{
		RecordingInstance &instance = Restored( graph, c.m_State );
		EXPECT_EQ( Runs( instance, 2 ), c.m_Expected ) << graphdef_testing::CDocument( c.m_State ).Describe();
		graphdef_testing::CDocument document;
		EXPECT_EQ( SavedState( instance, document ), c.m_pszSaved );
	}
}

TEST_F( CycleCells, WithoutOutputsTheFlowGoesOnAndAnOutputLeadingNowhereLeavesTheFrame )
{
	for ( const char *pszClass : { "CZeltoCell_Outflow_CycleOrdered", "CZeltoCell_Outflow_CycleRandom", "CZeltoCell_Outflow_CycleShuffled" } )
	{
		SCOPED_TRACE( pszClass );
		RecordingInstance &none = Instantiate( CycleGraph( pszClass, 0 ) );
		EXPECT_EQ( Runs( none, 2 ), ( std::vector<int>{ kNoOutput, kNoOutput } ) );
		RecordingInstance &nowhere = Instantiate( CycleGraph( pszClass, std::vector<int>{ -1 } ) );
		EXPECT_EQ( Run( nowhere ), kReturned );
		EXPECT_TRUE( nowhere.m_YieldedCursors.IsEmpty() );
	}
	// The ordered cell's state is untouched by a run without outputs.
	RecordingInstance &none = Instantiate( CycleGraph( "CZeltoCell_Outflow_CycleOrdered", 0 ) );
	Run( none );
	EXPECT_EQ( StateOf<CZeltoCell_Outflow_CycleOrdered::InstanceState_t>( none ).m_nNextIndex, 0 );
}

// Random draws each output from the seeded stream; with one output it always takes it.
TEST_F( CycleCells, RandomDrawsFromTheSeededStream )
{
	RecordingInstance &instance = Instantiate( CycleGraph( "CZeltoCell_Outflow_CycleRandom", 4 ) );
	RandomSeed( 1234 );
	std::vector<int> expected;
	for ( int i = 0; i < 40; ++i )
		expected.push_back( RandomInt( 0, 3 ) );
	RandomSeed( 1234 );
	const std::vector<int> taken = Runs( instance, 40 );
	EXPECT_EQ( taken, expected );
	EXPECT_EQ( std::set<int>( taken.begin(), taken.end() ).size(), 4u ) << "every output comes up";

	RecordingInstance &single = Instantiate( CycleGraph( "CZeltoCell_Outflow_CycleRandom", 1 ) );
	EXPECT_EQ( Runs( single, 5 ), std::vector<int>( 5, 0 ) );
}

// Every sweep of n runs takes every output once, and a sweep never starts with the output the sweep before ended with.
TEST_F( CycleCells, ShuffledTakesEveryOutputOncePerSweep )
{
	for ( int n : { 2, 3, 5, 9 } ) // 9: the bag grows past the room inside the state
	{
		SCOPED_TRACE( n );
		RecordingInstance &instance = Instantiate( CycleGraph( "CZeltoCell_Outflow_CycleShuffled", n ) );
		RandomSeed( 77 + uint32_t( n ) );
		const std::vector<int> taken = Runs( instance, n * 30 );
		std::vector<int> expectedSweep;
		for ( int k = 0; k < n; ++k )
			expectedSweep.push_back( k );
		for ( int s = 0; s < 30; ++s )
		{
			std::vector<int> sweep( taken.begin() + s * n, taken.begin() + ( s + 1 ) * n );
			if ( s > 0 )
			{
				EXPECT_NE( sweep.front(), taken[ size_t( s * n - 1 ) ] ) << "sweep " << s;
			}
			if ( n == 2 && s > 0 )
			{
				EXPECT_EQ( sweep, std::vector<int>( taken.begin(), taken.begin() + 2 ) ) << "two outputs: every sweep repeats the first";
			}
			std::sort( sweep.begin(), sweep.end() );
			EXPECT_EQ( sweep, expectedSweep ) << "sweep " << s;
		}
	}
}

// The bag and the sweep position survive a save and restore: the restored instance draws exactly what the saved one
// would have drawn from the same point of the random stream.
TEST_F( CycleCells, ShuffledGoesOnAcrossASaveAndRestore )
{
	const GraphBuilder graph = CycleGraph( "CZeltoCell_Outflow_CycleShuffled", 4 );
	RecordingInstance &saved = Instantiate( graph );
	RandomSeed( 5 );
	Runs( saved, 6 );
	graphdef_testing::CDocument document;
	const std::string state = SavedState( saved, document );
	const auto &bag = StateOf<CZeltoCell_Outflow_CycleShuffled::InstanceState_t>( saved );
	std::string expected = "{m_Shuffle: [";
	for ( int k = 0; k < 4; ++k )
		expected += ( k ? ", " : "" ) + std::to_string( bag.m_Shuffle[ k ] ) + "u";
	EXPECT_EQ( state, expected + "], m_nNextShuffle: 2}" );

	// The saved document read back the way an instance restore reads it.
	CZeltoCell_Outflow_CycleShuffled::InstanceState_t copy;
	{
		COV3TransferLoadContext context;
		context.PushNode( document.Root() );
		copy.LoadFromOV3( context );
		context.PopNode();
		EXPECT_TRUE( context.IsOk() ) << context.GetErrorString();
	}
	ASSERT_EQ( copy.m_Shuffle.Count(), 4 );
	std::vector<Doc> entries;
	for ( int k = 0; k < 4; ++k )
		entries.push_back( Int( int32_t( copy.m_Shuffle[ k ] ) ) );
	RecordingInstance &restored = Restored( graph, Table( { { "m_Shuffle", graphkit::Array( entries ) }, { "m_nNextShuffle", Int( copy.m_nNextShuffle ) } } ) );

	RandomSeed( 99 );
	const std::vector<int> fromSaved = Runs( saved, 10 );
	RandomSeed( 99 );
	EXPECT_EQ( Runs( restored, 10 ), fromSaved );
}

// Restored bags the cell never makes itself: a bag that does not fit the outputs or names one twice is refilled in
// order, a sweep position outside the bag starts a new sweep; a valid one goes on from its position.
TEST_F( CycleCells, ShuffledRestoredWithAnyBagSelectsOnlyItsOutputs )
{
	const GraphBuilder graph = CycleGraph( "CZeltoCell_Outflow_CycleShuffled", 3 );
	auto bag = []( std::vector<int> entries, int nNext ) {
		std::vector<Doc> docs;
		for ( int e : entries )
			docs.push_back( Int( e ) );
		return Table( { { "m_Shuffle", graphkit::Array( docs ) }, { "m_nNextShuffle", Int( nNext ) } } );
	};
	const struct
	{
		const char *m_pszName;
		Doc m_State;
		std::set<int> m_FirstTaken; // what the next run may take
	} kCases[] = {
		{ "a sweep under way", bag( { 2, 0, 1 }, 1 ), { 0, 1 } },
		{ "an entry past the outputs", bag( { 2, 7, 1 }, 1 ), { 1, 2 } },
		{ "too few entries", bag( { 2, 0 }, 1 ), { 1, 2 } },
		{ "a repeated entry", bag( { 0, 0, 1 }, 1 ), { 1, 2 } },
		{ "a negative position", bag( { 2, 0, 1 }, -5 ), { 2, 0 } },
		{ "a position past the bag", bag( { 2, 0, 1 }, 3 ), { 2, 0 } },
		{ "no bag", Table( {} ), { 0, 1, 2 } },
		{ "a bag that is no array", Table( { { "m_Shuffle", Int( 3 ) }, { "m_nNextShuffle", Int( 0 ) } } ), { 0, 1, 2 } },
	};
	for ( const auto &c : kCases )
	{
		SCOPED_TRACE( c.m_pszName );
		RecordingInstance &instance = Restored( graph, c.m_State );
		for ( uint32_t seed = 0; seed < 8; ++seed )
		{
			const auto &state = StateOf<CZeltoCell_Outflow_CycleShuffled::InstanceState_t>( instance );
			std::vector<uint32_t> before( state.m_Shuffle.begin(), state.m_Shuffle.end() );
			const int32_t nPosition = state.m_nNextShuffle;
			RandomSeed( seed );
			const int nTaken = Run( instance );
			EXPECT_TRUE( c.m_FirstTaken.count( nTaken ) ) << nTaken;
			// Put the state back for the next seed.
			auto &mutableState = StateOf<CZeltoCell_Outflow_CycleShuffled::InstanceState_t>( instance );
			mutableState.m_Shuffle.SetCount( int( before.size() ) );
			for ( size_t k = 0; k < before.size(); ++k )
				mutableState.m_Shuffle[ int( k ) ] = before[ k ];
			mutableState.m_nNextShuffle = nPosition;
		}
	}
}

// A single output never touches the state: a restored bag keeps its count and contents.
TEST_F( CycleCells, ShuffledWithOneOutputLeavesItsStateAlone )
{
	RecordingInstance &instance = Restored( CycleGraph( "CZeltoCell_Outflow_CycleShuffled", 1 ),
		Table( { { "m_Shuffle", graphkit::Array( { Int( 4 ), Int( 2 ) } ) }, { "m_nNextShuffle", Int( 1 ) } } ) );
	EXPECT_EQ( Runs( instance, 3 ), std::vector<int>( 3, 0 ) );
	graphdef_testing::CDocument document;
	EXPECT_EQ( SavedState( instance, document ), "{m_Shuffle: [4u, 2u], m_nNextShuffle: 1}" );
}

// Bags of more outputs than a byte counts: every output takes its turn, and the document holds the full indices.
TEST_F( CycleCells, ShuffledBagsOfAnySizeTakeEveryOutput )
{
	constexpr int n = 300;
	RecordingInstance &instance = Instantiate( CycleGraph( "CZeltoCell_Outflow_CycleShuffled", n ) );
	RandomSeed( 3 );
	std::vector<int> sweep = Runs( instance, n );
	std::sort( sweep.begin(), sweep.end() );
	for ( int k = 0; k < n; ++k )
		ASSERT_EQ( sweep[ size_t( k ) ], k );
	graphdef_testing::CDocument document;
	SavedState( instance, document );
	const Orvane3 *pBag = document.Root()->FindMember( COV3MemberName::FromText( "m_Shuffle" ) );
	ASSERT_TRUE( pBag && pBag->IsArray() );
	EXPECT_EQ( pBag->GetArrayCount(), n );
}

// The cells' documents: defaults, and the outputs read back.
TEST_F( CycleCells, DefaultsAndOutputsInDocuments )
{
	Orvane3 *pDefaults = CZeltoCell_Outflow_CycleShuffled::GetOV3ClassDefaults().m_pDefaults;
	ASSERT_NE( pDefaults, nullptr );
	EXPECT_EQ( graphdef_testing::Describe( pDefaults ), "{_class: \"CZeltoCell_Outflow_CycleShuffled\", m_nEditorNodeID: -1, m_Outputs: []}" );
	EXPECT_EQ( graphdef_testing::Describe( CZeltoCell_Outflow_CycleShuffled::InstanceState_t::GetOV3ClassDefaults().m_pDefaults ),
		"{m_Shuffle: [], m_nNextShuffle: 0}" );
	EXPECT_EQ( graphdef_testing::Describe( CZeltoCell_Outflow_CycleOrdered::InstanceState_t::GetOV3ClassDefaults().m_pDefaults ), "{m_nNextIndex: 0}" );

	RecordingInstance &instance = Instantiate( CycleGraph( "CZeltoCell_Outflow_CycleRandom", 2 ) );
	const auto &cell = static_cast<const CZeltoCell_Outflow_CycleRandom &>( Cell( instance ) );
	ASSERT_EQ( cell.m_Outputs.Count(), 2 );
	EXPECT_EQ( cell.m_Outputs[ 1 ].m_nInstruction, 5 );
	EXPECT_FALSE( cell.GetInstanceStateLayout().HasState() );
}

} // namespace
