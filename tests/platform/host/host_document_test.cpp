// The host's document tools: "zelto pack" writes the resource file the graph type manager reads, "zelto cat" prints
// documents and resources in canonical text, and both name the file, line and column of what is wrong.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "foundation/documents/ov3.h"
#include "kovo0/ov3_file.h"
#include "kovo0/resourcefile.h"
#include "kovo0/utlbuffer.h"
#include "testkit.h"

namespace
{

// A scratch folder of the test's own, removed afterwards.
class HostDocuments : public ::testing::Test
{
protected:
	std::string Path( const char *pName ) const { return m_Dir.Path() + "/" + pName; }
	testkit::CommandRun Run( const std::string &args ) const { return testkit::RunHost( args ); }
	// The same with a time limit, for files that a careless read would wait on for ever.
	testkit::CommandRun RunLimited( const std::string &args ) const { return testkit::RunCommand( "timeout 20 '" ZELTO_BIN_DIR "/zelto' " + args ); }
	void WriteFile( const char *pName, const std::string &bytes ) const { m_Dir.Write( pName, bytes ); }

	testkit::TempDirectory m_Dir;
};

const std::string kGraphHeader = "%ov3-text 1 vzelto_c2 {0a77a200-ffb7-471f-a0b3-137267336f06}\n";

} // namespace

// pack writes exactly the layout the type manager reads: header version 12, resource version 0, a block table
// right after the header with one "DATA" entry, and the document's canonical text as the block's bytes.
TEST_F( HostDocuments, PackWritesAResourceTheTypeManagerReads )
{
	const std::string source = kGraphHeader + "// hand-written\n{ m_DomainIdentifier = \"TestDomain\", m_n = i32 3, v = f32[1, 2, 3] }\n";
	WriteFile( "graph.ov3", source );
	testkit::CommandRun run = Run( "pack '" + Path( "graph.ov3" ) + "' '" + Path( "graph.vzelto" ) + "'" );
	ASSERT_EQ( run.m_nExitCode, 0 ) << run.m_Stderr;
	EXPECT_EQ( run.m_Stderr, "" );

	const std::string file = testkit::ReadFile( Path( "graph.vzelto" ) );
	ASSERT_GE( file.size(), 28u );
	auto u16 = [ & ]( size_t at ) {
		uint16_t v;
		memcpy( &v, file.data() + at, 2 );
		return v;
	};
	auto i32 = [ & ]( size_t at ) {
		int32_t v;
		memcpy( &v, file.data() + at, 4 );
		return v;
	};
	EXPECT_EQ( uint32_t( i32( 0 ) ), file.size() );
	EXPECT_EQ( u16( 4 ), 12 );
	EXPECT_EQ( u16( 6 ), 0 );
	const size_t nTable = size_t( 8 + i32( 8 ) );
	EXPECT_EQ( nTable, 16u );
	EXPECT_EQ( i32( 12 ), 1 );
	EXPECT_EQ( file.substr( nTable, 4 ), "DATA" );
	const size_t nData = nTable + 4 + size_t( i32( int32_t( nTable ) + 4 ) );
	const size_t nSize = size_t( i32( nTable + 8 ) );
	EXPECT_EQ( nData, 28u );
	ASSERT_EQ( nData + nSize, file.size() );
	const std::string text = file.substr( nData, nSize );
	EXPECT_EQ( text, kGraphHeader + "{\n\tm_DomainIdentifier = \"TestDomain\"\n\tm_n = i32 3\n\tv = f32[1, 2, 3]\n}\n" );

	// The block loads as the type manager loads it: LoadOV3 with the graph format.
	COV3Arena arena;
	CUtlBuffer block( text.data(), int( text.size() ), CUtlBuffer::READ_ONLY );
	CBufferString error;
	ASSERT_TRUE( LoadOV3( &arena, &error, block, &OV3_FORMAT_VZELTO_C2, "graph.vzelto", 0 ) ) << error.Get();
	EXPECT_STREQ( arena.Root()->GetMemberString( COV3MemberName::FromText( "m_DomainIdentifier" ), "" ), "TestDomain" );

	// cat of the resource and of the document print the same canonical text.
	testkit::CommandRun cat = Run( "cat '" + Path( "graph.vzelto" ) + "'" );
	EXPECT_EQ( cat.m_nExitCode, 0 ) << cat.m_Stderr;
	EXPECT_EQ( cat.m_Stdout, text );
	cat = Run( "cat '" + Path( "graph.ov3" ) + "'" );
	EXPECT_EQ( cat.m_nExitCode, 0 ) << cat.m_Stderr;
	EXPECT_EQ( cat.m_Stdout, text );
}

