// The reader of document texts: the header line and the body, into the nodes of an arena.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kovo0/ov3_file.h"

class Orvane3;

namespace OV3Text
{

// Where and why a read stopped.
struct ReadError_t
{
	int m_nLine = 0;
	int m_nColumn = 0;
	std::string m_Message;
};

// Reads the header line at the start of the bytes.
bool ReadHeader( const char *pData, size_t nSize, OV3TextHeader_t *pHeader, ReadError_t *pError );

// Reads the body (the bytes from nBodyOffset on) into pRoot, a pooled node that is null. With pLocationFile (not
// null) every node gets its line and column, and that file, in its location record.
bool ReadBody( const char *pData, size_t nSize, size_t nBodyOffset, Orvane3 *pRoot, const char *pLocationFile, ReadError_t *pError );

} // namespace OV3Text
