// Stand-in of the engine's tool framework: no editor runs here, so every message a module posts to a tool is kept
// (the tool's name and the message in the document text form) for the host to show and for tests to read.
#pragma once

#include <string>
#include <vector>

#include "engine/tool_framework_interface.h"

struct ToolMessage_t
{
	std::string m_ToolName;
	std::string m_Text; // the message table in the document text form
};

class CToolFramework final : public IToolFramework
{
public:
	void PostMessageToTool( const char *pszToolName, const Orvane3 &message ) override;

	const std::vector<ToolMessage_t> &GetMessages() const { return m_Messages; }
	void ClearMessages() { m_Messages.clear(); }

private:
	std::vector<ToolMessage_t> m_Messages;
};
