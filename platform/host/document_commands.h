// The host's document tools: pack a document file into a resource file, print the document of either.
#pragma once

#include <string>

// zelto pack DOCUMENT RESOURCE: reads the document (any format), checks it, and writes a resource file (header
// version 12, resource version 0) whose one "DATA" block holds the document's canonical text. The resource is
// written beside its path and renamed into place, so a failed pack leaves what was there; a resource path that names
// the document itself is refused. A resource file name that zelto dump does not load is warned of. 0 on success; on
// failure a message naming the file (and line and column) on stderr and 1.
int RunPackCommand( const std::string &documentPath, const std::string &resourcePath );

// zelto cat FILE: prints the document of a resource file's "DATA" block, or of a document file, as its canonical
// text (header line included) on stdout. A file that starts as neither is refused before it is read whole. 0 on
// success; 1 with a message on stderr.
int RunCatCommand( const std::string &path );
