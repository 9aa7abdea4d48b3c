// Stand-in of an editor's graph debugger: records, one line per call, everything the module reports to the debugger
// of an instance, and answers breaks from a script of step modes (then "run on", -1). Tests and the host attach it
// with the system's SetGraphInstanceDebugger.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zelto_system/runtime/graph_instance_debugger.h"

class CRecordingGraphDebugger final : public IZeltoGraphInstanceDebugger
{
public:
	void OnGraphInstanceDestroyed( CBaseZeltoGraphInstance *pInstance ) override;
	void OnGraphInstanceReloaded( CBaseZeltoGraphInstance *pInstance ) override;
	void OnAttached( CBaseZeltoGraphInstance *pInstance ) override;
	void OnDetached( CBaseZeltoGraphInstance *pInstance, IZeltoGraphInstanceDebugger *pReplacement ) override;
	void OnInstruction( CZeltoExecCursor *pCursor, const CZelto_InstructionDebug &debug ) override;
	void OnRequirementResult( CZeltoExecCursor *pCursor, int32_t nEditorNodeID, bool bPassed ) override;
	void OnRunEnd( CZeltoExecCursor *pCursor ) override;
	int32_t OnBreak( CZeltoExecCursor *pCursor, int32_t nFlowNodeID, bool bHasMessage, const char *pszMessage ) override;
	bool ShouldBreakOnError() override { return m_bBreakOnError; }
	void OnLogWarning( CZeltoExecCursor *pCursor, const char *pszText ) override;
	void OnLogError( CZeltoExecCursor *pCursor, const char *pszText ) override;

	// The recorded lines, oldest first: "attached 3", "break 12 cursor 1 depth 0 \"Data breakpoint hit\"", ...
	const std::vector<std::string> &GetCalls() const { return m_Calls; }
	// The lines that start with the prefix.
	std::vector<std::string> CallsStartingWith( const char *pszPrefix ) const;
	void ClearCalls() { m_Calls.clear(); }

	// Answers of the breaks to come, in order; after them every break answers -1.
	std::vector<int32_t> m_Answers;
	// Whether an instruction that logged an error breaks.
	bool m_bBreakOnError = false;
	// Whether each instruction with a debug record is recorded ("instruction <node>").
	bool m_bRecordInstructions = false;

private:
	std::vector<std::string> m_Calls;
	size_t m_nNextAnswer = 0;
};
