// The host's graph tools: start the module and look at a graph resource through it.
#pragma once

#include <string>

// zelto dump RESOURCE: starts the module as an engine does, with the resource service rooted at the resource's
// folder and minimal definition loading on (a definition of any domain loads before its domain exists), loads the
// resource through the service and the module's type manager and prints the definition's debug dump on stdout.
// 0 on success; when the resource does not load, the module's warnings (on stderr, as they come) and a last line
// naming the resource, and 1.
int RunDumpCommand( const std::string &modulePath, const std::string &resourcePath );
