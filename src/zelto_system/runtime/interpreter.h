// The instruction interpreter: executes one instruction of a cursor's active frame. The run loop is its only caller.
//
// Rules to keep:
//  - the interpreter never changes the instruction index or the advance flag itself: control instructions go
//    through the cursor's CallChunk and Return, which move the frame and set the flag as the move requires;
//  - problems are reported through the current execution log (ZeltoReportExecError) and the instruction does
//    nothing further; an instruction this runtime cannot execute fails the cursor with a report.
#pragma once

class CZeltoExecCursor;
class CZeltoGraphDef;
struct ZGDInstruction_t;

// pDef is the definition of the cursor's instance, pInstruction an instruction of its active chunk.
void ZeltoExecuteInstruction( CZeltoExecCursor *pCursor, const CZeltoGraphDef *pDef, const ZGDInstruction_t *pInstruction );
