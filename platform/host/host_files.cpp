/*
 * Reads and replaces whole files for the host, accepting regular files only and reporting failures
 * through HostError. Reading goes through CInputFile: Open has to succeed first, as it sets the
 * descriptor, the path used in messages and the size that bounds later reads. Writing goes through
 * ReplaceFile, which fills a temporary file beside the target and renames it into place, so a
 * failed write leaves the old content standing. The remaining functions let a caller check an
 * output path before writing.
 */
#include "host_files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "host_messages.h"

namespace fs = std::filesystem;

namespace
{

// Refuses a status that is not a regular file's, naming what it is.
bool RequireRegular( const std::string &path, const struct stat &status )
{
	if ( S_ISREG( status.st_mode ) )
		return true;
	if ( S_ISDIR( status.st_mode ) )
		HostError( "%s: is a directory; a file is expected", path.c_str() );
	else
		HostError( "%s: is %s, not a regular file", path.c_str(), DescribeFileKind( status.st_mode ) );
	return false;
}

// A write may take fewer bytes than asked, so the loop goes on from where it stopped and repeats
// interrupted calls. On failure errno holds the cause for the caller's message.
bool WriteAll( int nFd, const char *pBytes, size_t nSize )
{
	while ( nSize > 0 )
	{
		const ssize_t nWritten = write( nFd, pBytes, nSize );
		if ( nWritten < 0 && errno == EINTR )
			continue;
		if ( nWritten <= 0 )
		{
			// A write of zero bytes sets no errno, so one is supplied; otherwise the message would
			// show an unrelated error.
			if ( nWritten == 0 )
				errno = EIO;
			return false;
		}
		pBytes += nWritten;
		nSize -= size_t( nWritten );
	}
	return true;
}

mode_t CreationMode()
{
	// The process's mask is read by setting it; the host runs one thread when it writes files.
	const mode_t nMask = umask( 0 );
	umask( nMask );
	// With a mask of 022 this gives 0644, the mode an ordinarily created file would get.
	return 0666 & ~nMask;
}

} // namespace

const char *DescribeFileKind( mode_t nMode )
{
	if ( S_ISREG( nMode ) )
		return "a regular file";
	if ( S_ISDIR( nMode ) )
		return "a directory";
	if ( S_ISFIFO( nMode ) )
		return "a FIFO";
	if ( S_ISCHR( nMode ) )
		return "a character device";
	if ( S_ISBLK( nMode ) )
		return "a block device";
	if ( S_ISSOCK( nMode ) )
		return "a socket";
	return "a special file";
}

CInputFile::~CInputFile()
{
	if ( m_nFd >= 0 )
		close( m_nFd );
}

bool CInputFile::Open( const std::string &path )
{
	m_Path = path;
	struct stat status;
	// The check by name comes first, so a FIFO or device is refused without being opened.
	if ( stat( path.c_str(), &status ) != 0 )
	{
		HostError( "cannot open %s: %s", path.c_str(), strerror( errno ) );
		return false;
	}
	if ( !RequireRegular( path, status ) )
		return false;
	// Non-blocking: should a FIFO have taken the name since, opening it does not wait for a writer.
	m_nFd = open( path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC );
	if ( m_nFd < 0 )
	{
		HostError( "cannot open %s: %s", path.c_str(), strerror( errno ) );
		return false;
	}
	// This status describes the file actually opened, even if the name has changed hands since the
	// first check. On a failure from here on the destructor closes the descriptor.
	if ( fstat( m_nFd, &m_Status ) != 0 )
	{
		HostError( "cannot read %s: %s", path.c_str(), strerror( errno ) );
		return false;
	}
	if ( !RequireRegular( path, m_Status ) )
		return false;
	m_nSize = size_t( m_Status.st_size );
	return true;
}

// Reads from the start of the file, at most nBytes. pread leaves the descriptor's position alone,
// so a ReadHead may be followed by a ReadAll.
bool CInputFile::ReadAt( size_t nBytes, std::vector<char> *pBytes )
{
	pBytes->resize( nBytes );
	size_t nRead = 0;
	while ( nRead < nBytes )
	{
		const ssize_t n = pread( m_nFd, pBytes->data() + nRead, nBytes - nRead, off_t( nRead ) );
		if ( n < 0 && errno == EINTR )
			continue;
		if ( n < 0 )
		{
			HostError( "cannot read %s: %s", m_Path.c_str(), strerror( errno ) );
			return false;
		}
		if ( n == 0 )
			break; // the file got shorter: what is there is what it holds
		nRead += size_t( n );
	}
	pBytes->resize( nRead );
	return true;
}

