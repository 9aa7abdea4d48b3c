// Resource files: the bytes the writer lays down, and a reader that follows no position outside the file.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kovo0/resourcefile.h"
#include "kovo0/utlbuffer.h"

namespace
{

// Copies just the bytes written so far, from the base up to the put position, so the result does
// not depend on the buffer afterwards.
std::vector<uint8_t> Bytes( const CUtlBuffer &buffer )
{
	const uint8_t *p = static_cast<const uint8_t *>( buffer.Base() );
	return std::vector<uint8_t>( p, p + buffer.TellPut() );
}

// Overwrites a field in place. memcpy allows any alignment, but the caller must keep nAt + sizeof(
// T ) within the vector, as nothing is checked here.
template <typename T> void Put( std::vector<uint8_t> &file, size_t nAt, T value ) { memcpy( file.data() + nAt, &value, sizeof( T ) ); }

} // namespace

TEST( ResourceFile, WriterLaysOutHeaderTableAndBlocks )
{
	// The middle block has no bytes. It still gets a table entry, with position and size both 0,
	// and takes no room among the contents.
	const ResourceBlock_t blocks[] = { { RESOURCE_BLOCK_DATA, "abc", 3 }, { MakeResourceBlockKind( 'X', 'Y', 'Z', 'W' ), nullptr, 0 }, { RESOURCE_BLOCK_SOURCE_LOCATIONS, "q", 1 } };
	CUtlBuffer out;
	ASSERT_TRUE( ResourceFile_Write( &out, 0, blocks, 3 ) );
	// Positions count from the field that holds them, not from the start of the file. The header
	// takes 16 bytes and an entry 12, so the contents begin at 16 + 3 * 12 = 52.
	const std::vector<uint8_t> expected = {
		56, 0, 0, 0,    // file size
		12, 0,          // header version
		0, 0,           // resource version
		8, 0, 0, 0,     // block table at 8 + 8 = 16
		3, 0, 0, 0,     // three entries
		'D', 'A', 'T', 'A', 32, 0, 0, 0, 3, 0, 0, 0, // bytes at 20 + 32 = 52
		'X', 'Y', 'Z', 'W', 0, 0, 0, 0, 0, 0, 0, 0,  // no bytes
		'F', 'L', 'C', 'I', 11, 0, 0, 0, 1, 0, 0, 0, // bytes at 44 + 11 = 55
		'a', 'b', 'c', 'q',
	};
	EXPECT_EQ( Bytes( out ), expected );
}

TEST( ResourceFile, FindsTheFirstBlockOfAKindWhereverTheFileLies )
{
	const ResourceBlock_t blocks[] = { { RESOURCE_BLOCK_DATA, "first", 5 }, { RESOURCE_BLOCK_DATA, "second", 6 } };
	CUtlBuffer out;
	ASSERT_TRUE( ResourceFile_Write( &out, 7, blocks, 2 ) );
	const std::vector<uint8_t> file = Bytes( out );
	ResourceFileHeader_t header;
	ASSERT_TRUE( ResourceFile_ReadHeader( file.data(), file.size(), &header ) );
	EXPECT_EQ( header.m_nHeaderVersion, 12 );
	EXPECT_EQ( header.m_nResourceVersion, 7 );
	// Positions are relative: the same bytes at an odd address read the same.
	std::vector<uint8_t> shifted( file.size() + 3 );
	memcpy( shifted.data() + 3, file.data(), file.size() );
	for ( const uint8_t *p : std::initializer_list<const uint8_t *>{ file.data(), shifted.data() + 3 } )
	{
		ResourceBlock_t block;
		ASSERT_EQ( ResourceFile_FindBlock( p, file.size(), RESOURCE_BLOCK_DATA, &block ), RESOURCE_FILE_OK );
		EXPECT_EQ( std::string( static_cast<const char *>( block.m_pData ), block.m_nSize ), "first" );
		// Kinds match exactly: neither another letter case nor the same letters in reverse order
		// finds the block.
		EXPECT_EQ( ResourceFile_FindBlock( p, file.size(), MakeResourceBlockKind( 'd', 'a', 't', 'a' ), &block ), RESOURCE_FILE_BLOCK_NOT_FOUND );
		EXPECT_EQ( ResourceFile_FindBlock( p, file.size(), MakeResourceBlockKind( 'A', 'T', 'A', 'D' ), &block ), RESOURCE_FILE_BLOCK_NOT_FOUND );
		// A failed search also clears the output, so the pointer from the earlier successful
		// search does not survive.
		EXPECT_EQ( block.m_pData, nullptr );
	}
}

