// The host's graph tools: start the module and look at a graph resource through it.
#pragma once

#include <string>
#include <vector>

#include "host_test_domain.h"


// zelto dump RESOURCE: starts the module as an engine does, with the resource service rooted at the resource's
// folder and minimal definition loading on (a definition of any domain loads before its domain exists; the module's
// notice that it is on is held back), loads the resource through the service and the module's type manager and
// prints the definition's debug dump on stdout, after the warnings of check on stderr. 0 on success; when the resource does not load, the module's warning
// (on stderr, as it comes) and a last line naming the resource, and 1. A name the service would not find under the
// root (capitals, no extension) is refused with what a loadable name is, and so is a path naming a directory or
// another file that is not a regular one, and a document file is pointed at pack.
int RunDumpCommand( const std::string &modulePath, const std::string &resourcePath );
// zelto check RESOURCE: starts the module built into the host (as run does), loads the graph resource and compares
// the loaded definition with its document (definition_check.h): each instruction the loader made NOP or INVALID
// and each invoke argument name no parameter has is a warning on stderr. 0 with "RESOURCE: loads as written" on
// stdout when there is none; 1 after the warnings and a last line, or when the resource does not load. run and dump
// print the same warnings before they go on.
int RunCheckCommand( const std::string &resourcePath );
// zelto run [--fire E]... [--frames N [--step S]] RESOURCE [METHOD [ARG...]]: starts the module as an engine does,
// loads the graph resource, creates an instance of its domain (the host's own base domain for graphs of
// "BaseDomain"), calls the method with the texts as its arguments (parsed by its parameter types) and prints the
// result, if it has one, on stdout. A graph of a test domain runs on the explicitly stepped clock: after the method
// (which may be left out) each --fire fires an event or a graph hook, then N frames of S seconds run, and every
// tracepoint is printed as it is recorded (host_test_domain.h). 0 on success; 1 with a message naming the resource
// when it does not load, the method, an argument or a hook is wrong, or the call fails.
int RunRunCommand( const std::string &resourcePath, const std::string &methodName, const std::vector<std::string> &arguments,
	const HostTestDomainSteps_t &steps );
// zelto console --load RESOURCE ... COMMAND_LINE: starts the module built into the host (as run does), loads each
// graph resource (all from one folder, which becomes the resource root), creates one instance of each in its domain
// (the base domain, a test domain or turtle graphics, as run and turtle make them), attaches the recording debugger
// to each when bDebug is set, calls the method of that name with the argument texts (parsed as run parses them; without
// any, its parameters take their defaults) on each instance that has it when callName is not empty, then runs the command line as HostExecuteConsoleLine does.
// Afterwards it prints on stdout what the editor tool was sent ("tool NAME: MESSAGE") and, with bDebug, what each
// debugger recorded ("debugger INSTANCE: CALL"). 1 with a message when a resource does not load, no instance of it
// can be made, no graph has the method to call or its arguments do not fit, or the line fails.
int RunConsoleOverGraphs( const std::vector<std::string> &resourcePaths, bool bDebug, const std::string &callName,
	const std::vector<std::string> &callArguments, const std::string &commandLine );
// zelto turtle [--wait-limit S] RESOURCE [-o FILE.svg]: starts the module as "run" does, makes a turtle-graphics
// instance of the graph resource, runs its Go hook and, while cursors of the graph wait, the frames of its clock as
// real time passes (for at most flWaitLimitSeconds), then writes the drawing: as an SVG picture to the file (without
// segments whose ends are not finite numbers, with a warning), or one text line per segment on stdout. 0 on success;
// 1 with a message naming the resource when it does not load, is no turtle graph or has no Go hook, or the file
// cannot be written (the resource itself is never written over); also 1, after writing what was drawn, when the
// graph still waits at the limit or the module reported an error as it ran.
int RunTurtleCommand( const std::string &resourcePath, const std::string &outputPath, double flWaitLimitSeconds );
constexpr double kTurtleWaitLimitSeconds = 60.0;
