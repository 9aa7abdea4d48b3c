// zelto run: the host starts the module, loads a graph resource, makes an instance of its domain, calls a method with
// the command line's arguments and prints the result; every wrong method, argument or resource is a message and a
// failed exit, never a crash.
#include <string>

#include <gtest/gtest.h>

#include "kovo0/resourcefile.h"
#include "kovo0/utlbuffer.h"
#include "testkit.h"

namespace
{

const std::string kGraphHeader = "%ov3-text 1 vzelto_c2 {0a77a200-ffb7-471f-a0b3-137267336f06}\n";

std::string Resource( const std::string &document )
{
	const ResourceBlock_t block = { RESOURCE_BLOCK_DATA, document.data(), uint32_t( document.size() ) };
	CUtlBuffer out;
	EXPECT_TRUE( ResourceFile_Write( &out, 0, &block, 1 ) );
	return std::string( static_cast<const char *>( out.Base() ), size_t( out.TellPut() ) );
}

class HostRun : public ::testing::Test
{
protected:
	HostRun()
	{
		testkit::CommandRun pack = testkit::RunHost( "pack '" + std::string( ZELTO_TEST_DATA_DIR ) + "/../../examples/add_ints.ov3' '" + Path( "add_ints.vzelto" ) + "'" );
		EXPECT_EQ( pack.m_nExitCode, 0 ) << pack.m_Stderr;
	}
	std::string Path( const std::string &name ) const { return m_Dir.Path() + "/" + name; }
	testkit::CommandRun Run( const std::string &args ) const { return testkit::RunHost( "run " + args, m_Dir.Path() ); }

	testkit::TempDirectory m_Dir;
};

} // namespace

// The README's example, and arguments that look like options.
TEST_F( HostRun, TheExampleAddsItsArguments )
{
	testkit::CommandRun run = Run( "add_ints.vzelto Add 2 3" );
	EXPECT_EQ( run.m_nExitCode, 0 ) << run.m_Stderr;
	EXPECT_EQ( run.m_Stdout, "5\n" );
	EXPECT_EQ( run.m_Stderr, "" );

	run = Run( "add_ints.vzelto add -10 0x10" );
	EXPECT_EQ( run.m_nExitCode, 0 ) << run.m_Stderr;
	EXPECT_EQ( run.m_Stdout, "6\n" );
	// A leading zero is no octal prefix.
	run = Run( "add_ints.vzelto Add 010 -0x1" );
	EXPECT_EQ( run.m_nExitCode, 0 ) << run.m_Stderr;
	EXPECT_EQ( run.m_Stdout, "9\n" );
}

// The second example reads and writes its variables and calls the math library's square root: 4 x 2.5 = 10.
TEST_F( HostRun, TheAccumulateExampleScalesAddsAndTakesTheSquareRoot )
{
	testkit::CommandRun pack = testkit::RunHost( "pack '" + std::string( ZELTO_TEST_DATA_DIR ) + "/../../examples/accumulate.ov3' '" + Path( "accumulate.vzelto" ) + "'" );
	ASSERT_EQ( pack.m_nExitCode, 0 ) << pack.m_Stderr;
	testkit::CommandRun run = Run( "accumulate.vzelto Accumulate 4" );
	EXPECT_EQ( run.m_nExitCode, 0 ) << run.m_Stderr;
	EXPECT_EQ( run.m_Stdout, "3.1622777\n" );
	EXPECT_EQ( run.m_Stderr, "" );
}