// Every position and size from the file is checked before it is followed.
TEST( ResourceFile, RefusesTablesAndBlocksOutsideTheFile )
{
	const ResourceBlock_t block = { RESOURCE_BLOCK_DATA, "payload!", 8 };
	CUtlBuffer out;
	ASSERT_TRUE( ResourceFile_Write( &out, 0, &block, 1 ) );
	const std::vector<uint8_t> good = Bytes( out );
	// 16 bytes of header, 12 for one entry and 8 of payload. The offsets in the table below rely
	// on this layout.
	ASSERT_EQ( good.size(), 36u );

	struct Case
	{
		const char *m_pWhat;
		// Byte offset of the field to patch: 4 header version, 8 table position, 12 entry count,
		// 20 block position, 24 block size.
		size_t m_nAt;
		int64_t m_nValue; // written as 32 bits (16 for the header version)
		ResourceFileStatus_t m_nExpected;
	} cases[] = {
		{ "header version 11", 4, 11, RESOURCE_FILE_NO_BLOCK_TABLE },
		{ "no table", 8, 0, RESOURCE_FILE_NO_BLOCK_TABLE },
		{ "no entries", 12, 0, RESOURCE_FILE_NO_BLOCK_TABLE },
		{ "a negative count", 12, -1, RESOURCE_FILE_NO_BLOCK_TABLE },
		{ "a table past the end", 8, 100, RESOURCE_FILE_TABLE_OUTSIDE },
		{ "a table before the file", 8, -9, RESOURCE_FILE_TABLE_OUTSIDE },
		{ "more entries than the file holds", 12, 2, RESOURCE_FILE_TABLE_OUTSIDE },
		{ "a huge count", 12, 0x7fffffff, RESOURCE_FILE_TABLE_OUTSIDE },
		{ "bytes past the end", 20, 9, RESOURCE_FILE_BLOCK_OUTSIDE },
		{ "bytes before the file", 20, -21, RESOURCE_FILE_BLOCK_OUTSIDE },
		{ "a size past the end", 24, 9, RESOURCE_FILE_BLOCK_OUTSIDE },
		{ "a huge size", 24, 0xffffffff, RESOURCE_FILE_BLOCK_OUTSIDE },
		{ "bytes that end exactly at the end", 24, 8, RESOURCE_FILE_OK },
		{ "bytes inside the header", 20, -20, RESOURCE_FILE_OK },
	};
	for ( const Case &c : cases )
	{
		std::vector<uint8_t> file = good;
		// The version field is 16 bits wide; a 32-bit write here would also overwrite the resource
		// version at offset 6.
		if ( c.m_nAt == 4 )
			Put<uint16_t>( file, c.m_nAt, uint16_t( c.m_nValue ) );
		else
			Put<uint32_t>( file, c.m_nAt, uint32_t( c.m_nValue ) );
		ResourceBlock_t found;
		EXPECT_EQ( ResourceFile_FindBlock( file.data(), file.size(), RESOURCE_BLOCK_DATA, &found ), c.m_nExpected ) << c.m_pWhat;
		EXPECT_STRNE( ResourceFile_StatusText( c.m_nExpected ), "unknown status" );
	}
	ResourceBlock_t found;
	// One byte less than the header needs.
	EXPECT_EQ( ResourceFile_FindBlock( good.data(), 15, RESOURCE_BLOCK_DATA, &found ), RESOURCE_FILE_TOO_SHORT );
	// With 30 bytes the table, ending at 28, still fits but the payload does not. The limit is the
	// size passed in, not the 36 recorded in the header.
	EXPECT_EQ( ResourceFile_FindBlock( good.data(), 30, RESOURCE_BLOCK_DATA, &found ), RESOURCE_FILE_BLOCK_OUTSIDE );
	EXPECT_EQ( ResourceFile_FindBlock( nullptr, 0, RESOURCE_BLOCK_DATA, &found ), RESOURCE_FILE_TOO_SHORT );
}
