// Graphs that call the test libraries: results kept in graph variables for the test to read, and graphs of the
// turtle-graphics domain, another domain than the test domain, run through its Go hook.
#pragma once

#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "support/test_domain_kit.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/handles/strong_handle.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/system/zelto_system.h"
#include "zelto_system/test_domains/turtle_graphics.h"

namespace library_testing
{

// Stores the register in a new variable of the graph (of the register's type; its value before is the type's
// default); the variable's index.
inline int Keep( tdkit::TestGraph &graph, tdkit::Entry &entry, const char *pszVariable, const char *pszType, int nRegister )
{
	const int v = graph.Builder().AddVariable( pszVariable, pszType, graphkit::Null() );
	entry.Chunk().Add( graphkit::Code::SET_VAR ).R0( nRegister ).Var( v ).Node( entry.NewNode() );
	return v;
}

// A new register of the entry holding the variable's value.
inline int Recall( tdkit::Entry &entry, int nVariable, const char *pszType )
{
	const int r = entry.Register( pszType );
	entry.Chunk().Add( graphkit::Code::GET_VAR ).R0( r ).Var( nVariable ).Node( entry.NewNode() );
	return r;
}

// The variable's value in the instance, as its type's plain value (T's bytes); T() when it has no such variable.
template <typename T> T Kept( const CBaseZeltoGraphInstance &instance, const char *pszVariable )
{
	const int32_t nVar = instance.GetGraphDef() ? instance.GetGraphDef()->FindVariableByName( pszVariable ) : -1;
	EXPECT_GE( nVar, 0 ) << pszVariable;
	T value{};
	if ( nVar < 0 )
		return value;
	CZeltoVariant out;
	instance.GetVariableValue( nVar, out );
	if ( !out.IsEmpty() )
		memcpy( &value, out.GetDataPointer(), sizeof( T ) );
	return value;
}

struct TurtleDelete
{
	void operator()( IZeltoGraphInstance_TurtleGraphics *p ) const { delete p; }
};
using TurtlePtr = std::unique_ptr<IZeltoGraphInstance_TurtleGraphics, TurtleDelete>;

// A turtle-graphics instance over the graph (of the domain "TurtleGraphics", its steps in the hook
// ZELTO_TURTLE_GRAPHICS_GO_HOOK); a failed load or creation fails the test.
inline TurtlePtr TurtleInstance( tdkit::TestDomainKit &kit, tdkit::TestGraph &graph )
{
	std::string error;
	ResourceBinding_t *pBinding = kit.Graphs().LoadResource( graph.Build(), nullptr, &error );
	EXPECT_NE( pBinding, nullptr ) << error;
	if ( !pBinding )
		return nullptr;
	TurtlePtr pTurtle( kit.System().RestoreTurtleGraphicsInstance( CStrongHandle( pBinding ), nullptr ) );
	EXPECT_NE( pTurtle, nullptr );
	return pTurtle;
}

} // namespace library_testing
