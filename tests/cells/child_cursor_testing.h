// Graph tests of the cells that start or call other cursors, through the test domain: outflow and register-map
// documents, invokes of a cell, the trace each frame leaves, and instances saved mid-wait and restored on fresh
// instances of their domain.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_domain_kit.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/system/test_domain_services.h"
#include "zelto_system/test_domains/test_domain_interface.h"

namespace childtest
{

using graphkit::Doc;
using graphkit::Int;
using graphkit::Table;
using graphkit::Text;
using Frames = std::vector<std::vector<std::string>>;

// An outflow or resume point to instruction i of chunk c, without registers.
inline Doc At( int c, int i )
{
	return Table( { { "m_nDestChunk", Int( c ) }, { "m_nInstruction", Int( i ) } } );
}

inline Doc Map( std::vector<std::pair<std::string, Doc>> inputs, std::vector<std::pair<std::string, Doc>> outputs = {} )
{
	return Table( { { "m_Inparams", Table( std::move( inputs ) ) }, { "m_Outparams", Table( std::move( outputs ) ) } } );
}

// A CELL_INVOKE of the binding on the cell at the entry's next instruction, with the cell's node id.
inline void InvokeCell( tdkit::TestGraph &graph, tdkit::Entry &entry, const char *pszBinding, int nCell, int nNode, Doc registerMap = Map( {} ) )
{
	const int i = entry.Chunk().InstructionCount();
	entry.Chunk()
		.Add( graphkit::Code::CELL_INVOKE )
		.Invoke( graph.Builder().AddInvokeBinding( pszBinding, nCell, entry.ChunkIndex(), i, registerMap ) )
		.Node( nNode );
}

inline CBaseZeltoGraphInstance &Base( IZeltoGraphInstance_TestDomain &td )
{
	return *dynamic_cast<CBaseZeltoGraphInstance *>( &td );
}

// What the instance traced since the tracepoints counted in nSeen (which it moves on).
inline std::vector<std::string> TraceSince( IZeltoGraphInstance_TestDomain &td, size_t &nSeen )
{
	const std::vector<std::string> all = tdkit::Trace( td );
	std::vector<std::string> since( all.begin() + std::ptrdiff_t( nSeen ), all.end() );
	nSeen = all.size();
	return since;
}

// Steps the clock frame by frame (one step each); what the instance traced in each frame.
inline Frames TracePerFrame( tdkit::TestDomainKit &kit, IZeltoGraphInstance_TestDomain &td, int nFrames, double flStep = 1.0 )
{
	Frames frames;
	size_t nSeen = tdkit::Trace( td ).size();
	for ( int i = 0; i < nFrames; ++i )
	{
		kit.Frames( td, 1, flStep );
		frames.push_back( TraceSince( td, nSeen ) );
	}
	return frames;
}

// Instances saved, destroyed and restored from their documents on fresh instances of their domain, on the stepped
// clock at the time of the save (the wake times become delays against it); each saves again into an equal document
// before it moves.
class Restored
{
public:
	// Saves each instance (in order), destroys them all through the kit, then restores each in the same order.
	Restored( tdkit::TestDomainKit &kit, const std::vector<IZeltoGraphInstance_TestDomain *> &instances )
	{
		const double flSaveTime = ZeltoGetExplicitTestTime();
		std::vector<std::unique_ptr<graphdef_testing::CDocument>> documents;
		for ( IZeltoGraphInstance_TestDomain *pInstance : instances )
		{
			documents.push_back( std::make_unique<graphdef_testing::CDocument>() );
			tdkit::SaveInstance( Base( *pInstance ), *documents.back() );
		}
		for ( IZeltoGraphInstance_TestDomain *pInstance : instances )
			kit.Destroy( *pInstance );
		for ( const auto &pDocument : documents )
		{
			m_Instances.emplace_back( ZeltoGetTestDomainMaker()->m_pfnCreate( "TestDomain" ) );
			CBaseZeltoGraphInstance &fresh = *m_Instances.back();
			IZeltoGraphInstance_TestDomain &td = ( *this )[ m_Instances.size() - 1 ];
			td.SetQuietTracepoints();
			td.SetExplicitTimeStepping( true );
			td.SetExplicitClockTime( flSaveTime );
			EXPECT_EQ( tdkit::RestoreInstance( fresh, pDocument->Root() ), "" );
			EXPECT_TRUE( fresh.IsInitialized() );
			graphdef_testing::CDocument again;
			tdkit::SaveInstance( fresh, again );
			EXPECT_TRUE( pDocument->Root()->IsEqual( again.Root() ) ) << pDocument->Describe() << "\n---\n" << again.Describe();
		}
	}

	IZeltoGraphInstance_TestDomain &operator[]( size_t i ) { return *ZeltoGetTestDomainMaker()->m_pfnInterfaceOf( m_Instances[ i ].get() ); }

private:
	std::vector<std::unique_ptr<CBaseZeltoGraphInstance>> m_Instances;
};

} // namespace childtest
