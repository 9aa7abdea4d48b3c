// Which file names the host can load as graph resources. A resource is loaded by its name relative to the resource
// root, and the resource service uses names in their normal form only (lower case, an extension, "/" between
// folders): a file whose name is not its own normal form is not found under it.
#pragma once

#include <string>

// What a loadable name looks like, for messages.
constexpr const char *kResourceFileNameRule = "a resource file name is all lower case and has an extension, e.g. graph.vzelto";

// Why a resource of this file name (one path segment) cannot be loaded, or empty when it can.
std::string ResourceFileNameProblem( const std::string &fileName );

// The same for a graph resource, whose extension must also be the graph type's ("vzelto").
std::string GraphResourceFileNameProblem( const std::string &fileName );
