// Files the host reads and writes.
//
// Rules to keep:
//  - only regular files are read: a directory, FIFO, device or socket is refused from its status, before it is
//    opened (opening a FIFO waits for a writer; opening a device may act on it), and again from the open file's own
//    status, in case the name changed meanwhile;
//  - a file is written to a new file beside it and renamed into place: a failed write leaves what was there, and the
//    host removes nothing but the new file it made itself;
//  - only regular files are written over; a name that leads to anything else is refused.
// Failures are reported on stderr (host_messages.h) with the path, and answered with false.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <sys/stat.h>

// A regular file open for reading.
class CInputFile
{
public:
	// Files beyond this are not read whole: a buffer holds less than 2 GiB.
	static constexpr size_t MAX_FILE_BYTES = 0x7ffffffe;

	CInputFile() = default;
	~CInputFile();
	CInputFile( const CInputFile & ) = delete;
	CInputFile &operator=( const CInputFile & ) = delete;

	// False with a message when the path cannot be opened or is not a regular file.
	bool Open( const std::string &path );
	size_t GetSize() const { return m_nSize; }
	const struct stat &GetStatus() const { return m_Status; }
	// Up to nBytes from the start of the file (fewer when it is shorter).
	bool ReadHead( size_t nBytes, std::vector<char> *pBytes );
	// The whole file; false with a message when it is larger than the limit.
	bool ReadAll( std::vector<char> *pBytes );

private:
	bool ReadAt( size_t nBytes, std::vector<char> *pBytes );

	int m_nFd = -1;
	std::string m_Path;
	struct stat m_Status = {};
	size_t m_nSize = 0;
};

// What a file status names, for messages: "a directory", "a FIFO", "a character device", ...
const char *DescribeFileKind( mode_t nMode );

// True when the path names a regular file or nothing at all; false with a message naming the file as label when it
// names something else (or its status cannot be read for another reason than its absence).
bool CheckRegularOrMissing( const std::string &path, const std::string &label );

// True when both paths name one file: the same path once made absolute and normalised, or the same file (device and
// inode, through links of either kind).
bool IsSameFile( const std::string &first, const std::string &second );

// Writes the bytes as the file at path: a new file beside it, renamed over it. An existing file keeps its permission
// bits; a new one gets those the process creates files with. False with a message when the path leads to something
// other than a regular file or nothing, or the file cannot be made or written.
bool ReplaceFile( const std::string &path, const void *pBytes, size_t nSize );
