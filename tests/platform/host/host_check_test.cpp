// zelto check, and the same warnings from run and dump: each instruction the loader made NOP or INVALID where the
// document wrote another code, and each invoke argument name no parameter has, is named with its chunk,
// instruction, code and member path.
#include <string>

#include <gtest/gtest.h>

#include "testkit.h"

namespace
{

class HostCheck : public ::testing::Test
{
protected:
	HostCheck()
	{
		for ( const auto &[ pszDocument, pszResource ] : { std::pair{ "host/mistakes.ov3", "mistakes.vzelto" }, std::pair{ "../../examples/add_ints.ov3", "add_ints.vzelto" } } )
		{
			testkit::CommandRun pack =
				testkit::RunHost( "pack '" + std::string( ZELTO_TEST_DATA_DIR ) + "/" + pszDocument + "' '" + m_Dir.Path() + "/" + pszResource + "'" );
			EXPECT_EQ( pack.m_nExitCode, 0 ) << pack.m_Stderr;
		}
	}
	testkit::CommandRun Run( const std::string &args ) const { return testkit::RunHost( args, m_Dir.Path() ); }

	testkit::TempDirectory m_Dir;
};

const std::string kWarnings =
	"zelto: warning: mistakes.vzelto: chunk 0, instruction 0: \"JMP\" loaded as INVALID (m_Chunks[0].m_Instructions[0].m_nCode)\n"
	"zelto: warning: mistakes.vzelto: chunk 0, instruction 1: \"JUMP\" loaded as NOP, which does nothing (the loader could not use it) "
	"(m_Chunks[0].m_Instructions[1].m_nCode)\n"
	"zelto: warning: mistakes.vzelto: chunk 0, instruction 2: \"ADD\" loaded as NOP, which does nothing (the loader could not use it) "
	"(m_Chunks[0].m_Instructions[2].m_nCode)\n"
	"zelto: warning: mistakes.vzelto: chunk 0, instruction 3: \"DIV\" loaded as NOP, which does nothing (the loader could not use it) "
	"(m_Chunks[0].m_Instructions[3].m_nCode)\n"
	"zelto: warning: mistakes.vzelto: chunk 0, instruction 5: invoke of \"CZeltoMathlib::Sqrt\": argument \"flValu\" matches no parameter "
	"(its arguments: flValue) (m_InvokeBindings[0].m_RegisterMap.m_Inparams.flValu)\n";

} // namespace

TEST_F( HostCheck, EachMistakeIsNamedAndCheckFails )
{
	testkit::CommandRun run = Run( "check mistakes.vzelto" );
	EXPECT_EQ( run.m_nExitCode, 1 );
	EXPECT_EQ( run.m_Stdout, "" );
	EXPECT_EQ( run.m_Stderr, kWarnings + "zelto: mistakes.vzelto: 5 instructions or names the loader did not take as written\n" );

	run = Run( "check add_ints.vzelto" );
	EXPECT_EQ( run.m_nExitCode, 0 ) << run.m_Stderr;
	EXPECT_EQ( run.m_Stdout, "add_ints.vzelto: loads as written\n" );
	EXPECT_EQ( run.m_Stderr, "" );

	run = Run( "check missing.vzelto" );
	EXPECT_EQ( run.m_nExitCode, 1 );
}

// run and dump warn the same way before they go on: the graph still runs as loaded.
TEST_F( HostCheck, RunAndDumpWarnFirst )
{
	testkit::CommandRun run = Run( "run mistakes.vzelto Div 7 2" );
	EXPECT_EQ( run.m_nExitCode, 0 ) << run.m_Stderr;
	EXPECT_EQ( run.m_Stderr, kWarnings );
	EXPECT_EQ( run.m_Stdout, "0\n" ) << "the division never happened";

	run = Run( "dump mistakes.vzelto" );
	EXPECT_EQ( run.m_nExitCode, 0 ) << run.m_Stderr;
	EXPECT_EQ( run.m_Stderr, kWarnings );
	EXPECT_NE( run.m_Stdout.find( "C0:I1  {F=-1        ,V=-1        } [NOP]" ), std::string::npos ) << run.m_Stdout;
}
