// The engine's test-script manager as a module sees it: follows the progress of an automated test script, which
// graphs mark with named checkpoints.
#pragma once

// Identifier under which a host's factory hands out the test-script manager.
#define TEST_SCRIPT_MANAGER_INTERFACE_VERSION "TestScriptManager_001"

class ITestScriptManager
{
public:
	// A graph reached the checkpoint of that name (never null; may be empty).
	virtual void CheckpointReached( const char *pszName ) = 0;

protected:
	~ITestScriptManager() = default;
};
