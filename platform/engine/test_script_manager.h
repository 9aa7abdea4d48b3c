// Stand-in of the engine's test-script manager: keeps every checkpoint a graph reaches, in order, so that a host or
// a test can wait for a graph to reach a named one.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/test_script_manager_interface.h"

class CTestScriptManager final : public ITestScriptManager
{
public:
	void CheckpointReached( const char *pszName ) override;

	// Every checkpoint reached, in order (repeats included).
	const std::vector<std::string> &GetCheckpoints() const { return m_Checkpoints; }
	// Whether the checkpoint was reached at position nFrom or later (exact name).
	bool HasReached( const std::string &name, size_t nFrom = 0 ) const;
	void Clear() { m_Checkpoints.clear(); }

	// Waits for the checkpoint at position nFrom or later: runs step (one frame of the host, say) until it is reached,
	// at most nMaxSteps times, and stops early when step answers false. Whether it was reached.
	bool WaitForCheckpoint( const std::string &name, const std::function<bool()> &step, int nMaxSteps, size_t nFrom = 0 );

private:
	std::vector<std::string> m_Checkpoints;
};
