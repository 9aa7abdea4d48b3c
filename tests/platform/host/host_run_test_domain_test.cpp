// zelto run on a graph of the test domain: the method, the events and hooks the command line fires and the frames it
// steps run in that order, and every tracepoint is printed once, as it is recorded.
#include <string>

#include <gtest/gtest.h>

#include "kovo0/resourcefile.h"
#include "kovo0/utlbuffer.h"
#include "support/test_domain_kit.h"
#include "testkit.h"

namespace
{

using graphkit::Code;

class HostRunTestDomain : public ::testing::Test
{
protected:
	HostRunTestDomain()
	{
		tdkit::TestGraph graph;
		tdkit::Entry &run = graph.Method( "Run" );
		const int n = run.Param( "n", "ZVAL_INT" );
		run.Trace( "start" );
		run.EntFire( run.CreateEntity( "Bob", "" ), "Kill", "now" );
		run.TraceValue( n );
		run.Return( n );
		tdkit::Entry &handle = graph.Hook( "CZeltoGraphInstance_TestDomain::HandleInt" );
		handle.TraceValue( handle.Param( "nValue", "ZVAL_INT" ) );
		tdkit::Entry &generate = graph.Hook( "CZeltoGraphInstance_TestDomain::GenerateInt" );
		const int p = generate.Param( "nParam", "ZVAL_INT" );
		const int doubled = generate.Int( 0 );
		generate.Chunk().Add( Code::ADD ).R0( doubled ).R1( p ).R2( p ).Node( generate.NewNode() );
		generate.Return( doubled );
		tdkit::Entry &wait = graph.Method( "Wait" );
		wait.Trace( "before" ).Wait( 0.5 ).Trace( "after" );
		tdkit::Entry &mine = graph.Hook( "MyHook" );
		mine.Trace( "my \x1b hook" );
		tdkit::Entry &checkpoints = graph.Method( "Checkpoints" );
		checkpoints.Call( "CZeltoTestScriptLib::RegisterTestCheckpoint", { { "pCheckpointName", checkpoints.Text( "begun" ) } } );
		checkpoints.Wait( 0.5 );
		checkpoints.Call( "CZeltoTestScriptLib::RegisterTestCheckpoint", { { "pCheckpointName", checkpoints.Text( "done" ) } } );
		tdkit::Entry &third = graph.Method( "Third" );
		const int x = third.Param( "x", "ZVAL_FLOAT" );
		const int three = third.Float( 3.0 ), q = third.Register( "ZVAL_FLOAT" );
		third.Chunk().Add( Code::DIV ).R0( q ).R1( x ).R2( three ).Node( third.NewNode() );
		third.TraceValue( q );
		third.PublicOutput( graph.PublicOutput( "Out", { { "flValue", "ZVAL_FLOAT" } } ), { { "flValue", q } } );
		third.Return( q );
		Write( "graph.vzelto", graph.Build().DocumentText() );
	}

	void Write( const std::string &name, const std::string &document ) const
	{
		const ResourceBlock_t block = { RESOURCE_BLOCK_DATA, document.data(), uint32_t( document.size() ) };
		CUtlBuffer out;
		EXPECT_TRUE( ResourceFile_Write( &out, 0, &block, 1 ) );
		m_Dir.Write( name, std::string( static_cast<const char *>( out.Base() ), size_t( out.TellPut() ) ) );
	}
	testkit::CommandRun Run( const std::string &args ) const { return testkit::RunHost( "run " + args, m_Dir.Path() ); }

