// Requirement states on a cursor: stored per requirement cell, found per outflow by state class and store position,
// handed back to their cells on release or when the cursor goes away, and reported to a debugger.
#include <string>
#include <vector>

#include "runtime/cursor_flow_testing.h"
#include "zelto_system/graphdef/cell_base.h"
#include "zelto_system/graphdef/outflow_with_requirements.h"
#include "zelto_system/runtime/cursor_requirement_store.h"

namespace
{

using namespace flow_testing;
using graphkit::GraphBuilder;
using graphkit::Int;
using graphkit::Table;
using graphkit::Text;

// A requirement cell whose states name their cell; it counts the states alive.
class TestRequirementCell : public CZeltoCell_BaseRequirement
{
public:
	TestRequirementCell( int32_t nNodeID, const char *pszStateClass, int &nLive, bool bCreates = true )
		: m_pszStateClass( pszStateClass ), m_nLive( nLive ), m_bCreates( bCreates )
	{
		m_nEditorNodeID = nNodeID;
	}
	const SchemaClassInfo_t *GetSchemaClassBinding() const override { return g_SchemaClass_CZeltoCell_BaseRequirement.m_pBinding; }
	void *CreateRequirementState() const override
	{
		if ( !m_bCreates )
			return nullptr;
		++m_nLive;
		return new std::string( std::to_string( m_nEditorNodeID ) );
	}
	const char *GetRequirementStateClassName() const override { return m_pszStateClass; }
	void DestroyRequirementState( void *pState ) const override
	{
		--m_nLive;
		delete static_cast<std::string *>( pState );
	}

private:
	const char *m_pszStateClass;
	int &m_nLive;
	bool m_bCreates;
};

std::string StateText( const void *pState )
{
	return *static_cast<const std::string *>( pState );
}

// A graph with a method cell at node 40 (no requirement cell); the test's requirement cells join its cell list
// while the test runs.
class CursorRequirements : public FlowTest
{
protected:
	void SetUp() override
	{
		GraphBuilder graph;
		graph.AddChunk().Add( Code::RETURN_VOID );
		graph.AddCell( Table( { { "_class", Text( "CZeltoCell_Inflow_Method" ) }, { "m_nEditorNodeID", Int( 40 ) }, { "m_MethodName", Text( "M" ) } } ) );
		m_pInstance = &InstantiateCounting( graph );
		m_pDef = const_cast<CZeltoGraphDef *>( m_pInstance->GetGraphDef() );
		for ( TestRequirementCell *pCell : { &m_A, &m_B, &m_Silent, &m_A2, &m_SharedA, &m_SharedB, &m_AtMethodNode } )
			m_pDef->m_Cells.AddToTail( pCell );
	}
	void TearDown() override
	{
		// The definition frees its own cells only.
		m_pDef->m_Cells.SetCount( 1 );
	}

