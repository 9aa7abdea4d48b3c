// The instruction interpreter: executes one instruction of a cursor's active frame. The run loop is its only caller.
//
// Rules to keep:
//  - the interpreter never changes the instruction index or the advance flag itself: control instructions go
//    through the cursor's operations (CallChunk, Return, LaunchAsyncChild, Invoke, Complete), which move the frame
//    and set the flag as the move requires;
//  - problems are reported through the current execution log (ZeltoReportExecError) and the instruction does
//    nothing further; an instruction whose operation this runtime does not have yet fails the cursor with a report.
#pragma once

#include <cstdint>

class CZeltoExecCursor;
class CZeltoGraphDef;
struct CZelto_OutflowConnection;
struct ZGDInstruction_t;

// pDef is the definition of the cursor's instance, pInstruction an instruction of its active chunk.
void ZeltoExecuteInstruction( CZeltoExecCursor *pCursor, const CZeltoGraphDef *pDef, const ZGDInstruction_t *pInstruction );

// Runs the straight code (the codes that do not leave the frame, wait, invoke a cell or ask the domain, library
// invokes that leave the cursor where it was, and the jumps within the chunk) that starts at the active frame's position, up to nBudget instructions: the run loop's work for
// them while the instance has no debugger and the execution history records nothing without one. It stops before an
// instruction of another kind or when the position leaves the chunk, with the frame at the next position and
// nCurrentNodeID updated as the run loop updates it. Answers the instructions executed: 0 when the one at the
// position is not straight code.
int32_t ZeltoExecuteStraightCode( CZeltoExecCursor *pCursor, const CZeltoGraphDef *pDef, int32_t nBudget, int32_t &nCurrentNodeID );

