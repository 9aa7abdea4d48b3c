// The host's document tools: "zelto pack" writes the resource file the graph type manager reads, "zelto cat" prints
// documents and resources in canonical text, and both name the file, line and column of what is wrong.
#include <cstdio>
#include <cstring>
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