// Every failure names the file (and, for document faults, the line and column) and exits non-zero.
TEST_F( HostDocuments, ErrorsNameFileLineAndColumn )
{
	WriteFile( "dup.ov3", kGraphHeader + "{\n\ta = 1\n\ta = 2\n}\n" );
	WriteFile( "noheader.ov3", "{ a = 1 }\n" );
	WriteFile( "junk.bin", std::string( "\x01\x02\x03\x04\x0b\x00\x00\x00\x08\x00\x00\x00\x01\x00\x00\x00", 16 ) );

	// A resource whose DATA block holds a broken document, and one whose block lies outside the file.
	const std::string broken = kGraphHeader + "[1, 2";
	const ResourceBlock_t block = { RESOURCE_BLOCK_DATA, broken.data(), uint32_t( broken.size() ) };
	CUtlBuffer resource;
	ASSERT_TRUE( ResourceFile_Write( &resource, 0, &block, 1 ) );
	std::string resourceBytes( static_cast<const char *>( resource.Base() ), size_t( resource.TellPut() ) );
	WriteFile( "broken.vzelto", resourceBytes );
	WriteFile( "truncated.vzelto", resourceBytes.substr( 0, 30 ) );

	struct Case
	{
		std::string m_Args;
		std::string m_Message;
	} cases[] = {
		{ "pack '" + Path( "dup.ov3" ) + "' '" + Path( "out.vzelto" ) + "'", "zelto: " + Path( "dup.ov3" ) + ":4:2: duplicate member name \"a\"" },
		{ "cat '" + Path( "dup.ov3" ) + "'", "zelto: " + Path( "dup.ov3" ) + ":4:2: duplicate member name \"a\"" },
		{ "pack '" + Path( "noheader.ov3" ) + "' '" + Path( "out.vzelto" ) + "'", "zelto: " + Path( "noheader.ov3" ) + ":1:1: not a document text" },
		{ "cat '" + Path( "broken.vzelto" ) + "'",
		  "zelto: " + Path( "broken.vzelto" ) + "[DATA]:2:6: the document ends inside the array that opens at line 2, column 1" },
		{ "cat '" + Path( "truncated.vzelto" ) + "'",
		  "zelto: " + Path( "truncated.vzelto" ) + ": neither a document nor a resource file with a DATA block (the block's bytes lie outside the file)" },
		{ "cat '" + Path( "junk.bin" ) + "'", "zelto: " + Path( "junk.bin" ) + ": neither a document nor a resource file with a DATA block (no block table" },
		{ "cat '" + Path( "missing.ov3" ) + "'", "zelto: cannot open " + Path( "missing.ov3" ) + ": No such file or directory" },
		{ "pack '" + Path( "broken.vzelto" ) + "' '" + Path( "out.vzelto" ) + "'", "zelto: " + Path( "broken.vzelto" ) + ":1:1: not a document text" },
		{ "pack '" + Path( "noheader.ov3" ) + "'", "resource is required" },
		{ "cat", "file is required" },
	};
	for ( const Case &c : cases )
	{
		testkit::CommandRun run = Run( c.m_Args );
		EXPECT_NE( run.m_nExitCode, 0 ) << c.m_Args;
		EXPECT_NE( run.m_Stderr.find( c.m_Message ), std::string::npos ) << c.m_Args << "\n" << run.m_Stderr;
		EXPECT_EQ( run.m_Stdout, "" ) << c.m_Args;
	}
	// A failed pack writes nothing; a resource path that cannot be created is named.
	EXPECT_EQ( testkit::ReadFile( Path( "out.vzelto" ) ), "" );
	WriteFile( "ok.ov3", kGraphHeader + "{}" );
	testkit::CommandRun run = Run( "pack '" + Path( "ok.ov3" ) + "' '" + Path( "no/such/dir.vzelto" ) + "'" );
	EXPECT_NE( run.m_nExitCode, 0 );
	EXPECT_NE( run.m_Stderr.find( "zelto: cannot create " + Path( "no/such/dir.vzelto" ) ), std::string::npos ) << run.m_Stderr;
}

TEST_F( HostDocuments, HelpNamesTheDocumentCommands )
{
	testkit::CommandRun run = Run( "--help" );
	EXPECT_EQ( run.m_nExitCode, 0 );
	EXPECT_NE( run.m_Stdout.find( "pack" ), std::string::npos ) << run.m_Stdout;
	EXPECT_NE( run.m_Stdout.find( "cat" ), std::string::npos ) << run.m_Stdout;
}

