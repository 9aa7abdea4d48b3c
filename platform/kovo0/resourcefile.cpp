// Resource files: reading the header and the block table with every position checked, and writing whole files.
#include "kovo0/resourcefile.h"

#include <cstring>
#include <vector>

#include "kovo0/utlbuffer.h"

namespace
{

// memcpy keeps the read valid at any alignment. Bytes are taken in the machine's own order, as
// WriteAt stores them.
template <typename T> T ReadAt( const uint8_t *p )
{
	T value;
	memcpy( &value, p, sizeof( T ) );
	return value;
}

template <typename T> void WriteAt( uint8_t *p, T value ) { memcpy( p, &value, sizeof( T ) ); }

// The range [nStart, nStart + nLength) lies inside a file of nFileSize bytes.
bool Inside( int64_t nStart, uint64_t nLength, size_t nFileSize )
{
	// Written without nStart + nLength, which could wrap. The second test must precede the
	// subtraction, or it would underflow. In a file of 100 bytes, start 90 with length 10 passes
	// and length 11 fails; start 100 with length 0 passes.
	return nStart >= 0 && uint64_t( nStart ) <= nFileSize && nLength <= nFileSize - uint64_t( nStart );
}

} // namespace

KOVO0_API bool ResourceFile_ReadHeader( const void *pFile, size_t nFileSize, ResourceFileHeader_t *pHeader )
{
	// On failure *pHeader is left untouched. Beyond the length nothing is judged here: version and
	// table position are left to ResourceFile_FindBlock.
	if ( !pFile || nFileSize < sizeof( ResourceFileHeader_t ) )
		return false;
	const uint8_t *p = static_cast<const uint8_t *>( pFile );
	pHeader->m_nFileSize = ReadAt<uint32_t>( p + 0 );
	pHeader->m_nHeaderVersion = ReadAt<uint16_t>( p + 4 );
	pHeader->m_nResourceVersion = ReadAt<uint16_t>( p + 6 );
	pHeader->m_nBlockTableOffset = ReadAt<int32_t>( p + 8 );
	pHeader->m_nBlockCount = ReadAt<uint32_t>( p + 12 );
	return true;
}

KOVO0_API ResourceFileStatus_t ResourceFile_FindBlock( const void *pFile, size_t nFileSize, uint32_t nKind, ResourceBlock_t *pBlock )
{
	pBlock->m_nKind = nKind;
	// Cleared first, so any status but RESOURCE_FILE_OK leaves no data pointer. On success the
	// pointer refers into pFile, and the caller must keep that memory alive.
	pBlock->m_pData = nullptr;
	pBlock->m_nSize = 0;
	ResourceFileHeader_t header;
	if ( !ResourceFile_ReadHeader( pFile, nFileSize, &header ) )
		return RESOURCE_FILE_TOO_SHORT;
	// Read as signed, so a count above 0x7fffffff turns negative and is refused with the empty
	// tables below.
	const int32_t nCount = int32_t( header.m_nBlockCount );
	if ( header.m_nHeaderVersion != RESOURCE_FILE_HEADER_VERSION || header.m_nBlockTableOffset == 0 || nCount <= 0 )
		return RESOURCE_FILE_NO_BLOCK_TABLE;
	// Offsets in this format count from the position of the offset field itself. This one sits at
	// byte 8, so a stored 8 puts the table at byte 16.
	const int64_t nTable = 8 + int64_t( header.m_nBlockTableOffset );
	if ( !Inside( nTable, uint64_t( nCount ) * sizeof( ResourceBlockEntry_t ), nFileSize ) )
		return RESOURCE_FILE_TABLE_OUTSIDE;

	const uint8_t *pBase = static_cast<const uint8_t *>( pFile );
	for ( int32_t i = 0; i < nCount; ++i )
	{
		const int64_t nEntry = nTable + int64_t( i ) * int64_t( sizeof( ResourceBlockEntry_t ) );
		const uint8_t *pEntry = pBase + nEntry;
		if ( ReadAt<uint32_t>( pEntry ) != nKind )
			continue;
		const int32_t nOffset = ReadAt<int32_t>( pEntry + 4 );
		const uint32_t nSize = ReadAt<uint32_t>( pEntry + 8 );
		// Succeeds with null data and size 0; the size stored in the entry is ignored.
		if ( nOffset == 0 )
			return RESOURCE_FILE_OK; // a block without bytes
		// The entry's offset field is at nEntry + 4, so an entry at byte 16 with offset 20 has its
		// data at byte 40. The offset is signed; Inside refuses a position before the file.
		const int64_t nData = nEntry + 4 + int64_t( nOffset );
		if ( !Inside( nData, nSize, nFileSize ) )
			return RESOURCE_FILE_BLOCK_OUTSIDE;
		pBlock->m_pData = pBase + nData;
		pBlock->m_nSize = nSize;
		return RESOURCE_FILE_OK;
	}
	return RESOURCE_FILE_BLOCK_NOT_FOUND;
}

