// Helpers of the graph-and-trace tests of the waiting cells (support/test_domain_kit.h): the outflow and register-map
// tables their cells take, an invoke whose cell is added once the instructions its outflows lead to are written, and
// the trace of each frame on the stepped clock.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_domain_kit.h"
#include "zelto_system/test_domains/test_domain_interface.h"

namespace celltrace
{

using graphkit::Code;
using graphkit::Doc;
using graphkit::Int;
using graphkit::Table;
using graphkit::Text;

// A register map whose inputs are the given registers (argument name -> register).
inline Doc Map( std::vector<std::pair<std::string, Doc>> inputs )
{
	return Table( { { "m_Inparams", Table( std::move( inputs ) ) }, { "m_Outparams", Table( {} ) } } );
}

// An outflow connection to instruction nInstruction of chunk nChunk.
inline Doc At( int nChunk, int nInstruction )
{
	return Table( { { "m_nDestChunk", Int( nChunk ) }, { "m_nInstruction", Int( nInstruction ) } } );
}

// Adds a CELL_INVOKE of the binding to the entry now; the returned function adds its cell (the class and the members
// after the node id) and binds the invoke to it, once the instructions of the cell's outflows are written.
inline auto InvokeLater( tdkit::TestGraph &graph, tdkit::Entry &entry, const char *pszBinding, Doc registerMap )
{
	const int nNode = entry.NewNode();
	const int i = entry.Chunk().InstructionCount();
	entry.Chunk().Add( Code::CELL_INVOKE ).Node( nNode );
	return [ &graph, &entry, pszBinding, registerMap, nNode, i ]( const char *pszClass, std::vector<std::pair<std::string, Doc>> members ) {
		members.insert( members.begin(), { { "_class", Text( pszClass ) }, { "m_nEditorNodeID", Int( nNode ) } } );
		const int nCell = graph.Builder().AddCell( Table( members ) );
		graphkit::InstructionRef( entry.Chunk(), i ).Invoke( graph.Builder().AddInvokeBinding( pszBinding, nCell, entry.ChunkIndex(), i, registerMap ) );
		return nCell;
	};
}

using Frames = std::vector<std::vector<std::string>>;

// Steps the clock nFrames times by flStep seconds, running a frame after each step: what each frame traced. Before
// frame i, beforeFrame( i ) runs (when given).
inline Frames TracePerFrame( tdkit::TestDomainKit &kit, IZeltoGraphInstance_TestDomain &td, int nFrames, double flStep,
	const std::function<void( int )> &beforeFrame = {} )
{
	Frames frames;
	size_t nSeen = tdkit::Trace( td ).size();
	for ( int i = 0; i < nFrames; ++i )
	{
		if ( beforeFrame )
			beforeFrame( i );
		kit.Frames( td, 1, flStep );
		const std::vector<std::string> all = tdkit::Trace( td );
		frames.emplace_back( all.begin() + std::ptrdiff_t( nSeen ), all.end() );
		nSeen = all.size();
	}
	return frames;
}

// A method called before frame nFrame (a callback for TracePerFrame).
inline std::function<void( int )> CallBefore( IZeltoGraphInstance_TestDomain &td, int nFrame, const char *pszMethod )
{
	return [ &td, nFrame, pszMethod ]( int i ) {
		if ( i == nFrame )
		{
			EXPECT_TRUE( td.CallMethodByName( pszMethod, nullptr, nullptr, nullptr ) ) << pszMethod;
		}
	};
}

} // namespace celltrace