TEST_F( HostRun, AWrongMethodOrArgumentIsNamedAndNothingRuns )
{
	const std::string signature = "Add( a: ZVAL_INT, b: ZVAL_INT ) -> ZVAL_INT";
	struct Case
	{
		const char *m_pszArgs;
		std::string m_Message; // after "zelto: add_ints.vzelto: "
	} cases[] = {
		{ "Add 2", signature + " takes 2 arguments, 1 given" },
		{ "Add 1 2 3", signature + " takes 2 arguments, 3 given" },
		{ "Add 2 x", "argument 2 (b: ZVAL_INT) cannot be \"x\"" },
		{ "Add 2.5 1", "argument 1 (a: ZVAL_INT) cannot be \"2.5\"" },
		{ "Add 99999999999 1", "argument 1 (a: ZVAL_INT) cannot be \"99999999999\": an int is 32 bits, from -2147483648 to 2147483647" },
		{ "Add 2147483648 0", "argument 1 (a: ZVAL_INT) cannot be \"2147483648\": an int is 32 bits, from -2147483648 to 2147483647" },
		{ "Add ' 1' 2", "argument 1 (a: ZVAL_INT) cannot be \" 1\"" },
		{ "Add '1 ' 2", "argument 1 (a: ZVAL_INT) cannot be \"1 \"" },
		{ "Add '' 1", "argument 1 (a: ZVAL_INT) cannot be \"\"" },
		{ "Subtract 1 2", "it has no method \"Subtract\" (its methods: Add)" },
	};
	for ( const Case &c : cases )
	{
		SCOPED_TRACE( c.m_pszArgs );
		testkit::CommandRun run = Run( std::string( "add_ints.vzelto " ) + c.m_pszArgs );
		EXPECT_EQ( run.m_nExitCode, 1 );
		EXPECT_EQ( run.m_Stdout, "" );
		EXPECT_EQ( run.m_Stderr, "zelto: add_ints.vzelto: " + c.m_Message + "\n" );
	}
	testkit::CommandRun run = Run( "add_ints.vzelto" );
	EXPECT_EQ( run.m_nExitCode, 2 );
	EXPECT_NE( run.m_Stderr.find( "method is required" ), std::string::npos ) << run.m_Stderr;
}

TEST_F( HostRun, AResourceThatCannotRunSaysWhy )
{
	m_Dir.Write( "elsewhere.vzelto", Resource( kGraphHeader + "{ m_DomainIdentifier = \"NoSuchDomain\" }" ) );
	testkit::CommandRun run = Run( "elsewhere.vzelto Add 1 2" );
	EXPECT_EQ( run.m_nExitCode, 1 );
	EXPECT_EQ( run.m_Stderr, "CZeltoTypeManager: no domain scope loader knows domain 'NoSuchDomain' of resource 'elsewhere.vzelto'\n"
							 "zelto: elsewhere.vzelto: the type manager failed to load \"elsewhere.vzelto\"\n" );

	run = Run( "missing.vzelto Add 1 2" );
	EXPECT_EQ( run.m_nExitCode, 1 );
	EXPECT_NE( run.m_Stderr.find( "no such file" ), std::string::npos ) << run.m_Stderr;

	// A method whose run fails is a failed exit with the module's report.
	m_Dir.Write( "halts.vzelto", Resource( kGraphHeader + R"({
		m_DomainIdentifier = "BaseDomain"
		m_Chunks = [ { m_Instructions = [ { m_nCode = "JUMP", m_nDestInstruction = i32 0 } ] } ]
		m_Cells = [ { _class = "CZeltoCell_Inflow_Method", m_nEditorNodeID = i32 1, m_EntryChunk = i32 0, m_MethodName = "Spin" } ]
	})" ) );
	run = Run( "halts.vzelto Spin" );
	EXPECT_EQ( run.m_nExitCode, 1 );
	EXPECT_NE( run.m_Stderr.find( "Probable infinite loop detected!" ), std::string::npos ) << run.m_Stderr;
	EXPECT_NE( run.m_Stderr.find( "zelto: halts.vzelto: method \"Spin\" failed\n" ), std::string::npos ) << run.m_Stderr;
}