	testkit::TempDirectory m_Dir;
};

TEST_F( HostRunTestDomain, TheMethodTheFiresAndTheFramesRunInOrderAndPrintTheirTracepoints )
{
	testkit::CommandRun run = Run( "--fire HandleInt=-5 --fire generateint=21 --fire MyHook --fire GenerateIntWithResult --frames 2 graph.vzelto Run 7" );
	EXPECT_EQ( run.m_nExitCode, 0 ) << run.m_Stderr;
	// Each step's tracepoints, then what the step gave; the fake entity's creation is the module's own message.
	EXPECT_EQ( run.m_Stdout, "CreateFakeEntity( \"\", \"Bob\" ) -> idx 0 (handle 0)\n"
							 "trace: start\n"
							 "trace: EntFire,Bob,Kill,now\n"
							 "trace: 7\n"
							 "Run -> 7\n"
							 "trace: -5\n"
							 "HandleInt(-5)\n"
							 "GenerateInt(21) -> 42\n"
							 "trace: my \\x1b hook\n"
							 "MyHook\n"
							 "GenerateIntWithResult() -> 999 (status 0)\n"
							 "frame 1: 1000.25\n"
							 "frame 2: 1000.5\n" );

	// A method that waits goes on in the frame its wait ends in; one still waiting at the end is counted.
	run = Run( "--frames 2 graph.vzelto Wait" );
	EXPECT_EQ( run.m_nExitCode, 0 ) << run.m_Stderr;
	EXPECT_EQ( run.m_Stdout, "trace: before\nWait waits\nframe 1: 1000.25\nframe 2: 1000.5\ntrace: after\n" );
	run = Run( "--frames 1 --step 0.125 graph.vzelto Wait" );
	EXPECT_EQ( run.m_nExitCode, 0 ) << run.m_Stderr;
	EXPECT_EQ( run.m_Stdout, "trace: before\nWait waits\nframe 1: 1000.125\nwaiting: 1\n" );

	// Without a method: only the fires.
	run = Run( "--fire HandleInt=3 graph.vzelto" );
	EXPECT_EQ( run.m_nExitCode, 0 ) << run.m_Stderr;
	EXPECT_EQ( run.m_Stdout, "trace: 3\nHandleInt(3)\n" );
}

// A value the graph hands out (a result, a public output) is printed in the shortest form
// that reads back to the same float; the tracepoint cell takes a text, which the module's own conversion makes.
TEST_F( HostRunTestDomain, FloatsArePrintedInTheirShortestForm )
{
	testkit::CommandRun run = Run( "graph.vzelto Third 1" );
	EXPECT_EQ( run.m_nExitCode, 0 ) << run.m_Stderr;
	EXPECT_EQ( run.m_Stdout, "trace: 0.333333\n"
							 "trace: public_output::Out::f32 0.33333334\n"
							 "Third -> 0.33333334\n" );
}

// A cursor the module stops (here by the instruction budget) fails the run, in the method as in a later frame, as a
// failed method of the base domain does.
TEST_F( HostRunTestDomain, ACursorTheModuleStopsFailsTheRun )
{
	tdkit::TestGraph graph;
	tdkit::Entry &spin = graph.Method( "Spin" );
	spin.Trace( "spinning" );
	const int nSpin = spin.Chunk().InstructionCount();
	spin.Chunk().Add( Code::JUMP ).Dest( nSpin ).Node( spin.NewNode() );
	tdkit::Entry &later = graph.Method( "SpinLater" );
	later.Wait( 0.5 ).Trace( "spinning" );
	const int nLater = later.Chunk().InstructionCount();
	later.Chunk().Add( Code::JUMP ).Dest( nLater ).Node( later.NewNode() );
	Write( "spin.vzelto", graph.Build().DocumentText() );

	const struct
	{
		const char *m_pszArgs;
		const char *m_pszStdout;
	} kCases[] = {
		{ "spin.vzelto Spin", "trace: spinning\n" },
		{ "--frames 3 spin.vzelto SpinLater", "SpinLater waits\nframe 1: 1000.25\nframe 2: 1000.5\ntrace: spinning\nframe 3: 1000.75\n" },
	};
	for ( const auto &c : kCases )
	{
		SCOPED_TRACE( c.m_pszArgs );
		testkit::CommandRun run = Run( c.m_pszArgs );
		EXPECT_EQ( run.m_nExitCode, 1 );
		EXPECT_EQ( run.m_Stdout, c.m_pszStdout );
		EXPECT_NE( run.m_Stderr.find( "Probable infinite loop detected!" ), std::string::npos ) << run.m_Stderr;
		EXPECT_NE( run.m_Stderr.find( "zelto: spin.vzelto: the module reported an error as the graph ran (above)\n" ), std::string::npos ) << run.m_Stderr;
	}
}

TEST_F( HostRunTestDomain, AWrongFireIsAUsageErrorAndAMissingHookAFailure )
{
	const struct
	{
		const char *m_pszArgs;
		int m_nExitCode;
		const char *m_pszMessage;
	} kCases[] = {
		{ "--fire HandleInt graph.vzelto", 2, "zelto: --fire HandleInt needs an int: HandleInt=VALUE\n" },
		{ "--fire HandleInt=x graph.vzelto", 2, "zelto: --fire HandleInt needs an int: HandleInt=VALUE\n" },
		{ "--fire GenerateInt=99999999999 graph.vzelto", 2, "zelto: --fire GenerateInt needs an int: GenerateInt=VALUE\n" },
		{ "--fire GenerateVector=1 graph.vzelto", 2, "zelto: --fire GenerateVector takes no value\n" },
		{ "--fire MyHook=1 graph.vzelto", 2,
			"zelto: --fire MyHook: a graph hook is fired without a value (the events that take one: HandleInt, GenerateInt)\n" },
		{ "--fire =1 graph.vzelto", 2, "zelto: --fire needs an event or hook name\n" },
		{ "--fire NoSuchHook graph.vzelto", 1, "zelto: graph.vzelto: it has no graph hook \"NoSuchHook\"\n" },
		{ "graph.vzelto Walk", 1, "zelto: graph.vzelto: it has no method \"Walk\" (its methods: Run, Wait, Checkpoints, Third)\n" },
	};
	for ( const auto &c : kCases )
	{
		SCOPED_TRACE( c.m_pszArgs );
		testkit::CommandRun run = Run( c.m_pszArgs );
		EXPECT_EQ( run.m_nExitCode, c.m_nExitCode );
		EXPECT_EQ( run.m_Stderr, c.m_pszMessage );
	}
}

TEST_F( HostRunTestDomain, TheFramesStopOnceTheGraphReachesTheCheckpointWaitedFor )
{
	testkit::CommandRun run = Run( "--frames 10 --until-checkpoint done graph.vzelto Checkpoints" );
	EXPECT_EQ( run.m_nExitCode, 0 ) << run.m_Stderr;
	EXPECT_EQ( run.m_Stdout, "checkpoint: begun\nCheckpoints waits\nframe 1: 1000.25\nframe 2: 1000.5\ncheckpoint: done\n" );

	// Not reached within the frames: a failure, with the cursor still waiting.
	run = Run( "--frames 1 --until-checkpoint done graph.vzelto Checkpoints" );
	EXPECT_EQ( run.m_nExitCode, 1 );
	EXPECT_NE( run.m_Stderr.find( "the graph did not reach the checkpoint \"done\" in 1 frame" ), std::string::npos ) << run.m_Stderr;
	EXPECT_EQ( run.m_Stdout, "checkpoint: begun\nCheckpoints waits\nframe 1: 1000.25\nwaiting: 1\n" );

	// A checkpoint reached before any frame ends the wait at once.
	run = Run( "--frames 10 --until-checkpoint begun graph.vzelto Checkpoints" );
	EXPECT_EQ( run.m_nExitCode, 0 ) << run.m_Stderr;
	EXPECT_EQ( run.m_Stdout, "checkpoint: begun\nCheckpoints waits\nwaiting: 1\n" );
}

} // namespace
