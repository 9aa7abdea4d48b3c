// What a graph author cannot see in a loaded definition: the loader makes what it cannot use a NOP (a jump past the
// chunk, an unknown code, a register index past the table, operand types no code is made for, an invoke whose
// function is not bound) without a word, and an invoke argument whose name no parameter has is left unsupplied.
// The host compares the definition with the document it was loaded from and says so.
//
// Rules to keep:
//  - the module stays as it is: the comparison reads the loaded definition and the document, and changes neither;
//  - one warning per instruction that became NOP or INVALID where the document wrote another code (or none), and per
//    invoke argument or result name that matches no parameter of a bound function with a fixed signature; each names
//    the chunk, the instruction, the code and the document member path.
#pragma once

#include <string>
#include <vector>

class CZeltoGraphDef;
class Orvane3;

// The warnings, in document order (instructions chunk by chunk, then invoke bindings).
std::vector<std::string> HostCheckDefinition( const CZeltoGraphDef &def, const Orvane3 &document );
// Reads the document of the resource file at path (its DATA block) and compares; the warnings, on stderr as
// "zelto: warning: PATH: ...", and their count. A file the host cannot read again is not compared (0).
int HostWarnAboutDefinition( const CZeltoGraphDef &def, const std::string &path );
