// The one-line text of a register map, as descriptions and the definition dump show it:
// " in { R1->a, R2*MOVE=>b } out { c->R3 }" (" in {} out {}" for an empty map).
#pragma once

class CBufferString;
struct ZeltoRegisterMap_t;

// Appends the map's text: each input as "R<register>-><name>" ("*MOVE=>" for an input whose register may be moved),
// each output as "<name>->R<register>", in table order; a table that is null (or not a table) lists nothing.
void ZeltoRegisterMap_AppendDescription( CBufferString &text, const ZeltoRegisterMap_t &map );
