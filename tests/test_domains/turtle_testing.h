// Turtle graphs written in code: a program of turtle steps becomes the graph's Go hook, and the kit makes a
// turtle-graphics instance over it through the system.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/graph_builder.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/handles/strong_handle.h"
#include "zelto_system/system/zelto_system.h"
#include "zelto_system/test_domains/turtle_graphics.h"

namespace turtle_testing
{

using graphkit::Code;
using graphkit::Int;
using graphkit::Table;
using graphkit::Text;

// An expected segment: from (x1, y1) to (x2, y2) in the colour.
struct Segment
{
	float x1, y1, x2, y2;
	Color colour;
};

constexpr Color kWhite{ 255, 255, 255, 255 };
constexpr float kTolerance = 1e-4f;

// The segments, from the first on, are the expected ones within the tolerance.
inline void ExpectSegments( const CUtlVector<ZeltoTurtleGraphicsLine_t> &lines, const std::vector<Segment> &expected, const std::string &name,
	int nFirst = 0 )
{
	ASSERT_EQ( lines.Count() - nFirst, int( expected.size() ) ) << name;
	for ( int i = nFirst; i < lines.Count(); ++i )
	{
		const ZeltoTurtleGraphicsLine_t &line = lines[ i ];
		const Segment &want = expected[ size_t( i - nFirst ) ];
		EXPECT_NEAR( line.from.x, want.x1, kTolerance ) << name << " segment " << i;
		EXPECT_NEAR( line.from.y, want.y1, kTolerance ) << name << " segment " << i;
		EXPECT_NEAR( line.to.x, want.x2, kTolerance ) << name << " segment " << i;
		EXPECT_NEAR( line.to.y, want.y2, kTolerance ) << name << " segment " << i;
		EXPECT_EQ( line.colour.GetARGB(), want.colour.GetARGB() ) << name << " segment " << i;
	}
}

// One step of a turtle program: a cursor method and its argument ("Move" 10, "SetColor" with rgba), or "Child": an
// asynchronous call of the method that the program's child steps make.
struct Step
{
	std::string m_Method;
	double m_flValue = 0.0;
	std::vector<int> m_Color = {};
};

inline graphkit::Doc InvokeMap( const char *pszArg, int nRegister )
{
	return Table( { { "m_Inparams", pszArg ? Table( { { pszArg, Int( nRegister ) } } ) : Table( {} ) }, { "m_Outparams", Table( {} ) } } );
}

// Chunk c runs the steps, then returns.
inline void AddSteps( graphkit::GraphBuilder &graph, int c, const std::vector<Step> &steps, int nChildMethodNode )
{
	graphkit::ChunkBuilder &chunk = graph.Chunk( c );
	const int f = chunk.AddRegister( "ZVAL_FLOAT", "f" );
	const int color = chunk.AddRegister( "ZVAL_COLOR_RGB", "color" );
	int nNode = 100 * ( c + 1 );
	for ( const Step &step : steps )
	{
		const int i = chunk.InstructionCount();
		if ( step.m_Method == "Child" )
		{
			chunk.Add( Code::ZELTO_CALL_ASYNC_FIRE ).Chunk( 1 ).Dest( 0 ).CallInfo( graph.AddCallInfo( nNode, nChildMethodNode, c, i ) ).Node( nNode );
			++nNode;
			continue;
		}
		const std::string binding = "CZeltoTurtleGraphicsCursor::" + step.m_Method;
		const char *pszArg = nullptr;
		int nArg = -1;
		if ( step.m_Method == "Move" || step.m_Method == "Turn" )
		{
			chunk.Add( Code::GET_CONST ).R0( f ).Const( graph.AddConstant( "ZVAL_FLOAT", graphkit::Double( step.m_flValue ) ) ).Node( nNode++ );
			pszArg = step.m_Method == "Move" ? "flDistance" : "flDegrees";
			nArg = f;
		}
		else if ( step.m_Method == "SetColor" )
		{
			std::vector<graphkit::Doc> rgba;
			for ( int n : step.m_Color )
				rgba.push_back( Int( n ) );
			chunk.Add( Code::GET_CONST ).R0( color ).Const( graph.AddConstant( "ZVAL_COLOR_RGB", graphkit::Array( rgba ) ) ).Node( nNode++ );
			pszArg = "color";
			nArg = color;
		}
		const int nInvoke = chunk.InstructionCount();
		chunk.Add( Code::LIBRARY_INVOKE ).Invoke( graph.AddInvokeBinding( binding.c_str(), -1, c, nInvoke, InvokeMap( pszArg, nArg ) ) ).Node( nNode++ );
	}
	chunk.Add( Code::RETURN_VOID ).Node( nNode );
}

// A turtle graph: its Go hook runs the steps in chunk 0; a "Child" step launches a child cursor into chunk 1, which
// runs the child steps.
inline graphkit::GraphBuilder TurtleGraph( const std::vector<Step> &steps, const std::vector<Step> &childSteps = {} )
{
	graphkit::GraphBuilder graph( "TurtleGraphics" );
	graph.AddChunk();
	graph.AddChunk();
	constexpr int kChildMethodNode = 50;
	AddSteps( graph, 0, steps, kChildMethodNode );
	AddSteps( graph, 1, childSteps, kChildMethodNode );
	graph.AddCell( Table( { { "_class", Text( "CZeltoCell_Inflow_GraphHook" ) }, { "m_nEditorNodeID", Int( 1 ) }, { "m_EntryChunk", Int( 0 ) },
		{ "m_HookName", Text( ZELTO_TURTLE_GRAPHICS_GO_HOOK ) } } ) );
	graph.AddCell( Table( { { "_class", Text( "CZeltoCell_Inflow_Method" ) }, { "m_nEditorNodeID", Int( kChildMethodNode ) },
		{ "m_MethodName", Text( "Branch" ) }, { "m_EntryChunk", Int( 1 ) } } ) );
	return graph;
}

// Destroys an instance through its host interface.
struct InterfaceDelete
{
	void operator()( IZeltoGraphInstance_TurtleGraphics *p ) const { delete p; }
};
using TurtlePtr = std::unique_ptr<IZeltoGraphInstance_TurtleGraphics, InterfaceDelete>;

class TurtleTest : public ::testing::Test
{
protected:
	TurtleTest() { CZeltoDomainScopeLoader::GetRegistrationListHead()->EnsureMapsBuilt(); }

	// A turtle-graphics instance over the graph, made the way a host makes one.
	TurtlePtr Instantiate( const graphkit::GraphBuilder &graph )
	{
		std::string error;
		ResourceBinding_t *pBinding = m_Kit.LoadResource( graph, nullptr, &error );
		EXPECT_NE( pBinding, nullptr ) << error;
		if ( !pBinding )
			return nullptr;
		CStrongHandle hDef( pBinding );
		TurtlePtr pTurtle( m_Kit.System()->RestoreTurtleGraphicsInstance( hDef, nullptr ) );
		EXPECT_NE( pTurtle, nullptr );
		return pTurtle;
	}

	graphkit::GraphKit m_Kit;
};

} // namespace turtle_testing