// A float result is printed in the shortest text that reads back to the same bits, and that text is taken back as an
// argument: dividing by 1 then prints the same text again.
TEST_F( HostRun, FloatsPrintInTheirShortestFormAndReadBack )
{
	m_Dir.Write( "div.vzelto", Resource( kGraphHeader + R"({
		m_DomainIdentifier = "BaseDomain"
		m_Chunks = [ {
			m_Instructions = [ { m_nCode = "DIV", m_nReg0 = i32 2, m_nReg1 = i32 0, m_nReg2 = i32 1 } { m_nCode = "RETURN_VALUE", m_nReg0 = i32 2 } ]
			m_Registers = [ { m_nReg = i32 0, m_Type = "ZVAL_FLOAT" } { m_nReg = i32 1, m_Type = "ZVAL_FLOAT" } { m_nReg = i32 2, m_Type = "ZVAL_FLOAT" } ]
		} ]
		m_Cells = [ {
			_class = "CZeltoCell_Inflow_Method", m_nEditorNodeID = i32 1, m_EntryChunk = i32 0, m_MethodName = "Div", m_ReturnType = "ZVAL_FLOAT"
			m_RegisterMap = { m_Inparams = { retval = i32 2 } m_Outparams = { a = i32 0, b = i32 1 } }
			m_Args = [ { m_Name = "a", m_Type = "ZVAL_FLOAT" } { m_Name = "b", m_Type = "ZVAL_FLOAT" } ]
		} ]
	})" ) );
	const struct
	{
		const char *m_pszArgs;
		const char *m_pszResult;
	} kCases[] = {
		{ "1 3", "0.33333334" },
		{ "16777216 1", "16777216" },
		{ "16777217 1", "16777216" }, // not a float: the nearest one
		{ "3.0000002 1", "3.0000002" },
		{ "0.1 1", "0.1" },
		{ "-2.5e-3 1", "-0.0025" },
		{ "3.4028235e38 1", "3.4028235e+38" },
		{ "1.1754942e-38 1", "1.1754942e-38" }, // the largest denormal
		{ "1e-45 1", "1e-45" },                 // the smallest
		{ "0x1p-149 1", "1e-45" },
		{ "1e-46 1", "0" }, // below half the smallest denormal
		{ "-0 1", "-0" },
		{ "0 -1", "-0" },
		{ "1 0", "inf" },
		{ "-1 0", "-inf" },
		{ "inf 2", "inf" },
		{ "nan 1", "nan" },
	};
	for ( const auto &c : kCases )
	{
		SCOPED_TRACE( c.m_pszArgs );
		testkit::CommandRun run = Run( std::string( "div.vzelto Div " ) + c.m_pszArgs );
		EXPECT_EQ( run.m_nExitCode, 0 ) << run.m_Stderr;
		EXPECT_EQ( run.m_Stdout, std::string( c.m_pszResult ) + "\n" );
		run = Run( std::string( "div.vzelto Div " ) + c.m_pszResult + " 1" );
		EXPECT_EQ( run.m_Stdout, std::string( c.m_pszResult ) + "\n" );
	}
	// 0 / 0 is a NaN whose sign is the processor's.
	testkit::CommandRun run = Run( "div.vzelto Div 0 0" );
	EXPECT_NE( run.m_Stdout.find( "nan\n" ), std::string::npos ) << run.m_Stdout;
}

// A graph that hands an object to a function of another class's: the call is refused with a report, the method ends
// normally, and nothing crashes.
TEST_F( HostRun, AFunctionOfAnotherClassIsRefusedWithAReport )
{
	const struct
	{
		const char *m_pszFixture;
		const char *m_pszReport; // on stderr
	} cases[] = {
		// The wait cell's Wait bound to the method cell: refused at load.
		{ "wait_on_method_cell", "Invoke binding 0 (CZeltoCell_Inflow_Wait::Wait) is not a function of cell 0 (CZeltoCell_Inflow_Method), converting to NOP\n" },
		// The turtle's Move run by a cursor of a base-domain instance: refused at the call.
		{ "move_in_base_domain", "Did not execute 'CZeltoTurtleGraphicsCursor::Move' because the 'Target' object was missing" },
	};
	for ( const auto &c : cases )
	{
		SCOPED_TRACE( c.m_pszFixture );
		const std::string resource = std::string( c.m_pszFixture ) + ".vzelto";
		testkit::CommandRun pack =
			testkit::RunHost( "pack '" + std::string( ZELTO_TEST_DATA_DIR ) + "/class_checks/" + c.m_pszFixture + ".ov3' '" + Path( resource ) + "'" );
		ASSERT_EQ( pack.m_nExitCode, 0 ) << pack.m_Stderr;
		testkit::CommandRun run = Run( resource + " Run" );
		EXPECT_EQ( run.m_nExitCode, 0 ) << run.m_Stderr;
		EXPECT_EQ( run.m_Stdout, "" );
		EXPECT_NE( run.m_Stderr.find( c.m_pszReport ), std::string::npos ) << run.m_Stderr;
	}
}
