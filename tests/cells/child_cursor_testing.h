// Graph tests of the cells that start or call other cursors, through the test domain: outflow and register-map
// documents, invokes of a cell, and the trace each frame leaves.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/restored_instances.h"
#include "support/test_domain_kit.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/test_domains/test_domain_interface.h"

namespace childtest
{

using graphkit::Doc;
using graphkit::Int;
using graphkit::Table;
using graphkit::Text;
using Frames = std::vector<std::vector<std::string>>;
using tdkit::Restored;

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

} // namespace childtest
