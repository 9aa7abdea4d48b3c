// What the module offers a graph author, listed from its own registrations: its domains, cell classes with their
// inflows and outflows, bound functions with their parameters, types and defaults, graph hooks and events, and the
// console commands and variables it registers.
//
// Rules to keep:
//  - every entry comes from a registration list or the console service the module registered with; nothing is
//    listed from a table of the host's own;
//  - entries are sorted by name within their section, so the text depends on what is registered, not on the order;
//  - the text is what docs/graph-reference.md carries as its listing, and a test keeps the two equal.
#pragma once

#include <string>

class CConsoleService;

// The listing, over the console the module's started system registered with.
std::string HostModuleListing( CConsoleService &console );
