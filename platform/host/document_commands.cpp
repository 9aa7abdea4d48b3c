// The host's document tools: "pack" and "cat".
#include "document_commands.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/documents/ov3_arena.h"
#include "host_files.h"
#include "host_messages.h"
#include "kovo0/bufferstring.h"
#include "kovo0/ov3_file.h"
#include "kovo0/resourcefile.h"
#include "kovo0/utlbuffer.h"
#include "resource_file_name.h"

namespace
{

// The resource version that pack passes to the writer for each file it makes.
constexpr uint16_t kGraphResourceVersion = 0;

bool StartsWithDocumentHeader( const char *pData, size_t nSize )
{
	static const char kMagic[] = "%ov3-text";
	// The size of kMagic includes its closing zero, hence the minus one: nine characters are
	// compared. The length is tested first so that a shorter input is never read past its end.
	return nSize >= sizeof( kMagic ) - 1 && memcmp( pData, kMagic, sizeof( kMagic ) - 1 ) == 0;
}

// Loads a document text into the arena in the format its header names, and returns that format's name and GUID.
// pLabel names the text in messages ("file.ov3", "file.vzelto[DATA]").
bool LoadDocumentText( COV3Arena &arena, const char *pData, size_t nSize, const std::string &label, OV3TextHeader_t *pHeader )
{
	CBufferString error;
	if ( !ReadOV3TextHeader( pData, nSize, pHeader, &error ) )
	{
		HostError( "%s:%s", label.c_str(), error.Get() );
		return false;
	}
	OV3FormatDescriptor_t format;
	// Points into *pHeader, so the caller's header has to outlive the load.
	format.m_pName = pHeader->m_szFormatName;
	memcpy( format.m_Guid, pHeader->m_Guid, sizeof( format.m_Guid ) );
	CUtlBuffer buffer( pData, int( nSize ), CUtlBuffer::READ_ONLY );
	if ( !LoadOV3( &arena, &error, buffer, &format, label.c_str(), 0 ) )
	{
		// LoadOV3 was given the label, so its error text is printed without a prefix.
		HostError( "%s", error.Get() );
		return false;
	}
	return true;
}

// The whole canonical file text of the loaded document.
bool SaveDocumentText( COV3Arena &arena, const OV3TextHeader_t &header, const std::string &label, CUtlBuffer *pOut )
{
	// Built from the header that the load filled in, so the document is written back in the format
	// it was read in.
	OV3FormatDescriptor_t format;
	format.m_pName = header.m_szFormatName;
	memcpy( format.m_Guid, header.m_Guid, sizeof( format.m_Guid ) );
	CBufferString error;
	if ( !SaveOV3Text( arena.Root(), format, pOut, &error ) )
	{
		HostError( "%s: cannot write the document: %s", label.c_str(), error.Get() );
		return false;
	}
	return true;
}

} // namespace

int RunPackCommand( const std::string &documentPath, const std::string &resourcePath )
{
	// Checked before anything is read: the resource replaces whatever its path names.
	if ( IsSameFile( documentPath, resourcePath ) )
	{
		HostError( "%s and %s are the same file; pack does not write over its input", documentPath.c_str(), resourcePath.c_str() );
		return HOST_EXIT_FAILURE;
	}
	std::vector<char> bytes;
	CInputFile input;
	if ( !input.Open( documentPath ) || !input.ReadAll( &bytes ) )
		return HOST_EXIT_FAILURE;
	// The arena holds the nodes that SaveDocumentText walks, so it must live until the text has
	// been made.
	COV3Arena arena;
	OV3TextHeader_t header;
	if ( !LoadDocumentText( arena, bytes.data(), bytes.size(), documentPath, &header ) )
		return HOST_EXIT_FAILURE;
	CUtlBuffer text;
	if ( !SaveDocumentText( arena, header, documentPath, &text ) )
		return HOST_EXIT_FAILURE;
	// The block only points at the text's memory; text must stay alive and unchanged until
	// ResourceFile_Write has run. TellPut gives the number of bytes written to it.
	const ResourceBlock_t block = { RESOURCE_BLOCK_DATA, text.Base(), uint32_t( text.TellPut() ) };
	CUtlBuffer resource;
	if ( !ResourceFile_Write( &resource, kGraphResourceVersion, &block, 1 ) )
	{
		HostError( "%s: the resource would be larger than 2 GiB", resourcePath.c_str() );
		return HOST_EXIT_FAILURE;
	}
	// The last step that can fail. Each earlier failure returns before it, so a bad document never
	// touches the resource path.
	if ( !ReplaceFile( resourcePath, resource.Base(), size_t( resource.TellPut() ) ) )
		return HOST_EXIT_FAILURE;
	// The resource is written all the same: other tools may load it under another name.
	const size_t nSlash = resourcePath.rfind( '/' );
	// The rule concerns the file name alone: "out/a.vzelto" is checked as "a.vzelto", and a path
	// without a slash is checked whole.
	const std::string problem = GraphResourceFileNameProblem( nSlash == std::string::npos ? resourcePath : resourcePath.substr( nSlash + 1 ) );
	if ( !problem.empty() )
		HostWarning( "%s: zelto dump will not load this file, as %s; %s", resourcePath.c_str(), problem.c_str(), kResourceFileNameRule );
	return HOST_EXIT_OK;
}

