// The document reader and writer's entry points: LoadOV3, the savers and the debug printer.
#include "kovo0/ov3_file.h"

#include <cstring>
#include <string>

#include "foundation/documents/ov3_arena.h"
#include "foundation/documents/ov3_node.h"
#include "foundation/documents/ov3_text_output.h"
#include "foundation/documents/ov3_text_reader.h"
#include "foundation/documents/ov3_text_syntax.h"
#include "foundation/documents/ov3_text_writer.h"
#include "kovo0/bufferstring.h"
#include "kovo0/dbg.h"
#include "kovo0/utlbuffer.h"

namespace
{

// The text reads "name:line:column: message", for example "a.txt:3:7: ...", and loses the name
// part when the resource name is null or empty. A null pError drops the text, so callers pass
// theirs on unchecked.
void SetErrorText( CBufferString *pError, const char *pResourceName, const OV3Text::ReadError_t &error )
{
	if ( !pError )
		return;
	if ( pResourceName && *pResourceName )
		pError->Format( "%s:%d:%d: %s", pResourceName, error.m_nLine, error.m_nColumn, error.m_Message.c_str() );
	else
		pError->Format( "%d:%d: %s", error.m_nLine, error.m_nColumn, error.m_Message.c_str() );
}

// A null name counts as length 0 and is refused like an empty one. SaveOV3Text puts the name
// between spaces in the header line, so each character has to pass the format name test.
bool IsWritableFormatName( const char *pName )
{
	const size_t n = pName ? strlen( pName ) : 0;
	if ( n == 0 || n > size_t( OV3_FORMAT_NAME_MAX ) )
		return false;
	for ( size_t i = 0; i < n; ++i )
	{
		if ( !OV3Text::IsFormatNameChar( pName[ i ] ) )
			return false;
	}
	return true;
}

// Appends the text to a buffer that cannot take more than 2 GiB.
bool PutText( CUtlBuffer *pOut, const OV3Text::CTextOutput &text, CBufferString *pError )
{
	// Compares against the room left below 0x7fffffff: a put position of 0x7ffffff0 leaves 15
	// bytes, so 16 are refused. Testing before any write leaves pOut untouched on failure and
	// keeps the int casts below in range.
	if ( text.size() > size_t( 0x7fffffff - pOut->TellPut() ) )
	{
		if ( pError )
			pError->Set( "the document's text is larger than a buffer holds (2 GiB)" );
		return false;
	}
	pOut->EnsureCapacity( pOut->TellPut() + int( text.size() ) );
	text.ForEachChunk( [ pOut ]( const char *p, size_t n ) { pOut->Put( p, int( n ) ); } );
	return true;
}

// Runs the body writer with its strict argument set, where DebugPrintOV3 passes false. On failure
// the savers return without handing on what text holds, so a partial body does not reach their
// output.
bool WriteStrict( const Orvane3 *pNode, OV3Text::CTextOutput &text, CBufferString *pError )
{
	std::string error;
	if ( OV3Text::WriteBody( pNode, true, text, &error ) )
		return true;
	if ( pError )
		pError->Set( error.c_str() );
	return false;
}

} // namespace

void OV3FormatGuidText( const uint8_t guid[ 16 ], char szOut[ 39 ] ) { OV3Text::FormatGuid( guid, szOut ); }

bool ReadOV3TextHeader( const void *pData, size_t nSize, OV3TextHeader_t *pHeader, CBufferString *pError )
{
	OV3Text::ReadError_t error;
	// A null pData is read as zero bytes whatever nSize says.
	if ( OV3Text::ReadHeader( static_cast<const char *>( pData ), pData ? nSize : 0, pHeader, &error ) )
		return true;
	SetErrorText( pError, nullptr, error );
	return false;
}

