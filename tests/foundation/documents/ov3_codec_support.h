// Helpers of the document text tests: save a node to text, load a text into an arena.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "foundation/documents/ov3.h"
#include "kovo0/bufferstring.h"
#include "kovo0/ov3_file.h"
#include "kovo0/utlbuffer.h"

namespace ov3test
{

// The header line of a "generic" document.
inline const std::string kGenericHeader = "%ov3-text 1 generic {7412167c-06e9-4698-aff2-e63eb59037e7}\n";

// The canonical body of a node; fails the test when the writer refuses.
inline std::string SaveBody( const Orvane3 *pNode )
{
	CBufferString text, error;
	EXPECT_TRUE( SaveOV3Text_NoHeader( pNode, &text, &error ) ) << error.Get();
	return text.Get();
}

// Loads bytes as they are (header included); the error text when they do not load, else empty.
inline std::string LoadText( COV3Arena &arena, const std::string &text, const OV3FormatDescriptor_t *pFormat = nullptr, const char *pName = nullptr,
							 uint32_t nFlags = 0 )
{
	CUtlBuffer buffer( text.data(), int( text.size() ), CUtlBuffer::READ_ONLY );
	CBufferString error;
	if ( LoadOV3( &arena, &error, buffer, pFormat, pName, nFlags ) )
		return std::string();
	std::string message = error.Get();
	return message.empty() ? std::string( "(failed without a message)" ) : message;
}

// Loads a body under the generic header; expects it to load.
inline void LoadBody( COV3Arena &arena, const std::string &body )
{
	const std::string error = LoadText( arena, kGenericHeader + body );
	EXPECT_EQ( error, "" ) << body;
}

} // namespace ov3test