// pack reads its input whole before it writes, and the output replaces whatever file its path leads to: a path that
// leads to the document itself (as written, through "./", a hard link or a symbolic link) is refused, and the
// document is left as it was.
TEST_F( HostDocuments, PackNeverWritesOverItsInput )
{
	const std::string document = kGraphHeader + "{ m_n = i32 1 }\n";
	WriteFile( "graph.ov3", document );
	ASSERT_EQ( link( Path( "graph.ov3" ).c_str(), Path( "hard.vzelto" ).c_str() ), 0 );
	ASSERT_EQ( symlink( "graph.ov3", Path( "soft.vzelto" ).c_str() ), 0 );
	for ( const std::string &output : { Path( "graph.ov3" ), m_Dir.Path() + "/./sub/../graph.ov3", Path( "hard.vzelto" ), Path( "soft.vzelto" ) } )
	{
		SCOPED_TRACE( output );
		std::filesystem::create_directory( Path( "sub" ) );
		testkit::CommandRun run = Run( "pack '" + Path( "graph.ov3" ) + "' '" + output + "'" );
		EXPECT_EQ( run.m_nExitCode, 1 );
		EXPECT_EQ( run.m_Stderr, "zelto: " + Path( "graph.ov3" ) + " and " + output + " are the same file; pack does not write over its input\n" );
		EXPECT_EQ( testkit::ReadFile( Path( "graph.ov3" ) ), document );
	}
}

// A directory, FIFO or device given where a file is expected is named for what it is, and nothing is read from it or
// written to it; pack does not remove what its output path names when it fails.
TEST_F( HostDocuments, WhatIsNoRegularFileIsRefusedForWhatItIs )
{
	WriteFile( "ok.ov3", kGraphHeader + "{}" );
	WriteFile( "folder.ov3/inside", "" );
	ASSERT_EQ( mkfifo( Path( "pipe.ov3" ).c_str(), 0600 ), 0 );
	struct Case
	{
		std::string m_Args;
		std::string m_Message;
	} cases[] = {
		{ "pack '" + Path( "folder.ov3" ) + "' '" + Path( "out.vzelto" ) + "'", Path( "folder.ov3" ) + ": is a directory; a file is expected" },
		{ "cat '" + Path( "folder.ov3" ) + "'", Path( "folder.ov3" ) + ": is a directory; a file is expected" },
		{ "pack '" + Path( "ok.ov3" ) + "' '" + Path( "folder.ov3" ) + "'", Path( "folder.ov3" ) + ": is a directory; a file is expected" },
		{ "cat '" + Path( "pipe.ov3" ) + "'", Path( "pipe.ov3" ) + ": is a FIFO, not a regular file" },
		{ "pack '" + Path( "pipe.ov3" ) + "' '" + Path( "out.vzelto" ) + "'", Path( "pipe.ov3" ) + ": is a FIFO, not a regular file" },
		{ "pack '" + Path( "ok.ov3" ) + "' '" + Path( "pipe.ov3" ) + "'", Path( "pipe.ov3" ) + ": is a FIFO, not a regular file" },
		{ "cat /dev/null", "/dev/null: is a character device, not a regular file" },
	};
	for ( const Case &c : cases )
	{
		testkit::CommandRun run = RunLimited( c.m_Args );
		EXPECT_EQ( run.m_nExitCode, 1 ) << c.m_Args;
		EXPECT_EQ( run.m_Stderr, "zelto: " + c.m_Message + "\n" ) << c.m_Args;
	}
	EXPECT_TRUE( std::filesystem::is_directory( Path( "folder.ov3" ) ) );
	EXPECT_TRUE( std::filesystem::is_fifo( Path( "pipe.ov3" ) ) );
	EXPECT_FALSE( std::filesystem::exists( Path( "out.vzelto" ) ) );

	// A device that takes no bytes (as /dev/full): writing to it would fail, and the failure removed the device.
	if ( mknod( Path( "full.vzelto" ).c_str(), S_IFCHR | 0666, makedev( 1, 7 ) ) != 0 )
		GTEST_SKIP() << "making a device node needs the right to";
	testkit::CommandRun run = RunLimited( "pack '" + Path( "ok.ov3" ) + "' '" + Path( "full.vzelto" ) + "'" );
	EXPECT_EQ( run.m_nExitCode, 1 );
	EXPECT_EQ( run.m_Stderr, "zelto: " + Path( "full.vzelto" ) + ": is a character device, not a regular file\n" );
	struct stat status;
	ASSERT_EQ( stat( Path( "full.vzelto" ).c_str(), &status ), 0 );
	EXPECT_TRUE( S_ISCHR( status.st_mode ) );
}

