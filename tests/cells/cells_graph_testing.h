// Graphs of the base-domain cells run on an instance of a host domain: a graph hook enters the chunk that uses the
// cell, and its return value is what the test reads; the instance records the public outputs it is handed.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/graph_builder.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/graph_load_context.h"

namespace cellgraph
{

using graphkit::Code;
using graphkit::Doc;
using graphkit::Double;
using graphkit::GraphBuilder;
using graphkit::Int;
using graphkit::Table;
using graphkit::Text;

// An instance of "HostDomain" (and so of the base domain) that writes each public output as one line:
// "<index>" followed by " <name>=<int value>" per argument.
class RecordingInstance : public CBaseZeltoGraphInstance
{
public:
	const char *GetDomainName() const override { return "HostDomain"; }
	bool IsDomain( const ZeltoSymbol_t &domain, bool bForInit ) const override
	{
		return domain.m_Symbol == ZeltoSymbol_t( "HostDomain" ).m_Symbol || CBaseZeltoGraphInstance::IsDomain( domain, bForInit );
	}
	void OnPublicOutput( int32_t nOutput, CZeltoArgumentFrame *pArguments ) override
	{
		std::string line = std::to_string( nOutput );
		for ( int i = 0; pArguments && i < pArguments->GetArgumentCount(); ++i )
		{
			const void *pValue = pArguments->GetArgumentValue( i );
			line += std::string( " " ) + pArguments->GetArgumentName( i ).m_pText + "=" +
					( pValue ? std::to_string( *static_cast<const int32_t *>( pValue ) ) : std::string( "?" ) );
		}
		m_Outputs.push_back( line );
	}

	std::vector<std::string> m_Outputs;
};

inline Doc RegisterMap( std::vector<std::pair<std::string, Doc>> inputs, std::vector<std::pair<std::string, Doc>> outputs = {} )
{
	return Table( { { "m_Inparams", Table( std::move( inputs ) ) }, { "m_Outparams", Table( std::move( outputs ) ) } } );
}

// A graph hook of that name entering chunk nChunk, its arguments into the given registers.
inline Doc Hook( const char *pszName, int nChunk, int nNodeID, std::vector<std::pair<std::string, Doc>> arguments = {} )
{
	return Table( { { "_class", Text( "CZeltoCell_Inflow_GraphHook" ) }, { "m_nEditorNodeID", Int( nNodeID ) }, { "m_EntryChunk", Int( nChunk ) },
		{ "m_RegisterMap", Table( { { "m_Outparams", Table( std::move( arguments ) ) } } ) }, { "m_HookName", Text( pszName ) } } );
}

class CellGraphTest : public ::testing::Test
{
protected:
	CellGraphTest() { CZeltoDomainScopeLoader::GetRegistrationListHead()->EnsureMapsBuilt(); }
	~CellGraphTest() override { m_Instances.clear(); }

	// A new instance over the graph (ids 20, 21, ...), restored from the load context when one is given.
	RecordingInstance &Instantiate( const GraphBuilder &graph, CZeltoGraphLoadContext *pContext = nullptr )
	{
		std::string error;
		ResourceBinding_t *pBinding = m_Kit.LoadResource( graph, nullptr, &error );
		EXPECT_NE( pBinding, nullptr ) << error;
		m_Instances.push_back( std::make_unique<RecordingInstance>() );
		RecordingInstance &instance = *m_Instances.back();
		CStrongHandle hDef( pBinding );
		EXPECT_TRUE( instance.Init( hDef, pContext, 20u + uint32_t( m_Instances.size() ) - 1 ) );
		return instance;
	}

	// Fires the hook (with the arguments) and answers its return value.
	static CZeltoVariant Fire( CBaseZeltoGraphInstance &instance, const char *pszHook, CZeltoArgumentFrame *pArguments = nullptr )
	{
		CZeltoVariant result;
		EXPECT_TRUE( instance.FireGraphHook( ZeltoSymbol_t( pszHook ), pArguments, &result ) );
		return result;
	}

	graphkit::GraphKit m_Kit;
	std::vector<std::unique_ptr<RecordingInstance>> m_Instances;
};

} // namespace cellgraph
