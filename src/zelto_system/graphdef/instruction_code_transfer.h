// The document form of an instruction's code: the enumerator name, exactly as the instruction table writes it;
// a code without a name (125 and up) as its decimal text.
#pragma once

#include "zelto_system/graphdef/instruction_table.h"

class IErrorListener;
class Orvane3;

// Room for the text of any code: a name of the table or up to five digits.
constexpr int ZELTO_INSTRUCTION_CODE_TEXT_SIZE = 32;

// The text written for a code (the enumerator name, or the decimal value); pBuffer receives the decimal text.
const char *ZeltoInstructionCodeToText( ZeltoInstructionCode_t nCode, char ( &pBuffer )[ ZELTO_INSTRUCTION_CODE_TEXT_SIZE ] );

// The code a document node gives, every loss reported to pListener as a warning (level 10):
//  - a text that is exactly an enumerator name gives its code; any other text is parsed as an unsigned 16-bit number
//    (0 when it is none, with the parser's report);
//  - null gives 0, a bool 0 or 1;
//  - a signed or unsigned integer its low 16 bits, a double truncated toward zero, then its low 16 bits; a value that
//    does not survive reports "Cast of %s loses value information (returning %s)\n";
//  - a pointer-subtype uint reports "Pointers cannot be used as numeric values" and gives 0;
//  - any other node reports "Unsupported OV3 basic type '%s' (%d)!" and gives 0.
ZeltoInstructionCode_t ZeltoInstructionCodeFromNode( const Orvane3 &node, IErrorListener *pListener );