int RunCatCommand( const std::string &path )
{
	// The header is checked before the whole file is read: a large file of another kind is refused unread.
	CInputFile input;
	std::vector<char> bytes;
	// As many bytes as a resource header takes are enough to tell the two kinds apart: the
	// document mark is looked for first, the header fields after that.
	if ( !input.Open( path ) || !input.ReadHead( sizeof( ResourceFileHeader_t ), &bytes ) )
		return HOST_EXIT_FAILURE;
	const bool bDocument = StartsWithDocumentHeader( bytes.data(), bytes.size() );
	if ( !bDocument )
	{
		ResourceFileHeader_t resourceHeader;
		ResourceFileStatus_t nStatus = RESOURCE_FILE_OK;
		// Too few bytes for a header, a different header version, a zero table offset or no blocks
		// each refuse the file. The count is tested as a signed number, so 0x80000000 and above
		// turn negative and are refused along with zero.
		if ( !ResourceFile_ReadHeader( bytes.data(), bytes.size(), &resourceHeader ) )
			nStatus = RESOURCE_FILE_TOO_SHORT;
		else if ( resourceHeader.m_nHeaderVersion != RESOURCE_FILE_HEADER_VERSION || resourceHeader.m_nBlockTableOffset == 0 ||
				  int32_t( resourceHeader.m_nBlockCount ) <= 0 )
			nStatus = RESOURCE_FILE_NO_BLOCK_TABLE;
		if ( nStatus != RESOURCE_FILE_OK )
		{
			HostError( "%s: neither a document nor a resource file with a DATA block (%s)", path.c_str(), ResourceFile_StatusText( nStatus ) );
			return HOST_EXIT_FAILURE;
		}
	}
	if ( !input.ReadAll( &bytes ) )
		return HOST_EXIT_FAILURE;
	// For a document the text is the whole file; for a resource it is narrowed to the DATA block
	// below. Either way it points into bytes, which must not change until the document is loaded.
	const char *pText = bytes.data();
	size_t nText = bytes.size();
	std::string label = path;
	if ( !bDocument )
	{
		ResourceBlock_t block;
		// The header showed that there is a block table, not that it holds a DATA block, so the
		// search can still fail here.
		const ResourceFileStatus_t nStatus = ResourceFile_FindBlock( bytes.data(), bytes.size(), RESOURCE_BLOCK_DATA, &block );
		if ( nStatus != RESOURCE_FILE_OK )
		{
			HostError( "%s: neither a document nor a resource file with a DATA block (%s)", path.c_str(), ResourceFile_StatusText( nStatus ) );
			return HOST_EXIT_FAILURE;
		}
		pText = static_cast<const char *>( block.m_pData );
		nText = block.m_nSize;
		// Messages then name the block, as in "a.vzelto[DATA]", because positions in them count
		// from the start of the block's text and not of the file.
		label = path + "[DATA]";
	}
	COV3Arena arena;
	OV3TextHeader_t header;
	// A block without data is passed as an empty string, so the loader is never handed a null
	// pointer.
	if ( !LoadDocumentText( arena, pText ? pText : "", nText, label, &header ) )
		return HOST_EXIT_FAILURE;
	CUtlBuffer out;
	if ( !SaveDocumentText( arena, header, label, &out ) )
		return HOST_EXIT_FAILURE;
	// Output is buffered, so a full disk or closed pipe may show up only at the flush; both
	// results are needed before the command can report success.
	if ( fwrite( out.Base(), 1, size_t( out.TellPut() ), stdout ) != size_t( out.TellPut() ) || fflush( stdout ) != 0 )
	{
		HostError( "cannot write to the standard output" );
		return HOST_EXIT_FAILURE;
	}
	return HOST_EXIT_OK;
}
