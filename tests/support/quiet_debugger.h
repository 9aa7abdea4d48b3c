// A debugger that answers every call without doing anything (no break, no break on errors); tests derive from it and
// override the calls they watch.
#pragma once

#include "zelto_system/runtime/graph_instance_debugger.h"

namespace testkit
{

class QuietDebugger : public IZeltoGraphInstanceDebugger
{
public:
	virtual ~QuietDebugger() = default;
	void OnGraphInstanceDestroyed( CBaseZeltoGraphInstance * ) override {}
	void OnGraphInstanceReloaded( CBaseZeltoGraphInstance * ) override {}
	void OnAttached( CBaseZeltoGraphInstance * ) override {}
	void OnDetached( CBaseZeltoGraphInstance *, IZeltoGraphInstanceDebugger * ) override {}
	void OnInstruction( CZeltoExecCursor *, const CZelto_InstructionDebug & ) override {}
	void OnRequirementResult( CZeltoExecCursor *, int32_t, bool ) override {}
	void OnRunEnd( CZeltoExecCursor * ) override {}
	int32_t OnBreak( CZeltoExecCursor *, int32_t, bool, const char * ) override { return -1; }
	bool ShouldBreakOnError() override { return false; }
	void OnLogWarning( CZeltoExecCursor *, const char * ) override {}
	void OnLogError( CZeltoExecCursor *, const char * ) override {}
};

} // namespace testkit
