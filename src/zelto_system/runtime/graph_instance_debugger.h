// IZeltoGraphInstanceDebugger: the debugger an editor or tool attaches to one graph instance. The slot order is
// fixed.
#pragma once

#include <cstdint>

#include "foundation/utlvector.h"

class CBaseZeltoGraphInstance;
class CZeltoExecCursor;
struct CZelto_InstructionDebug;

// The step mode a break answer of 4 stands for: leave the active frame (the debugger's "step out").
constexpr int32_t ZELTO_DEBUGGER_STEP_OUT = 4;

class IZeltoGraphInstanceDebugger
{
public:
	virtual void OnGraphInstanceDestroyed( CBaseZeltoGraphInstance *pInstance ) = 0;
	virtual void OnGraphInstanceReloaded( CBaseZeltoGraphInstance *pInstance ) = 0;
	virtual void OnAttached( CBaseZeltoGraphInstance *pInstance ) = 0;
	virtual void OnDetached( CBaseZeltoGraphInstance *pInstance, IZeltoGraphInstanceDebugger *pReplacement ) = 0;
	// Before each instruction that has a debug record.
	virtual void OnInstruction( CZeltoExecCursor *pCursor, const CZelto_InstructionDebug &debug ) = 0;
	virtual void OnRequirementResult( CZeltoExecCursor *pCursor, int32_t nEditorNodeID, bool bPassed ) = 0;
	virtual void OnRunEnd( CZeltoExecCursor *pCursor ) = 0;
	// A break; answers the new step mode (ZELTO_DEBUGGER_STEP_OUT: leave the active frame).
	virtual int32_t OnBreak( CZeltoExecCursor *pCursor, int32_t nFlowNodeID, bool bHasMessage, const char *pszMessage ) = 0;
	virtual bool ShouldBreakOnError() = 0;
	virtual void Reserved() {}
	virtual void OnLogWarning( CZeltoExecCursor *pCursor, const char *pszText ) = 0;
	virtual void OnLogError( CZeltoExecCursor *pCursor, const char *pszText ) = 0;

protected:
	~IZeltoGraphInstanceDebugger() = default;
};
