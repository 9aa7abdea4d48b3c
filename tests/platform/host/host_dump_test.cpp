// zelto dump: the host starts the module, loads a graph resource through the resource service and the module's type
// manager and prints the definition's debug dump; a resource that does not load shows the module's warnings and a
// last line of the host's own, and the exit code is not 0.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "kovo0/resourcefile.h"
#include "kovo0/utlbuffer.h"
#include "testkit.h"

namespace
{

const std::string kGraphHeader = "%ov3-text 1 vzelto_c2 {0a77a200-ffb7-471f-a0b3-137267336f06}\n";

std::string Resource( const std::string &document, uint16_t nResourceVersion = 0 )
{
	const ResourceBlock_t block = { RESOURCE_BLOCK_DATA, document.data(), uint32_t( document.size() ) };
	CUtlBuffer out;
	EXPECT_TRUE( ResourceFile_Write( &out, nResourceVersion, &block, 1 ) );
	return std::string( static_cast<const char *>( out.Base() ), size_t( out.TellPut() ) );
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
		// Nothing else is said, not even that loading is minimal (the point of a dump).
		EXPECT_EQ( dump.m_Stderr, "" );
	}
}

// A definition of a domain no loader knows, named by a relative path, loads all the same; ".." takes back the
// segment before it also when that names no folder, as in resource names.
TEST_F( HostDump, ARelativePathAndAnyDomain )
{
	m_Dir.Write( "graphs/empty.vzelto", Resource( kGraphHeader + "{ m_DomainIdentifier = \"NoSuchDomain\" }" ) );
	for ( const char *pPath : { "graphs/empty.vzelto", "./graphs/../graphs/empty.vzelto", "./graphs/nowhere/../empty.vzelto" } )
	{
		testkit::CommandRun dump = Run( std::string( "dump " ) + pPath, true );
		EXPECT_EQ( dump.m_nExitCode, 0 ) << pPath << "\n" << dump.m_Stderr;
		EXPECT_EQ( dump.m_Stdout.rfind( "== ZeltoGraphDef ==\nDomain: NoSuchDomain\nParent Map: <none>\n", 0 ), 0u ) << dump.m_Stdout;
	}
}

// Each bad resource fails with one warning from the module (none when the host refuses it first) and one last line
// of the host's own that names the resource.
TEST_F( HostDump, ABadResourceShowsTheModulesWarningAndFails )
{
	m_Dir.Write( "no_class.vzelto", Resource( kGraphHeader + "{ m_Cells = [ { m_nEditorNodeID = i32 3 } ] }" ) );
	m_Dir.Write( "bad_register.vzelto",
		Resource( kGraphHeader + "{ m_Chunks = [ { m_Registers = [ { m_nReg = i32 1, m_Type = \"ZVAL_INT\" } ] } ] }" ) );
	m_Dir.Write( "version1.vzelto", Resource( kGraphHeader + "{}", 1 ) );
	m_Dir.Write( "broken.vzelto", Resource( kGraphHeader + "[1, 2" ) );
	m_Dir.Write( "short.vzelto", "not a resource" );
	m_Dir.Write( "Upper.vzelto", Resource( kGraphHeader + "{}" ) );
	m_Dir.Write( "graph.ov3", kGraphHeader + "{}" );
	m_Dir.Write( "other.ov3", "not a document" );
	m_Dir.Write( "folder.vzelto/inside", "" );
	m_Dir.Write( "folder/inside", "" );
	ASSERT_EQ( mkfifo( Path( "pipe.vzelto" ).c_str(), 0600 ), 0 );

	struct Case
	{
		std::string m_File;
		std::string m_Warning; // the module's line, if any
		std::string m_Last;    // the host's line after "zelto: PATH: "
	} cases[] = {
		{ "no_class.vzelto", "Failed to load no_class.vzelto: m_Cells[0]: Tried to load a polymorphic pointer with no '_class' key\n",
		  "the type manager failed to load \"no_class.vzelto\"" },
		{ "bad_register.vzelto",
		  "Failed to load bad_register.vzelto: m_Chunks[0].m_Registers[0]: Register record 0 names register 1; each record must name its own position\n",
		  "the type manager failed to load \"bad_register.vzelto\"" },
		{ "version1.vzelto", "Unsupported version 1 for resource 'version1.vzelto' (Expected 0)\n", "the type manager failed to load \"version1.vzelto\"" },
		{ "broken.vzelto",
		  "Bad OV3 data for resource 'broken.vzelto': broken.vzelto:2:6: the document ends inside the array that opens at line 2, column 1\n"
		  "Couldn't load OV3 for resource: broken.vzelto\n",
		  "the type manager failed to load \"broken.vzelto\"" },
		{ "short.vzelto", "No DATA block for resource\nCouldn't load OV3 for resource: short.vzelto\n", "the type manager failed to load \"short.vzelto\"" },
		{ "missing.vzelto", "", "no such file: " + Path( "missing.vzelto" ) },
		{ "Upper.vzelto", "", "cannot be loaded by its name, as it has capitals; a resource file name is all lower case and has an extension, e.g. graph.vzelto" },
		{ "graph", "", "cannot be loaded by its name, as it has no extension; a resource file name is all lower case and has an extension, e.g. graph.vzelto" },
		{ "graph.ov3", "", "is a document, not a graph resource; zelto pack " + Path( "graph.ov3" ) + " NAME.vzelto wraps it in one" },
		{ "other.ov3", "", "no type manager for resource \"other.ov3\"" },
		{ "folder.vzelto", "", "is a directory; a file is expected" },
		{ "folder", "", "is a directory; a file is expected" },
		{ "pipe.vzelto", "", "is a FIFO, not a regular file" },
	};
	for ( const Case &c : cases )
	{
		SCOPED_TRACE( c.m_File );
		testkit::CommandRun run = testkit::RunCommand( "timeout 20 '" ZELTO_BIN_DIR "/zelto' dump '" + Path( c.m_File ) + "'" );
		EXPECT_EQ( run.m_nExitCode, 1 );
		EXPECT_EQ( run.m_Stderr, c.m_Warning + "zelto: " + Path( c.m_File ) + ": " + c.m_Last + "\n" );
		// (A cell without a class prints its table on stdout, as the loader's debugging aid.)
		EXPECT_EQ( run.m_Stdout.find( "== ZeltoGraphDef ==" ), std::string::npos ) << run.m_Stdout;
	}
	testkit::CommandRun run = Run( "dump" );
	EXPECT_EQ( run.m_nExitCode, 2 );
	EXPECT_NE( run.m_Stderr.find( "resource is required" ), std::string::npos ) << run.m_Stderr;
}

// A resource directly under "/" lies under the resource root "/": the host looks for the file, and reports it
// missing rather than outside the root.
TEST_F( HostDump, AResourceUnderTheRootFolderIsLookedFor )
{
	const std::string path = "/zelto_no_such_graph_" + std::to_string( getpid() ) + ".vzelto";
	testkit::CommandRun run = Run( "dump '" + path + "'" );
	EXPECT_EQ( run.m_nExitCode, 1 );
	EXPECT_EQ( run.m_Stderr, "zelto: " + path + ": no such file: " + path + "\n" );
}