bool CInputFile::ReadHead( size_t nBytes, std::vector<char> *pBytes ) { return ReadAt( nBytes < m_nSize ? nBytes : m_nSize, pBytes ); }

bool CInputFile::ReadAll( std::vector<char> *pBytes )
{
	// Checked before ReadAt sizes the buffer, so an oversized file costs no allocation.
	if ( m_nSize > MAX_FILE_BYTES )
	{
		HostError( "%s: the file is larger than 2 GiB", m_Path.c_str() );
		return false;
	}
	return ReadAt( m_nSize, pBytes );
}

bool CheckRegularOrMissing( const std::string &path, const std::string &label )
{
	struct stat status;
	if ( stat( path.c_str(), &status ) != 0 )
	{
		// stat follows links, so a link whose target is missing counts as missing too.
		if ( errno == ENOENT )
			return true;
		HostError( "cannot open %s: %s", label.c_str(), strerror( errno ) );
		return false;
	}
	return RequireRegular( label, status );
}

// Compares resolved paths first, which also works for files that do not exist yet, then device and
// inode, which catch hard links under different names.
bool IsSameFile( const std::string &first, const std::string &second )
{
	std::error_code ec1, ec2;
	const fs::path a = fs::weakly_canonical( fs::absolute( first, ec1 ), ec1 );
	const fs::path b = fs::weakly_canonical( fs::absolute( second, ec2 ), ec2 );
	if ( !ec1 && !ec2 && a == b )
		return true;
	struct stat statusA, statusB;
	return stat( first.c_str(), &statusA ) == 0 && stat( second.c_str(), &statusB ) == 0 && statusA.st_dev == statusB.st_dev &&
		statusA.st_ino == statusB.st_ino;
}

bool ReplaceFile( const std::string &path, const void *pBytes, size_t nSize )
{
	// A link is kept: the file it leads to is the one replaced.
	std::string target = path;
	struct stat status;
	if ( lstat( path.c_str(), &status ) == 0 && S_ISLNK( status.st_mode ) )
	{
		char *pResolved = realpath( path.c_str(), nullptr );
		if ( !pResolved )
		{
			HostError( "cannot create %s: the link leads nowhere (%s)", path.c_str(), strerror( errno ) );
			return false;
		}
		target = pResolved;
		free( pResolved );
	}
	mode_t nMode;
	if ( stat( target.c_str(), &status ) == 0 )
	{
		if ( !RequireRegular( path, status ) )
			return false;
		// An existing file passes its permission bits on to its replacement.
		nMode = status.st_mode & 07777;
	}
	else if ( errno == ENOENT )
	{
		nMode = CreationMode();
	}
	else
	{
		HostError( "cannot create %s: %s", path.c_str(), strerror( errno ) );
		return false;
	}

	// The temporary file goes in the target's own folder because rename cannot cross file systems.
	// "out/a.svg" gives "out/.a.svg.XXXXXX", whose X's mkstemp replaces in place.
	const size_t nSlash = target.rfind( '/' );
	const std::string folder = nSlash == std::string::npos ? std::string() : target.substr( 0, nSlash + 1 );
	const std::string name = nSlash == std::string::npos ? target : target.substr( nSlash + 1 );
	std::string temporary = folder + "." + name + ".XXXXXX";
	const int nFd = mkstemp( temporary.data() );
	if ( nFd < 0 )
	{
		HostError( "cannot create %s: %s", path.c_str(), strerror( errno ) );
		return false;
	}
	// mkstemp creates the file with mode 0600, hence the fchmod. The data is synced before the
	// rename, so the name does not move to content not yet on disk.
	bool bOk = fchmod( nFd, nMode ) == 0 && WriteAll( nFd, static_cast<const char *>( pBytes ), nSize ) && fsync( nFd ) == 0;
	// Saved at once, since close and unlink may overwrite errno before the message is written.
	int nError = bOk ? 0 : errno;
	if ( close( nFd ) != 0 && bOk )
	{
		bOk = false;
		nError = errno;
	}
	if ( bOk && rename( temporary.c_str(), target.c_str() ) != 0 )
	{
		bOk = false;
		nError = errno;
	}
	if ( !bOk )
	{
		unlink( temporary.c_str() );
		HostError( "cannot write %s: %s", path.c_str(), strerror( nError ) );
	}
	return bOk;
}
