// Helpers of the system tests that run test-domain graphs with observable variables and save their instances.
#pragma once

#include <gtest/gtest.h>

#include "foundation/documents/ov3_transfer.h"
#include "graphdef/graphdef_documents.h"
#include "support/test_domain_kit.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/values/transfer_interfaces.h"

namespace observed_graphs
{

// An observable int variable "Health" (default 10) of editor node nNode, and an "OnHealth" entry that listens to it
// and traces "health" and the new value.
inline void AddObservedHealth( tdkit::TestGraph &graph, int nNode )
{
	using graphkit::Int;
	using graphkit::Table;
	using graphkit::Text;
	tdkit::Entry &listener = graph.Method( "OnHealth" );
	const int current = listener.Param( "current_value", "ZVAL_INT" );
	listener.Trace( "health" ).TraceValue( current );
	graphkit::GraphBuilder &builder = graph.Builder();
	const int health = builder.AddVariable( "Health", "ZVAL_INT", Int( 10 ), nNode );
	builder.SetVariableMember( health, "m_bIsObservable", graphkit::Bool( true ) );
	builder.AddCell( Table( { { "_class", Text( "CZeltoCell_Inflow_ObservableVariableListener" ) }, { "m_nEditorNodeID", Int( listener.NewNode() ) },
		{ "m_EntryChunk", Int( listener.ChunkIndex() ) },
		{ "m_RegisterMap", Table( { { "m_Outparams", Table( { { "current_value", Int( current ) } } ) } } ) },
		{ "m_nBlackboardReference", Int( builder.AddBlackboardReference( "", nNode ) ) } } ) );
}

// Saves the instance into the document's root (made an empty table) with the module's no-op interfaces; the context
// must stay clean.
inline void SaveWithNoOpInterfaces( const CBaseZeltoGraphInstance &instance, graphdef_testing::CDocument &document )
{
	COV3TransferSaveContext context;
	CZeltoInterfaceHelpers_Save_NoOp interfaces( context );
	document.Root()->MakeEmptyTable();
	context.PushNode( document.Root() );
	instance.SaveInstanceState( context );
	context.PopNode();
	EXPECT_TRUE( context.IsOk() ) << context.GetErrorString();
}

} // namespace observed_graphs
