// The document reader and writer: documents (Orvane3 trees) to and from their text encoding.
//
// A document file is one header line naming the encoding version, the document's format name and its GUID, then
// the body: one value. docs/document-format.md gives the grammar. The writer is canonical: the same document always
// gives the same bytes, and loading what it wrote gives a document equal to the saved one node for node (types,
// subtypes, packed array kinds, value flags, member order and names, bit-exact doubles).
//
// Rules to keep:
//  - the reader takes its bytes from outside: it never reads outside the buffer, never recurses deeper than
//    OV3_TEXT_MAX_DEPTH containers, and rejects (never repairs) anything that is not a whole, well-formed document;
//  - the first error wins; its text names the line and column (1-based; columns count bytes);
//  - on failure the arena's root is left null: no partly read document survives.
#pragma once

#include <cstddef>
#include <cstdint>

class Orvane3;
class COV3Arena;
class CUtlBuffer;
class CBufferString;

// A document format: its name and its 16-byte GUID, stored in the usual GUID byte order (the first three fields
// little-endian). The header line writes the GUID in its braced text form.
struct OV3FormatDescriptor_t
{
	const char *m_pName;
	uint8_t m_Guid[ 16 ];
};
static_assert( sizeof( OV3FormatDescriptor_t ) == 24 );

// Graph definitions: "vzelto_c2" {0a77a200-ffb7-471f-a0b3-137267336f06}.
inline constexpr OV3FormatDescriptor_t OV3_FORMAT_VZELTO_C2 = {
	"vzelto_c2", { 0x00, 0xa2, 0x77, 0x0a, 0xb7, 0xff, 0x1f, 0x47, 0xa0, 0xb3, 0x13, 0x72, 0x67, 0x33, 0x6f, 0x06 }
};
// Documents without a format of their own (source locations, tool output): "generic"
// {7412167c-06e9-4698-aff2-e63eb59037e7}.
inline constexpr OV3FormatDescriptor_t OV3_FORMAT_GENERIC = {
	"generic", { 0x7c, 0x16, 0x12, 0x74, 0xe9, 0x06, 0x98, 0x46, 0xaf, 0xf2, 0xe6, 0x3e, 0xb5, 0x90, 0x37, 0xe7 }
};

// The text encoding this reader reads and this writer writes.
constexpr int OV3_TEXT_ENCODING_VERSION = 1;
// Tables and arrays nest at most this deep (the root container is level 1). Deeper documents are rejected by the
// reader and refused by the writer.
constexpr int OV3_TEXT_MAX_DEPTH = 256;
// Longest format name in a header line.
constexpr int OV3_FORMAT_NAME_MAX = 64;

enum OV3LoadFlags_t : uint32_t
{
	// Record each node's line and column (and the resource name as its file) in the arena's location records.
	OV3_LOAD_SOURCE_LOCATIONS = 1u << 0,
};

// The header line of a document text, as read.
struct OV3TextHeader_t
{
	int m_nVersion;
	char m_szFormatName[ OV3_FORMAT_NAME_MAX + 1 ];
	uint8_t m_Guid[ 16 ];
	size_t m_nBodyOffset; // the first byte after the header line
};

// Reads the buffer's bytes (from its get position to its end) as one document into the arena, starting at its
// root: the root's old value is released first, the new nodes are the arena's. The header must name pFormat (its
// name and GUID); a null pFormat takes any format. pResourceName (may be null) leads every error text, which goes to
// pError (may be null) as "<resource name>:<line>:<column>: <message>". nFlags: OV3LoadFlags_t. False on any error,
// leaving the root null.
bool LoadOV3( COV3Arena *pArena, CBufferString *pError, const CUtlBuffer &buffer, const OV3FormatDescriptor_t *pFormat, const char *pResourceName,
			  uint32_t nFlags );

// Reads only the header line of a document text. False (with "<line>:<column>: <message>" in pError) when the bytes
// do not start with a well-formed header line of a known encoding version.
bool ReadOV3TextHeader( const void *pData, size_t nSize, OV3TextHeader_t *pHeader, CBufferString *pError );

// Appends the canonical text of the node (the body, without the header line and without a final line break) to
// pOut. False, appending nothing, when the document cannot be written so that it loads back equal: a table holding
// two members whose names compare equal, nesting deeper than OV3_TEXT_MAX_DEPTH, or a node of no known type; the
// reason goes to pError (may be null).
bool SaveOV3Text_NoHeader( const Orvane3 *pNode, CUtlBuffer *pOut, CBufferString *pError = nullptr );
// The same into a text (replacing its content).
bool SaveOV3Text_NoHeader( const Orvane3 *pNode, CBufferString *pOut, CBufferString *pError = nullptr );
// A whole document file: the header line for the format, the body, a final line break.
bool SaveOV3Text( const Orvane3 *pNode, const OV3FormatDescriptor_t &format, CUtlBuffer *pOut, CBufferString *pError = nullptr );

// Prints the node's text through Msg, for debugging. Prints whatever it can, even where SaveOV3Text_NoHeader would
// refuse (such places carry a comment saying why).
void DebugPrintOV3( const Orvane3 *pNode );

// The braced text form of a GUID, "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" (lower case), into 39 bytes.
void OV3FormatGuidText( const uint8_t guid[ 16 ], char szOut[ 39 ] );