	int m_nLive = 0;
	TestRequirementCell m_A{ 20, "CriteriaA", m_nLive };
	TestRequirementCell m_B{ 21, "CriteriaB", m_nLive };
	TestRequirementCell m_Silent{ 22, "CriteriaA", m_nLive, false };
	TestRequirementCell m_A2{ 23, "CriteriaA", m_nLive };
	// Cells sharing a node id: two requirement cells of node 50, and one of the method cell's node.
	int m_nLiveShared = 0;
	TestRequirementCell m_SharedA{ 50, "CriteriaA", m_nLive };
	TestRequirementCell m_SharedB{ 50, "CriteriaB", m_nLiveShared };
	TestRequirementCell m_AtMethodNode{ 40, "CriteriaA", m_nLiveShared };
	CountingInstance *m_pInstance = nullptr;
	CZeltoGraphDef *m_pDef = nullptr;
};

TEST_F( CursorRequirements, StatesAreStoredInOrderAndFoundByClassAndPosition )
{
	CursorPtr pCursor( m_pInstance->CreateCursor( nullptr ) );
	EXPECT_EQ( pCursor->StoreRequirementObject( &m_Silent ), nullptr );
	EXPECT_EQ( pCursor->GetRequirementStore(), nullptr ) << "a cell that makes no state leaves the store absent";

	// Store positions 0, 1, 2: A, B, A2.
	void *pA = pCursor->StoreRequirementObject( &m_A );
	void *pB = pCursor->StoreRequirementObject( &m_B );
	void *pA2 = pCursor->StoreRequirementObject( &m_A2 );
	ASSERT_NE( pCursor->GetRequirementStore(), nullptr );
	EXPECT_EQ( pCursor->GetRequirementStore()->m_NodeIDs.Count(), 3 );
	EXPECT_EQ( pCursor->GetRequirementStore()->m_NodeIDs[ 2 ], 23 );
	EXPECT_EQ( StateText( pA ), "20" );

	struct Case
	{
		const char *m_pszWhat;
		std::vector<int32_t> m_NodeIDs, m_Positions;
		const char *m_pszClass;
		std::vector<void *> m_Expected;
	};
	const Case cases[] = {
		{ "one node of the class", { 20, 21 }, { 0, 1 }, "CriteriaA", { pA } },
		{ "the class ignores case", { 20, 21 }, { 0, 1 }, "criteriab", { pB } },
		{ "the position decides the state", { 23, 20 }, { 2, 0 }, "CriteriaA", { pA2, pA } },
		{ "a node without cell or of another kind", { 77, 40, 20 }, { 0, 0, 0 }, "CriteriaA", { pA } },
		{ "positions outside the store or missing", { 20, 23, 20 }, { 3, -1 }, "CriteriaA", {} },
		{ "a position at the state of another node", { 20, 23 }, { 2, 0 }, "CriteriaA", {} },
		{ "no class matches", { 20, 21 }, { 0, 1 }, "Other", {} },
	};
	for ( const Case &c : cases )
	{
		OutflowWithRequirements_t outflow;
		for ( const int32_t nNodeID : c.m_NodeIDs )
			outflow.m_RequirementNodeIDs.AddToTail( nNodeID );
		for ( const int32_t nPosition : c.m_Positions )
			outflow.m_nCursorStateBlockIndex.AddToTail( nPosition );
		CUtlVector<void *> states;
		states.AddToTail( nullptr ); // found states are appended
		pCursor->FindRequirementObjects( outflow, c.m_pszClass, states );
		std::vector<void *> found( states.begin() + 1, states.end() );
		EXPECT_EQ( found, c.m_Expected ) << c.m_pszWhat;
	}
}

TEST_F( CursorRequirements, ReleaseHandsEveryStateBackOnceAndADestroyedCursorReleasesWhatItHolds )
{
	CursorPtr pCursor( m_pInstance->CreateCursor( nullptr ) );
	CUtlVector<void *> states;
	pCursor->FindRequirementObjects( OutflowWithRequirements_t(), "CriteriaA", states );
	EXPECT_EQ( states.Count(), 0 ) << "nothing stored, nothing found";

	pCursor->StoreRequirementObject( &m_A );
	pCursor->StoreRequirementObject( &m_B );
	EXPECT_EQ( m_nLive, 2 );
	pCursor->ReleaseRequirementStates();
	EXPECT_EQ( m_nLive, 0 );
	EXPECT_EQ( pCursor->GetRequirementStore(), nullptr );
	pCursor->ReleaseRequirementStates();
	EXPECT_EQ( m_nLive, 0 );

	// Stored, never released: running and yielded cursors alike give their states back when they go.
	pCursor->StoreRequirementObject( &m_A );
	pCursor.reset();
	EXPECT_EQ( m_nLive, 0 );
	CZeltoExecCursor *pYielded = m_pInstance->CreateCursor( nullptr );
	pYielded->StoreRequirementObject( &m_B );
	pYielded->Yield( nullptr );
	delete pYielded;
	EXPECT_EQ( m_nLive, 0 );
}

// A node's first cell does not speak for the others of its node id: each state is found by the kind of the cell that
// stored it and goes back to that cell, also where the node's first cell is no requirement cell at all.
TEST_F( CursorRequirements, AStateIsReadAndReleasedByTheCellThatStoredIt )
{
	CursorPtr pCursor( m_pInstance->CreateCursor( nullptr ) );
	void *pA = pCursor->StoreRequirementObject( &m_SharedA );
	void *pB = pCursor->StoreRequirementObject( &m_SharedB );
	void *pAtMethod = pCursor->StoreRequirementObject( &m_AtMethodNode );
	OutflowWithRequirements_t outflow;
	for ( const int32_t nNodeID : { 50, 50, 40 } )
		outflow.m_RequirementNodeIDs.AddToTail( nNodeID );
	for ( const int32_t nPosition : { 0, 1, 2 } )
		outflow.m_nCursorStateBlockIndex.AddToTail( nPosition );
	CUtlVector<void *> a, b;
	pCursor->FindRequirementObjects( outflow, "CriteriaA", a );
	pCursor->FindRequirementObjects( outflow, "CriteriaB", b );
	EXPECT_EQ( std::vector<void *>( a.begin(), a.end() ), ( std::vector<void *>{ pA, pAtMethod } ) );
	EXPECT_EQ( std::vector<void *>( b.begin(), b.end() ), std::vector<void *>{ pB } );

	pCursor->ReleaseRequirementStates();
	EXPECT_EQ( m_nLive, 0 );
	EXPECT_EQ( m_nLiveShared, 0 ) << "no state leaks or goes to another cell";
}

TEST_F( CursorRequirements, ResultsReachOnlyAnAttachedDebuggerAndNeverForNodeMinusOne )
{
	CursorPtr pCursor( m_pInstance->CreateCursor( nullptr ) );
	pCursor->ReportRequirementResult( 20, true ); // no debugger: nothing to tell
	RecordingDebugger debugger;
	m_pInstance->m_pDebugger = &debugger;
	pCursor->ReportRequirementResult( 20, true );
	pCursor->ReportRequirementResult( -1, false );
	pCursor->ReportRequirementResult( 21, false );
	m_pInstance->m_pDebugger = nullptr;
	EXPECT_EQ( debugger.m_Calls, ( std::vector<std::string>{ "requirement 20 passed", "requirement 21 failed" } ) );
}

} // namespace
