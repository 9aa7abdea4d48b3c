// Graphs that call the test libraries: results kept in graph variables for the test to read.
#pragma once

#include <cstring>

#include <gtest/gtest.h>

#include "support/test_domain_kit.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/runtime/graph_instance.h"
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

} // namespace library_testing
