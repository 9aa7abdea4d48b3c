// Path helpers of the core library. Paths are byte strings; "/" and "\" both count as separators everywhere.
#pragma once

#include "kovo0/kovo0_base.h"

// True for a path that names a place independent of any current folder: one that starts with a separator ("/a",
// "\\server\x") or with a drive ("c:", "C:\x"). Null and "" are not absolute.
extern "C" KOVO0_API bool V_IsAbsolutePath( const char *pPath );

// The extension of the last path component: a pointer into pPath just after the component's last ".", or null when
// the component has no "." or nothing follows it ("a/b.c/d" has none, "x.tar.gz" gives "gz", "x." gives null).
// Null gives null.
extern "C" KOVO0_API const char *V_GetFileExtension( const char *pPath );

// Resolves "." and ".." segments in place. Separators become cSeparator and runs of them become one; a leading
// separator or drive ("c:") is kept as the root, and a trailing separator stays when the path had one.
//   "a/./b/../c.txt" -> "a/c.txt", "a//b" -> "a/b", "/x/../../y" -> "/y", "a/.." -> "".
// Returns false when ".." climbs above the start: above a root the ".." is dropped, in a relative path it is kept at
// the front ("../a" stays "../a"). Null is accepted (returns true). The text never grows.
extern "C" KOVO0_API bool V_RemoveDotSlashes( char *pPath, char cSeparator = '/' );