KOVO0_API const char *ResourceFile_StatusText( ResourceFileStatus_t nStatus )
{
	switch ( nStatus )
	{
	case RESOURCE_FILE_OK:
		return "ok";
	case RESOURCE_FILE_TOO_SHORT:
		return "shorter than a resource header";
	case RESOURCE_FILE_NO_BLOCK_TABLE:
		return "no block table (header version 12 with at least one block)";
	case RESOURCE_FILE_TABLE_OUTSIDE:
		return "the block table lies outside the file";
	case RESOURCE_FILE_BLOCK_NOT_FOUND:
		return "no block of that kind";
	case RESOURCE_FILE_BLOCK_OUTSIDE:
		return "the block's bytes lie outside the file";
	}
	return "unknown status";
}

KOVO0_API bool ResourceFile_Write( CUtlBuffer *pOut, uint16_t nResourceVersion, const ResourceBlock_t *pBlocks, int nBlocks )
{
	if ( nBlocks < 0 || ( nBlocks > 0 && !pBlocks ) )
		return false;
	const uint64_t nTableBytes = uint64_t( nBlocks ) * sizeof( ResourceBlockEntry_t );
	uint64_t nTotal = sizeof( ResourceFileHeader_t ) + nTableBytes;
	for ( int i = 0; i < nBlocks; ++i )
		nTotal += pBlocks[ i ].m_pData ? pBlocks[ i ].m_nSize : 0;
	// Checked before anything is allocated or written. Besides keeping the buffer's put position
	// within an int, the limit makes the narrowing casts of sizes and offsets below lossless.
	if ( nTotal > uint64_t( 0x7fffffff - pOut->TellPut() ) )
		return false;

	std::vector<uint8_t> file( size_t( nTotal ), 0 );
	uint8_t *p = file.data();
	WriteAt<uint32_t>( p + 0, uint32_t( nTotal ) );
	WriteAt<uint16_t>( p + 4, RESOURCE_FILE_HEADER_VERSION );
	WriteAt<uint16_t>( p + 6, nResourceVersion );
	// Relative to the field at byte 8, which places the table right behind the header. Without
	// blocks it is 0, which ResourceFile_FindBlock reports as having no block table.
	WriteAt<int32_t>( p + 8, nBlocks > 0 ? int32_t( sizeof( ResourceFileHeader_t ) - 8 ) : 0 );
	WriteAt<uint32_t>( p + 12, uint32_t( nBlocks ) );
	uint64_t nData = sizeof( ResourceFileHeader_t ) + nTableBytes;
	for ( int i = 0; i < nBlocks; ++i )
	{
		const uint64_t nEntry = sizeof( ResourceFileHeader_t ) + uint64_t( i ) * sizeof( ResourceBlockEntry_t );
		const bool bHasBytes = pBlocks[ i ].m_pData != nullptr;
		WriteAt<uint32_t>( p + nEntry, pBlocks[ i ].m_nKind );
		// The inverse of the sum in ResourceFile_FindBlock: data at byte 40 for an entry at byte
		// 16 gives 40 - 20 = 20. Zero is reserved for a block without bytes.
		WriteAt<int32_t>( p + nEntry + 4, bHasBytes ? int32_t( nData - ( nEntry + 4 ) ) : 0 );
		WriteAt<uint32_t>( p + nEntry + 8, bHasBytes ? pBlocks[ i ].m_nSize : 0 );
		if ( bHasBytes )
		{
			memcpy( p + nData, pBlocks[ i ].m_pData, pBlocks[ i ].m_nSize );
			nData += pBlocks[ i ].m_nSize;
		}
	}
	return pOut->Put( file.data(), int( nTotal ) );
}
