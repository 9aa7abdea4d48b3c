// The host's document tools: "pack" and "cat".
#include "document_commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/documents/ov3_arena.h"
#include "kovo0/bufferstring.h"
#include "kovo0/ov3_file.h"
#include "kovo0/resourcefile.h"
#include "kovo0/utlbuffer.h"

namespace
{

constexpr uint16_t kGraphResourceVersion = 0;
// Files beyond this are refused before they are read: a buffer holds less than 2 GiB.
constexpr long kMaxFileBytes = 0x7ffffffeL;

bool ReadWholeFile( const std::string &path, std::vector<char> *pBytes )
{
	FILE *pFile = fopen( path.c_str(), "rb" );
	if ( !pFile )
	{
		fprintf( stderr, "zelto: cannot open %s: %s\n", path.c_str(), strerror( errno ) );
		return false;
	}
	bool bOk = fseek( pFile, 0, SEEK_END ) == 0;
	const long nSize = bOk ? ftell( pFile ) : -1;
	bOk = bOk && nSize >= 0 && fseek( pFile, 0, SEEK_SET ) == 0;
	if ( bOk && nSize > kMaxFileBytes )
	{
		fprintf( stderr, "zelto: %s: the file is larger than 2 GiB\n", path.c_str() );
		fclose( pFile );
		return false;
	}
	if ( bOk )
	{
		pBytes->resize( size_t( nSize ) );
		bOk = nSize == 0 || fread( pBytes->data(), 1, size_t( nSize ), pFile ) == size_t( nSize );
	}
	if ( !bOk )
		fprintf( stderr, "zelto: cannot read %s: %s\n", path.c_str(), strerror( errno ? errno : EIO ) );
	fclose( pFile );
	return bOk;
}

bool WriteWholeFile( const std::string &path, const void *pBytes, size_t nSize )
{
	FILE *pFile = fopen( path.c_str(), "wb" );
	if ( !pFile )
	{
		fprintf( stderr, "zelto: cannot create %s: %s\n", path.c_str(), strerror( errno ) );
		return false;
	}
	const bool bWritten = fwrite( pBytes, 1, nSize, pFile ) == nSize;
	const bool bClosed = fclose( pFile ) == 0;
	if ( !bWritten || !bClosed )
	{
		fprintf( stderr, "zelto: cannot write %s: %s\n", path.c_str(), strerror( errno ? errno : EIO ) );
		remove( path.c_str() );
		return false;
	}
	return true;
}

bool StartsWithDocumentHeader( const char *pData, size_t nSize )
{
	static const char kMagic[] = "%ov3-text";
	return nSize >= sizeof( kMagic ) - 1 && memcmp( pData, kMagic, sizeof( kMagic ) - 1 ) == 0;
}

// Loads a document text into the arena in the format its header names, and returns that format's name and GUID.
// pLabel names the text in messages ("file.ov3", "file.vzelto[DATA]").
bool LoadDocumentText( COV3Arena &arena, const char *pData, size_t nSize, const std::string &label, OV3TextHeader_t *pHeader )
{
	CBufferString error;
	if ( !ReadOV3TextHeader( pData, nSize, pHeader, &error ) )
	{
		fprintf( stderr, "zelto: %s:%s\n", label.c_str(), error.Get() );
		return false;
	}
	OV3FormatDescriptor_t format;
	format.m_pName = pHeader->m_szFormatName;
	memcpy( format.m_Guid, pHeader->m_Guid, sizeof( format.m_Guid ) );
	CUtlBuffer buffer( pData, int( nSize ), CUtlBuffer::READ_ONLY );
	if ( !LoadOV3( &arena, &error, buffer, &format, label.c_str(), 0 ) )
	{
		fprintf( stderr, "zelto: %s\n", error.Get() );
		return false;
	}
	return true;
}

// The whole canonical file text of the loaded document.
bool SaveDocumentText( COV3Arena &arena, const OV3TextHeader_t &header, const std::string &label, CUtlBuffer *pOut )
{
	OV3FormatDescriptor_t format;
	format.m_pName = header.m_szFormatName;
	memcpy( format.m_Guid, header.m_Guid, sizeof( format.m_Guid ) );
	CBufferString error;
	if ( !SaveOV3Text( arena.Root(), format, pOut, &error ) )
	{
		fprintf( stderr, "zelto: %s: cannot write the document: %s\n", label.c_str(), error.Get() );
		return false;
	}
	return true;
}

} // namespace

int RunPackCommand( const std::string &documentPath, const std::string &resourcePath )
{
	std::vector<char> bytes;
	if ( !ReadWholeFile( documentPath, &bytes ) )
		return 1;
	COV3Arena arena;
	OV3TextHeader_t header;
	if ( !LoadDocumentText( arena, bytes.data(), bytes.size(), documentPath, &header ) )
		return 1;
	CUtlBuffer text;
	if ( !SaveDocumentText( arena, header, documentPath, &text ) )
		return 1;
	const ResourceBlock_t block = { RESOURCE_BLOCK_DATA, text.Base(), uint32_t( text.TellPut() ) };
	CUtlBuffer resource;
	if ( !ResourceFile_Write( &resource, kGraphResourceVersion, &block, 1 ) )
	{
		fprintf( stderr, "zelto: %s: the resource would be larger than 2 GiB\n", resourcePath.c_str() );
		return 1;
	}
	return WriteWholeFile( resourcePath, resource.Base(), size_t( resource.TellPut() ) ) ? 0 : 1;
}

int RunCatCommand( const std::string &path )
{
	std::vector<char> bytes;
	if ( !ReadWholeFile( path, &bytes ) )
		return 1;
	const char *pText = bytes.data();
	size_t nText = bytes.size();
	std::string label = path;
	if ( !StartsWithDocumentHeader( pText, nText ) )
	{
		ResourceBlock_t block;
		const ResourceFileStatus_t nStatus = ResourceFile_FindBlock( bytes.data(), bytes.size(), RESOURCE_BLOCK_DATA, &block );
		if ( nStatus != RESOURCE_FILE_OK )
		{
			fprintf( stderr, "zelto: %s: neither a document nor a resource file with a DATA block (%s)\n", path.c_str(), ResourceFile_StatusText( nStatus ) );
			return 1;
		}
		pText = static_cast<const char *>( block.m_pData );
		nText = block.m_nSize;
		label = path + "[DATA]";
	}
	COV3Arena arena;
	OV3TextHeader_t header;
	if ( !LoadDocumentText( arena, pText ? pText : "", nText, label, &header ) )
		return 1;
	CUtlBuffer out;
	if ( !SaveDocumentText( arena, header, label, &out ) )
		return 1;
	if ( fwrite( out.Base(), 1, size_t( out.TellPut() ), stdout ) != size_t( out.TellPut() ) || fflush( stdout ) != 0 )
	{
		fprintf( stderr, "zelto: cannot write to the standard output\n" );
		return 1;
	}
	return 0;
}