// Empties the root, reads the header, checks the format if pFormat is given, then reads the body
// into the root. Each failure past the arena check returns false with a null root, so the arena's
// former document is gone either way.
bool LoadOV3( COV3Arena *pArena, CBufferString *pError, const CUtlBuffer &buffer, const OV3FormatDescriptor_t *pFormat, const char *pResourceName,
			  uint32_t nFlags )
{
	if ( !pArena )
	{
		if ( pError )
			pError->Set( "LoadOV3: no arena to load into" );
		return false;
	}
	Orvane3 *pRoot = pArena->Root();
	pRoot->SetNull();
	pRoot->SetValueFlags( 0 );

	const char *pData = static_cast<const char *>( buffer.Base() );
	size_t nSize = 0;
	// Reading starts at the get position: with 100 bytes put and 20 already read, the document is
	// the last 80. The buffer is const, so its get position stays where it was.
	if ( pData && buffer.GetBytesRemaining() > 0 )
	{
		pData += buffer.TellGet();
		nSize = size_t( buffer.GetBytesRemaining() );
	}
	else
	{
		pData = "";
	}

	OV3Text::ReadError_t error;
	OV3TextHeader_t header;
	if ( !OV3Text::ReadHeader( pData, nSize, &header, &error ) )
	{
		SetErrorText( pError, pResourceName, error );
		return false;
	}
	// Name and GUID must both match, the name case-sensitively; a null m_pName compares as an
	// empty name. Without pFormat the document's format goes unchecked.
	if ( pFormat && ( strcmp( header.m_szFormatName, pFormat->m_pName ? pFormat->m_pName : "" ) != 0 || memcmp( header.m_Guid, pFormat->m_Guid, 16 ) != 0 ) )
	{
		char szFound[ 39 ], szExpected[ 39 ];
		OV3Text::FormatGuid( header.m_Guid, szFound );
		OV3Text::FormatGuid( pFormat->m_Guid, szExpected );
		error.m_nLine = 1;
		error.m_nColumn = 1;
		error.m_Message = std::string( "the document is in format \"" ) + header.m_szFormatName + "\" " + szFound + ", expected \"" +
						  ( pFormat->m_pName ? pFormat->m_pName : "" ) + "\" " + szExpected;
		SetErrorText( pError, pResourceName, error );
		return false;
	}

	const char *pLocationFile = nullptr;
	// A null resource name becomes an empty string here, so pLocationFile is null only when the
	// flag is absent.
	if ( nFlags & OV3_LOAD_SOURCE_LOCATIONS )
	{
		pArena->EnableSourceLocations();
		pLocationFile = pResourceName ? pResourceName : "";
	}
	if ( !OV3Text::ReadBody( pData, nSize, header.m_nBodyOffset, pRoot, pLocationFile, &error ) )
	{
		// The body is read straight into the root, so a failure midway can leave part of a
		// document there; value and flags are both cleared again.
		pRoot->SetNull();
		pRoot->SetValueFlags( 0 );
		SetErrorText( pError, pResourceName, error );
		return false;
	}
	return true;
}

bool SaveOV3Text_NoHeader( const Orvane3 *pNode, CUtlBuffer *pOut, CBufferString *pError )
{
	OV3Text::CTextOutput text;
	// The order matters: pOut is touched only after the whole body has been written to the side
	// text.
	return WriteStrict( pNode, text, pError ) && PutText( pOut, text, pError );
}

bool SaveOV3Text_NoHeader( const Orvane3 *pNode, CBufferString *pOut, CBufferString *pError )
{
	OV3Text::CTextOutput text;
	if ( !WriteStrict( pNode, text, pError ) )
		return false;
	if ( text.size() >= CBufferString::MAX_CAPACITY )
	{
		if ( pError )
			pError->Set( "the document's text is larger than a text holds (1 GiB)" );
		return false;
	}
	// Unlike the CUtlBuffer overload, which appends, this one replaces the old contents. It does
	// so after both checks, so a failed save keeps them.
	pOut->Set( "" );
	text.ForEachChunk( [ pOut ]( const char *p, size_t n ) { pOut->Append( p, int( n ) ); } );
	return true;
}

bool SaveOV3Text( const Orvane3 *pNode, const OV3FormatDescriptor_t &format, CUtlBuffer *pOut, CBufferString *pError )
{
	// Checked before anything is built: a space inside the name would shift the fields that follow
	// it in the header line.
	if ( !IsWritableFormatName( format.m_pName ) )
	{
		if ( pError )
			pError->Format( "the format name cannot stand in a header line (1 to %d letters, digits, '_', '.' or '-')", OV3_FORMAT_NAME_MAX );
		return false;
	}
	char szGuid[ 39 ];
	OV3Text::FormatGuid( format.m_Guid, szGuid );
	OV3Text::CTextOutput text;
	text.append( OV3Text::HEADER_MAGIC );
	text.push_back( ' ' );
	text.append( std::to_string( OV3_TEXT_ENCODING_VERSION ).c_str() );
	text.push_back( ' ' );
	text.append( format.m_pName );
	text.push_back( ' ' );
	text.append( szGuid );
	text.push_back( '\n' );
	if ( !WriteStrict( pNode, text, pError ) )
		return false;
	text.push_back( '\n' );
	return PutText( pOut, text, pError );
}

void DebugPrintOV3( const Orvane3 *pNode )
{
	if ( !pNode )
	{
		Msg( "(no document node)\n" );
		return;
	}
	OV3Text::CTextOutput output;
	OV3Text::WriteBody( pNode, false, output, nullptr );
	std::string text;
	// The chunks are joined because %s needs one terminated string. Passing the text as an
	// argument keeps percent signs in the document from being taken as format directives.
	output.CopyTo( text );
	Msg( "%s\n", text.c_str() );
}
