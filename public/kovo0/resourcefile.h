// Resource files: a header, a table of blocks, then the blocks' bytes. Graph definitions keep their document in the
// block of kind "DATA"; resource type managers read the file through these functions, and tools write it with them.
//
// Layout (contract, little-endian, offsets from the start of the file):
//   header (16 bytes):
//     +0   u32  the file's size in bytes (written for tools; readers do not rely on it)
//     +4   u16  header version: 12 for files that carry a block table
//     +6   u16  resource version (the resource type's own version; graph definitions: 0)
//     +8   i32  position of the block table relative to this field (table = file + 8 + value); 0: no table
//     +12  u32  number of block-table entries (read as signed: 0 or less means no blocks)
//   block-table entry (12 bytes each, contiguous):
//     +0   4 characters, the block kind, compared as one little-endian u32 ("DATA": the bytes D, A, T, A)
//     +4   i32  position of the block's bytes relative to this field (bytes = entry + 4 + value); 0: no bytes
//     +8   u32  size of the block in bytes
//
// Rules to keep:
//  - files come from outside: every position and size is checked against the file's length before anything is
//    read, and a table or block that does not lie wholly inside the file is never followed;
//  - the first block of a kind wins; later ones of the same kind are ignored;
//  - nothing here assumes the file is aligned in memory (fields are copied out byte-wise).
#pragma once

#include <cstddef>
#include <cstdint>

#include "kovo0/kovo0_base.h"

class CUtlBuffer;

struct ResourceFileHeader_t
{
	uint32_t m_nFileSize;
	uint16_t m_nHeaderVersion;
	uint16_t m_nResourceVersion;
	int32_t m_nBlockTableOffset; // relative to this field
	uint32_t m_nBlockCount;
};
static_assert( sizeof( ResourceFileHeader_t ) == 16 );
static_assert( offsetof( ResourceFileHeader_t, m_nHeaderVersion ) == 4 && offsetof( ResourceFileHeader_t, m_nResourceVersion ) == 6 );
static_assert( offsetof( ResourceFileHeader_t, m_nBlockTableOffset ) == 8 && offsetof( ResourceFileHeader_t, m_nBlockCount ) == 12 );

struct ResourceBlockEntry_t
{
	uint32_t m_nKind;
	int32_t m_nDataOffset; // relative to this field
	uint32_t m_nDataSize;
};
static_assert( sizeof( ResourceBlockEntry_t ) == 12 );
static_assert( offsetof( ResourceBlockEntry_t, m_nDataOffset ) == 4 && offsetof( ResourceBlockEntry_t, m_nDataSize ) == 8 );

constexpr uint16_t RESOURCE_FILE_HEADER_VERSION = 12;

// Four characters packed as the block table stores them, first character in the lowest byte.
constexpr uint32_t MakeResourceBlockKind( char a, char b, char c, char d )
{
	return uint32_t( uint8_t( a ) ) | ( uint32_t( uint8_t( b ) ) << 8 ) | ( uint32_t( uint8_t( c ) ) << 16 ) | ( uint32_t( uint8_t( d ) ) << 24 );
}
constexpr uint32_t RESOURCE_BLOCK_DATA = MakeResourceBlockKind( 'D', 'A', 'T', 'A' );
constexpr uint32_t RESOURCE_BLOCK_SOURCE_LOCATIONS = MakeResourceBlockKind( 'F', 'L', 'C', 'I' );
static_assert( RESOURCE_BLOCK_DATA == 0x41544144u );

// One block: its kind and its bytes (inside the file when read; the caller's when written).
struct ResourceBlock_t
{
	uint32_t m_nKind;
	const void *m_pData; // null when the block has no bytes
	uint32_t m_nSize;
};

enum ResourceFileStatus_t
{
	RESOURCE_FILE_OK = 0,
	RESOURCE_FILE_TOO_SHORT,           // shorter than the header
	RESOURCE_FILE_NO_BLOCK_TABLE,      // header version other than 12, no table or no entries
	RESOURCE_FILE_TABLE_OUTSIDE,       // the block table does not lie inside the file
	RESOURCE_FILE_BLOCK_NOT_FOUND,     // no entry of the kind
	RESOURCE_FILE_BLOCK_OUTSIDE,       // the entry's bytes do not lie inside the file
};

// The header's fields; false when the file is shorter than a header.
KOVO0_API bool ResourceFile_ReadHeader( const void *pFile, size_t nFileSize, ResourceFileHeader_t *pHeader );

// The first block of the kind, its bytes checked to lie inside the file. On any status but OK the block is
// {kind, null, 0}.
KOVO0_API ResourceFileStatus_t ResourceFile_FindBlock( const void *pFile, size_t nFileSize, uint32_t nKind, ResourceBlock_t *pBlock );

// A short English text for a status ("no DATA block" style messages are the caller's).
KOVO0_API const char *ResourceFile_StatusText( ResourceFileStatus_t nStatus );

// Appends a whole resource file to pOut: header version 12, the resource version, one table entry per block right
// after the header, then each block's bytes in order, directly after the table (a block without bytes gets
// position 0). False, appending nothing, when the file would not fit in 2 GiB.
KOVO0_API bool ResourceFile_Write( CUtlBuffer *pOut, uint16_t nResourceVersion, const ResourceBlock_t *pBlocks, int nBlocks );
