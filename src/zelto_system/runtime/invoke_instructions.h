// The invoke instructions: what CELL_INVOKE and LIBRARY_INVOKE do, for the interpreter's dispatch to call.
//
// Rules to keep:
//  - both look up the instruction's invoke binding and hand everything else to CZeltoExecCursor::Invoke;
//  - a binding index outside the definition's table, or an instruction without resolved function, cannot come from a
//    loaded definition (those become NOP): it is reported and fails the cursor rather than being read;
//  - a CELL_INVOKE whose cell index names no cell completes the cursor Failed without a report.
#pragma once

class CZeltoExecCursor;
class CZeltoGraphDef;
struct ZGDInstruction_t;

// LIBRARY_INVOKE: the bound function without an object.
void ZeltoExecuteLibraryInvoke( CZeltoExecCursor *pCursor, const CZeltoGraphDef *pDef, const ZGDInstruction_t *pInstruction );
// CELL_INVOKE: the bound function on the cell of the invoke binding.
void ZeltoExecuteCellInvoke( CZeltoExecCursor *pCursor, const CZeltoGraphDef *pDef, const ZGDInstruction_t *pInstruction );
