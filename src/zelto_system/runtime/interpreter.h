// The instruction interpreter: executes one instruction of a cursor's active frame. The run loop is its only caller.
//
// Rules to keep:
//  - the interpreter never changes the instruction index or the advance flag itself: control instructions go
//    through the cursor's operations (CallChunk, Return, LaunchAsyncChild, Invoke, Complete), which move the frame
//    and set the flag as the move requires;
//  - problems are reported through the current execution log (ZeltoReportExecError) and the instruction does
//    nothing further; an instruction whose operation this runtime does not have yet fails the cursor with a report.
#pragma once

class CZeltoExecCursor;
class CZeltoGraphDef;
struct CZelto_OutflowConnection;
struct ZGDInstruction_t;

// pDef is the definition of the cursor's instance, pInstruction an instruction of its active chunk.
void ZeltoExecuteInstruction( CZeltoExecCursor *pCursor, const CZeltoGraphDef *pDef, const ZGDInstruction_t *pInstruction );

// The outflow that leads nowhere (chunk and instruction -1, no register map): where cells send a cursor that is to
// leave its frame.
extern const CZelto_OutflowConnection g_EmptyOutflowConnection;
