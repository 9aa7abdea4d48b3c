// The breakpoint as the run loop consults it: on a flow node (the run loop breaks or logs there) or on a variable's
// node (a data breakpoint) of a definition resource.
#pragma once

#include <cstdint>

#include "kovo0/utlstring.h"

struct ResourceBinding_t;

struct ZeltoBreakpoint_t
{
	uint8_t m_bEnabled = 1;
	uint32_t m_nEditorNodeID = 0;
	CUtlString m_Condition; // empty: none
	CUtlString m_LogText;   // not empty: a logpoint, which never breaks
	ResourceBinding_t *m_pResource = nullptr;
};
