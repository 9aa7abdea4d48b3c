// A cell's functions run only on cells of their class: every function a cell class registers, invoked on a cell of
// another class (the method cell a graph enters through, a cell whose class the module does not have), leaves its
// instruction NOP, and running the graph calls nothing. The same holds for a definition that a hot reload brings in.
// The kit loads minimally, so none of this is reported (the report itself is the post-load tests' concern).
#include <string>
#include <vector>

#include "support/test_domain_kit.h"
#include "testkit.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/graphdef/cell_base.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/system/zelto_system.h"
#include "zelto_system/values/schema_registration.h"

namespace
{

using graphkit::Code;
using graphkit::Int;
using graphkit::Table;
using graphkit::Text;

constexpr int kMethodCell = 0;
constexpr int kUnknownCell = 1;
const char kUnknownClass[] = "CZeltoCell_NotInThisModule";

struct CellFunction
{
	std::string m_ClassName;
	std::string m_BindingName;
};

// Every function of every cell class's table, in registration order.
std::vector<CellFunction> RegisteredCellFunctions()
{
	std::vector<CellFunction> functions;
	for ( const ZeltoFunctionBindingRegistration_t *pNode = ZeltoGetFunctionBindingRegistrations(); pNode; pNode = pNode->m_pNext )
	{
		if ( pNode->m_nKind != ZELTO_BINDING_TABLE_KIND_CELL )
			continue;
		for ( int32_t i = 0; i < pNode->m_nBindingCount; ++i )
		{
			if ( pNode->m_pBindings[ i ].m_pfnInvoke )
				functions.push_back( { pNode->m_pszClassName, pNode->m_pBindings[ i ].m_pszBindingName } );
		}
	}
	return functions;
}

const SchemaClassInfo_t *DeclaredClass( const char *pszName )
{
	ISchemaTypeScope *pScope = ZeltoGetSchemaTypeScope();
	const SchemaType_t *pType = pScope ? pScope->FindDeclaredClass( pszName ) : nullptr;
	return pType ? pType->m_pClassInfo : nullptr;
}

bool ReportsNop( const testkit::LogCapture &log ) { return log.ChannelText( "Zelto" ).find( "converting to NOP" ) != std::string::npos; }

// Method "Run" (cell 0): one invoke of the function on cell nCell, then a return. Cell 1 loads as an unknown cell.
graphkit::GraphBuilder InvokeOnCell( const char *pszFunction, int nCell )
{
	graphkit::GraphBuilder graph( "TestDomain" );
	graphkit::ChunkBuilder &chunk = graph.AddChunk();
	chunk.Add( Code::CELL_INVOKE ).Invoke( graph.AddInvokeBinding( pszFunction, nCell, 0, 0 ) ).Node( 1 );
	chunk.Add( Code::RETURN_VOID ).Node( 1 );
	graph.AddCell( Table( { { "_class", Text( "CZeltoCell_Inflow_Method" ) }, { "m_nEditorNodeID", Int( 1 ) }, { "m_EntryChunk", Int( 0 ) },
		{ "m_MethodName", Text( "Run" ) } } ) );
	graph.AddCell( Table( { { "_class", Text( kUnknownClass ) }, { "m_nEditorNodeID", Int( 2 ) } } ) );
	return graph;
}

std::string FixturePath() { return std::string( ZELTO_TEST_DATA_DIR ) + "/class_checks/wait_on_method_cell.ov3"; }

TEST( CellInvokeClass, NoCellFunctionRunsOnTheMethodCellOrAnUnknownCell )
{
	tdkit::TestDomainKit kit;
	const std::vector<CellFunction> functions = RegisteredCellFunctions();
	// The module's standard and test cells; more may come, none may go unnoticed.
	EXPECT_GE( functions.size(), 52u );
	const SchemaClassInfo_t *pMethodClass = DeclaredClass( "CZeltoCell_Inflow_Method" );
	ASSERT_NE( pMethodClass, nullptr );

	int nRuns = 0;
	for ( const CellFunction &function : functions )
	{
		const SchemaClassInfo_t *pTableClass = DeclaredClass( function.m_ClassName.c_str() );
		EXPECT_NE( pTableClass, nullptr ) << function.m_ClassName << " is not a declared class";
		for ( const int nCell : { kMethodCell, kUnknownCell } )
		{
			SCOPED_TRACE( function.m_BindingName + " on cell " + std::to_string( nCell ) );
			// A function of a base class of the method cell's would be its own; the module registers none.
			ASSERT_FALSE( nCell == kMethodCell && ZeltoSchemaIsDerivedFrom( pMethodClass, pTableClass ) );

			testkit::LogCapture log;
			std::string error;
			ResourceBinding_t *pBinding = kit.Graphs().LoadResource( InvokeOnCell( function.m_BindingName.c_str(), nCell ), nullptr, &error );
			ASSERT_NE( pBinding, nullptr ) << error;
			const CZeltoGraphDef &def = *static_cast<const CZeltoGraphDef *>( pBinding->m_pData );
			EXPECT_EQ( def.m_Chunks[ 0 ]->m_Instructions[ 0 ].m_nCode, Code::NOP );
			EXPECT_FALSE( ReportsNop( log ) ) << log.AllText();

			log.Clear();
			IZeltoGraphInstance_TestDomain &td = kit.CreateOn( pBinding );
			EXPECT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
			kit.Frames( td, 2, 0.5 );
			EXPECT_EQ( td.GetYieldedCursorCount(), 0 );
			EXPECT_EQ( td.GetTracepointCount(), 0 );
			EXPECT_EQ( log.ChannelText( "Zelto" ), "" );
			EXPECT_EQ( log.AssertionCount(), 0 );
			kit.Destroy( td );
			++nRuns;
		}
	}
	EXPECT_EQ( nRuns, 2 * int( functions.size() ) );
}

TEST( CellInvokeClass, AFunctionRunsOnACellOfItsClass )
{
	// The check lets the function's own cell through: the wait cell waits.
	tdkit::TestDomainKit kit;
	graphkit::GraphBuilder graph = InvokeOnCell( "CZeltoCell_Inflow_Wait::Wait", 2 );
	graph.AddCell( Table( { { "_class", Text( "CZeltoCell_Inflow_Wait" ) }, { "m_nEditorNodeID", Int( 3 ) },
		{ "m_WakeResume", Table( { { "m_nDestChunk", Int( 0 ) }, { "m_nInstruction", Int( 1 ) } } ) } } ) );
	testkit::LogCapture log;
	ResourceBinding_t *pBinding = kit.Graphs().LoadResource( graph );
	ASSERT_NE( pBinding, nullptr );
	EXPECT_EQ( static_cast<const CZeltoGraphDef *>( pBinding->m_pData )->m_Chunks[ 0 ]->m_Instructions[ 0 ].m_nCode, Code::CELL_INVOKE );
	IZeltoGraphInstance_TestDomain &td = kit.CreateOn( pBinding );
	EXPECT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	EXPECT_EQ( td.GetYieldedCursorCount(), 1 );
	kit.Frames( td, 1, 0.5 );
	EXPECT_EQ( td.GetYieldedCursorCount(), 0 );
}

TEST( CellInvokeClass, TheWaitOfAMethodCellIsNop )
{
	tdkit::TestDomainKit kit;
	IZeltoGraphInstance_TestDomain &td = kit.CreateFromFile( FixturePath() );
	EXPECT_EQ( td.GetGraphDef()->m_Chunks[ 0 ]->m_Instructions[ 0 ].m_nCode, Code::NOP );
	EXPECT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	EXPECT_EQ( td.GetYieldedCursorCount(), 0 );
}

TEST( CellInvokeClass, AHotReloadOntoTheWaitOfAMethodCellMakesItNop )
{
	// Version 1 waits in a wait cell; the edit on disk binds the wait to the method cell and drops the wait cell.
	tdkit::TestDomainKit kit;
	graphkit::GraphBuilder waits( "TestDomain" );
	graphkit::ChunkBuilder &chunk = waits.AddChunk();
	chunk.Add( Code::CELL_INVOKE ).Invoke( waits.AddInvokeBinding( "CZeltoCell_Inflow_Wait::Wait", 1, 0, 0 ) ).Node( 2 );
	chunk.Add( Code::RETURN_VOID ).Node( 1 );
	waits.AddCell( Table( { { "_class", Text( "CZeltoCell_Inflow_Method" ) }, { "m_nEditorNodeID", Int( 1 ) }, { "m_EntryChunk", Int( 0 ) },
		{ "m_MethodName", Text( "Run" ) } } ) );
	waits.AddCell( Table( { { "_class", Text( "CZeltoCell_Inflow_Wait" ) }, { "m_nEditorNodeID", Int( 2 ) },
		{ "m_WakeResume", Table( { { "m_nDestChunk", Int( 0 ) }, { "m_nInstruction", Int( 1 ) } } ) } } ) );
	const char kName[] = "reloaded_wait.vzelto";
	ResourceBinding_t *pBinding = kit.Graphs().LoadResource( waits, kName );
	ASSERT_NE( pBinding, nullptr );
	IZeltoGraphInstance_TestDomain &td = kit.CreateOn( pBinding );
	EXPECT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	ASSERT_EQ( td.GetYieldedCursorCount(), 1 );

	kit.Graphs().WriteResourceText( testkit::ReadFile( FixturePath() ), kName );
	{
		testkit::LogCapture log; // the waiting cursor has no wait to go back to
		int nFailed = -1;
		EXPECT_EQ( kit.Graphs().ReloadChangedResources( &nFailed ), 1 );
		EXPECT_EQ( nFailed, 0 );
		EXPECT_TRUE( log.Contains( "failed to restore yielded cursor" ) ) << log.AllText();
	}
	EXPECT_EQ( td.GetYieldedCursorCount(), 0 );
	EXPECT_EQ( td.GetGraphDef()->m_Chunks[ 0 ]->m_Instructions[ 0 ].m_nCode, Code::NOP );
	EXPECT_TRUE( td.CallMethodByName( "Run", nullptr, nullptr, nullptr ) );
	kit.Frames( td, 2, 0.5 );
	EXPECT_EQ( td.GetYieldedCursorCount(), 0 );
}

} // namespace
