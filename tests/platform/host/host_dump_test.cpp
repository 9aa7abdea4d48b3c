// zelto dump: the host starts the module, loads a graph resource through the resource service and the module's type
// manager and prints the definition's debug dump; a resource that does not load shows the module's warnings and a
// last line of the host's own, and the exit code is not 0.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "kovo0/resourcefile.h"
#include "kovo0/utlbuffer.h"
#include "testkit.h"

namespace
{

const std::string kGraphHeader = "%ov3-text 1 vzelto_c2 {0a77a200-ffb7-471f-a0b3-137267336f06}\n";
const std::string kMinimalLoadingNotice = "Zelto system: minimal vzelto definition loading enabled - graphs may be incomplete!\n";

std::string Resource( const std::string &document, uint16_t nResourceVersion = 0 )
{
	const ResourceBlock_t block = { RESOURCE_BLOCK_DATA, document.data(), uint32_t( document.size() ) };
	CUtlBuffer out;
	EXPECT_TRUE( ResourceFile_Write( &out, nResourceVersion, &block, 1 ) );
	return std::string( static_cast<const char *>( out.Base() ), size_t( out.TellPut() ) );
}

std::string LastLine( std::string text )
{
	if ( !text.empty() && text.back() == '\n' )
		text.pop_back();
	const size_t nBreak = text.rfind( '\n' );
	return nBreak == std::string::npos ? text : text.substr( nBreak + 1 );
}

class HostDump : public ::testing::Test
{
protected:
	std::string Path( const std::string &name ) const { return m_Dir.Path() + "/" + name; }

	// Runs the host with the arguments, in the test's folder when bInDir is set.
	testkit::CommandRun Run( const std::string &args, bool bInDir = false ) const
	{
		return testkit::RunHost( args, bInDir ? m_Dir.Path() : std::string() );
	}

	testkit::TempDirectory m_Dir;
};

} // namespace

// The README's example command: each bundled example packed with `zelto pack`, then dumped.
TEST_F( HostDump, TheExamplesPackAndDumpTheirText )
{
	for ( const char *pName : { "add_ints", "accumulate" } )
	{
		SCOPED_TRACE( pName );
		const std::string resource = Path( std::string( pName ) + ".vzelto" );
		testkit::CommandRun pack = Run( "pack '" + std::string( ZELTO_TEST_DATA_DIR ) + "/../../examples/" + pName + ".ov3' '" + resource + "'" );
		ASSERT_EQ( pack.m_nExitCode, 0 ) << pack.m_Stderr;

		testkit::CommandRun dump = Run( "dump '" + resource + "'" );
		EXPECT_EQ( dump.m_nExitCode, 0 ) << dump.m_Stderr;
		EXPECT_EQ( dump.m_Stdout, testkit::ReadFile( std::string( ZELTO_TEST_DATA_DIR ) + "/examples/" + pName + ".dump" ) );
		// The module says once that definitions may be incomplete; the unbound invoke is not reported.
		EXPECT_EQ( dump.m_Stderr, kMinimalLoadingNotice );
	}
}

// A definition of a domain no loader knows, named by a relative path, loads all the same.
TEST_F( HostDump, ARelativePathAndAnyDomain )
{
	m_Dir.Write( "graphs/empty.vzelto", Resource( kGraphHeader + "{ m_DomainIdentifier = \"NoSuchDomain\" }" ) );
	for ( const char *pPath : { "graphs/empty.vzelto", "./graphs/../graphs/empty.vzelto" } )
	{
		testkit::CommandRun dump = Run( std::string( "dump " ) + pPath, true );
		EXPECT_EQ( dump.m_nExitCode, 0 ) << pPath << "\n" << dump.m_Stderr;
		EXPECT_EQ( dump.m_Stdout.rfind( "== ZeltoGraphDef ==\nDomain: NoSuchDomain\nParent Map: <none>\n", 0 ), 0u ) << dump.m_Stdout;
	}
}

// Each bad resource fails with what the module warned and a last line that names the resource, on a line of its own.
TEST_F( HostDump, ABadResourceShowsTheModulesWarningsAndFails )
{
	m_Dir.Write( "no_class.vzelto", Resource( kGraphHeader + "{ m_Cells = [ { m_nEditorNodeID = i32 3 } ] }" ) );
	m_Dir.Write( "bad_register.vzelto",
		Resource( kGraphHeader + "{ m_Chunks = [ { m_Registers = [ { m_nReg = i32 1, m_Type = \"ZVAL_INT\" } ] } ] }" ) );
	m_Dir.Write( "version1.vzelto", Resource( kGraphHeader + "{}", 1 ) );
	m_Dir.Write( "broken.vzelto", Resource( kGraphHeader + "[1, 2" ) );
	m_Dir.Write( "short.vzelto", "not a resource" );
	m_Dir.Write( "Upper.vzelto", Resource( kGraphHeader + "{}" ) );
	m_Dir.Write( "graph.ov3", kGraphHeader + "{}" );

	struct Case
	{
		std::string m_File;
		std::string m_Warnings; // what the module reported, in order
		std::string m_Last;     // the host's last line after "zelto: PATH: "
	} cases[] = {
		{ "no_class.vzelto", "Failed to load no_class.vzelto: m_Cells[0]: Tried to load a polymorphic pointer with no '_class' key\n",
		  "the type manager failed to load \"no_class.vzelto\"" },
		{ "bad_register.vzelto",
		  "Failed to load bad_register.vzelto: m_Chunks[0].m_Registers[0]: Register record 0 names register 1; each record must name its own position\n",
		  "the type manager failed to load \"bad_register.vzelto\"" },
		{ "version1.vzelto", "Unsupported version 1 for resource 'version1.vzelto' (Expected 0)\n", "the type manager failed to load \"version1.vzelto\"" },
		{ "broken.vzelto", "Bad OV3 data for resource 'broken.vzelto': broken.vzelto:2:6: the document ends inside the array",
		  "the type manager failed to load \"broken.vzelto\"" },
		// This warning has no line end of its own; the host's line still starts a line.
		{ "short.vzelto", "No DATA block for resource\nCouldn't load OV3 for resource: short.vzelto\n", "the type manager failed to load \"short.vzelto\"" },
		{ "missing.vzelto", "", "no such file: " },
		{ "Upper.vzelto", "", "a resource file name is lower case with an extension (e.g. graph.vzelto)" },
		{ "graph.ov3", "", "no type manager for resource \"graph.ov3\"" },
	};
	for ( const Case &c : cases )
	{
		SCOPED_TRACE( c.m_File );
		testkit::CommandRun run = Run( "dump '" + Path( c.m_File ) + "'" );
		EXPECT_EQ( run.m_nExitCode, 1 );
		EXPECT_NE( run.m_Stderr.find( c.m_Warnings ), std::string::npos ) << run.m_Stderr;
		EXPECT_EQ( LastLine( run.m_Stderr ).rfind( "zelto: " + Path( c.m_File ) + ": " + c.m_Last, 0 ), 0u ) << run.m_Stderr;
		EXPECT_EQ( run.m_Stdout.find( "== ZeltoGraphDef ==" ), std::string::npos ) << run.m_Stdout;
	}
	testkit::CommandRun run = Run( "dump" );
	EXPECT_NE( run.m_nExitCode, 0 );
	EXPECT_NE( run.m_Stderr.find( "resource is required" ), std::string::npos ) << run.m_Stderr;
}