// cat reads the first bytes before the file: a large file that is neither a document nor a resource is refused for
// what it is, unread (a sparse file of 3 GiB costs no disk).
TEST_F( HostDocuments, CatChecksTheHeaderBeforeItReadsTheFile )
{
	for ( const std::string &head : { std::string( "not a document" ), kGraphHeader } )
	{
		SCOPED_TRACE( head );
		WriteFile( "large.bin", head );
		std::filesystem::resize_file( Path( "large.bin" ), 3ull << 30 );
		testkit::CommandRun run = Run( "cat '" + Path( "large.bin" ) + "'" );
		EXPECT_EQ( run.m_nExitCode, 1 );
		EXPECT_EQ( run.m_Stderr, "zelto: " + Path( "large.bin" ) +
				( head == kGraphHeader ? ": the file is larger than 2 GiB\n" : ": neither a document nor a resource file with a DATA block (no block table (header version 12 with at least one block))\n" ) );
	}
}

// A name with control bytes is quoted with them escaped: a message prints text, never terminal controls.
TEST_F( HostDocuments, ControlBytesInNamesAreEscaped )
{
	const std::string name = "a\x1b[31mred\nline\x7f.ov3";
	testkit::CommandRun run = Run( "cat '" + Path( name.c_str() ) + "'" );
	EXPECT_EQ( run.m_nExitCode, 1 );
	EXPECT_EQ( run.m_Stderr, "zelto: cannot open " + m_Dir.Path() + "/a\\x1b[31mred\\nline\\x7f.ov3: No such file or directory\n" );
}

// The resource replaces the file its path leads to: a link stays a link, the file keeps its permission bits, and no
// scratch file is left beside it.
TEST_F( HostDocuments, PackReplacesTheFileALinkLeadsTo )
{
	WriteFile( "graph.ov3", kGraphHeader + "{ m_n = i32 2 }" );
	WriteFile( "real.vzelto", "old bytes" );
	ASSERT_EQ( chmod( Path( "real.vzelto" ).c_str(), 0640 ), 0 );
	ASSERT_EQ( symlink( "real.vzelto", Path( "link.vzelto" ).c_str() ), 0 );
	testkit::CommandRun run = Run( "pack '" + Path( "graph.ov3" ) + "' '" + Path( "link.vzelto" ) + "'" );
	ASSERT_EQ( run.m_nExitCode, 0 ) << run.m_Stderr;
	EXPECT_TRUE( std::filesystem::is_symlink( Path( "link.vzelto" ) ) );
	EXPECT_EQ( testkit::ReadFile( Path( "real.vzelto" ) ).substr( 16, 4 ), "DATA" );
	struct stat status;
	ASSERT_EQ( stat( Path( "real.vzelto" ).c_str(), &status ), 0 );
	EXPECT_EQ( status.st_mode & 07777, 0640u );
	std::set<std::string> names;
	for ( const auto &entry : std::filesystem::directory_iterator( m_Dir.Path() ) )
		names.insert( entry.path().filename().string() );
	EXPECT_EQ( names, ( std::set<std::string>{ "graph.ov3", "link.vzelto", "real.vzelto" } ) );
}

// The resource is written under any name, and a name zelto dump will not load is warned of.
TEST_F( HostDocuments, PackWarnsOfANameDumpDoesNotLoad )
{
	WriteFile( "graph.ov3", kGraphHeader + "{}" );
	struct Case
	{
		const char *m_pName;
		const char *m_pWhy; // null: no warning
	} cases[] = {
		{ "graph.vzelto", nullptr },
		{ "Graph.vzelto", "it has capitals" },
		{ "graph", "it has no extension" },
		{ "graph.ov3c", "its extension is not that of graph resources (.vzelto)" },
	};
	for ( const Case &c : cases )
	{
		SCOPED_TRACE( c.m_pName );
		testkit::CommandRun run = Run( "pack '" + Path( "graph.ov3" ) + "' '" + Path( c.m_pName ) + "'" );
		EXPECT_EQ( run.m_nExitCode, 0 );
		EXPECT_EQ( testkit::ReadFile( Path( c.m_pName ) ).substr( 16, 4 ), "DATA" );
		EXPECT_EQ( run.m_Stderr, c.m_pWhy ? "zelto: warning: " + Path( c.m_pName ) + ": zelto dump will not load this file, as " + c.m_pWhy +
				"; a resource file name is all lower case and has an extension, e.g. graph.vzelto\n"
										  : std::string() );
	}
}
