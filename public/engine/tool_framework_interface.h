// The engine's tool framework as a module sees it: delivers a message document to a named editor tool.
#pragma once

class Orvane3;

// Identifier under which a host's factory hands out the tool framework.
#define TOOL_FRAMEWORK_INTERFACE_VERSION "ToolFramework_001"

class IToolFramework
{
public:
	// Hands a copy of the message table to the tool of that name (a tool that is not running drops it).
	virtual void PostMessageToTool( const char *pszToolName, const Orvane3 &message ) = 0;

protected:
	~IToolFramework() = default;
};
