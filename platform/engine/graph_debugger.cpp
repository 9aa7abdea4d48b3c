/*
 * The callbacks format their arguments at once and append the text to m_Calls, so no instance or
 * cursor pointer is kept past the call. Instances and cursors appear by numeric id, or as "null".
 * OnBreak also returns a decision, taken from m_Answers through m_nNextAnswer. CallsStartingWith
 * matches on the leading words of a line, so rewording a line here changes what its callers find.
 */
#include "engine/graph_debugger.h"

#include "zelto_system/graphdef/chunk.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"

namespace
{

std::string InstanceText( const CBaseZeltoGraphInstance *pInstance ) { return pInstance ? std::to_string( pInstance->GetInstanceID() ) : "null"; }

std::string CursorText( const CZeltoExecCursor *pCursor ) { return pCursor ? std::to_string( pCursor->GetCursorID() ) : "null"; }

} // namespace

void CRecordingGraphDebugger::OnGraphInstanceDestroyed( CBaseZeltoGraphInstance *pInstance ) { m_Calls.push_back( "destroyed " + InstanceText( pInstance ) ); }

void CRecordingGraphDebugger::OnGraphInstanceReloaded( CBaseZeltoGraphInstance *pInstance ) { m_Calls.push_back( "reloaded " + InstanceText( pInstance ) ); }

void CRecordingGraphDebugger::OnAttached( CBaseZeltoGraphInstance *pInstance ) { m_Calls.push_back( "attached " + InstanceText( pInstance ) ); }

void CRecordingGraphDebugger::OnDetached( CBaseZeltoGraphInstance *pInstance, IZeltoGraphInstanceDebugger *pReplacement )
{
	// The replacement is only tested for null: instance 3 handed to another debugger gives
	// "detached 3 (replaced)".
	m_Calls.push_back( "detached " + InstanceText( pInstance ) + ( pReplacement ? " (replaced)" : "" ) );
}

void CRecordingGraphDebugger::OnInstruction( CZeltoExecCursor *, const CZelto_InstructionDebug &debug )
{
	if ( m_bRecordInstructions )
		m_Calls.push_back( "instruction " + std::to_string( debug.m_nFlowNodeID ) );
}

void CRecordingGraphDebugger::OnRequirementResult( CZeltoExecCursor *pCursor, int32_t nEditorNodeID, bool bPassed )
{
	m_Calls.push_back( "requirement " + std::to_string( nEditorNodeID ) + " cursor " + CursorText( pCursor ) + ( bPassed ? " passed" : " failed" ) );
}

void CRecordingGraphDebugger::OnRunEnd( CZeltoExecCursor *pCursor ) { m_Calls.push_back( "run end " + CursorText( pCursor ) ); }

int32_t CRecordingGraphDebugger::OnBreak( CZeltoExecCursor *pCursor, int32_t nFlowNodeID, bool bHasMessage, const char *pszMessage )
{
	std::string call = "break " + std::to_string( nFlowNodeID ) + " cursor " + CursorText( pCursor ) + " depth " +
		std::to_string( pCursor ? pCursor->GetCallerFrameCount() : 0 );
	// The flag decides whether a quoted part appears; a set flag with null text gives empty
	// quotes, since a std::string must not be built from null.
	if ( bHasMessage )
		call += std::string( " \"" ) + ( pszMessage ? pszMessage : "" ) + "\"";
	m_Calls.push_back( call );
	// The index moves only while answers remain: with answers 2 and 0, three breaks return 2, 0
	// and -1. ClearCalls does not rewind it.
	return m_nNextAnswer < m_Answers.size() ? m_Answers[ m_nNextAnswer++ ] : -1;
}

void CRecordingGraphDebugger::OnLogWarning( CZeltoExecCursor *, const char *pszText )
{
	m_Calls.push_back( std::string( "warning \"" ) + ( pszText ? pszText : "" ) + "\"" );
}

void CRecordingGraphDebugger::OnLogError( CZeltoExecCursor *, const char *pszText )
{
	m_Calls.push_back( std::string( "error \"" ) + ( pszText ? pszText : "" ) + "\"" );
}

std::vector<std::string> CRecordingGraphDebugger::CallsStartingWith( const char *pszPrefix ) const
{
	std::vector<std::string> calls;
	for ( const std::string &call : m_Calls )
	{
		// Searching backwards from position 0 can match only at the start of the line. The prefix
		// "break 1" also finds "break 12 cursor 1 depth 0".
		if ( call.rfind( pszPrefix, 0 ) == 0 )
			calls.push_back( call );
	}
	return calls;
}
