// The cursor as an execution log: each report goes to the debugger, then to the "Zelto" channel as the text and a
// grey "(resource:node)" link that opens the graph at the reporting node; an error is also kept pending for the
// run loop to offer to the debugger after the instruction.
#include <cstdarg>

#include "kovo0/bufferstring.h"
#include "zelto_system/handles/resource_name.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/graph_instance_debugger.h"
#include "zelto_system/diagnostics/zelto_log_channel.h"

namespace
{

constexpr Color kLinkColor( 0xFF7F7F7Fu );

} // namespace

void CZeltoExecCursor::LogWarning( const char *pFormat, ... )
{
	va_list args;
	va_start( args, pFormat );
	Log( LS_WARNING, pFormat, args );
	va_end( args );
}

void CZeltoExecCursor::LogError( const char *pFormat, ... )
{
	va_list args;
	va_start( args, pFormat );
	Log( LS_ERROR, pFormat, args );
	va_end( args );
}

void CZeltoExecCursor::Log( LoggingSeverity_t nSeverity, const char *pFormat, va_list args )
{
	CBufferStringN<256> text;
	text.FormatV( pFormat, args );

	if ( IZeltoGraphInstanceDebugger *pDebugger = m_pGraphInstance ? m_pGraphInstance->GetDebugger() : nullptr )
	{
		if ( nSeverity == LS_ERROR )
			pDebugger->OnLogError( this, text.Get() );
		else
			pDebugger->OnLogWarning( this, text.Get() );
	}

	const LoggingChannelID_t channel = ZeltoLogChannel();
	const int32_t nNodeID = GetCurrentInstructionFlowNodeID();
	LoggingSystem_Log( channel, nSeverity, "Zelto: %s ", text.Get() );

	CResourceNameBuffer resourceName;
	if ( m_pGraphInstance )
		m_pGraphInstance->m_hDef.GetResourceName( resourceName );
	CBufferStringN<64> command;
	command.Format( "zelto_open_graph_id %u %u", m_pGraphInstance ? m_pGraphInstance->GetInstanceID() : 0u, uint32_t( nNodeID ) );
	LoggingMetaData_t link;
	link.m_pLinkKind = "CmdLinkA";
	link.m_pCommand = command.Get();
	LoggingSystem_Log( channel, nSeverity, &link, kLinkColor, "(%s:%d)", resourceName.Get(), nNodeID );
	LoggingSystem_Log( channel, nSeverity, "\n" );

	if ( nSeverity == LS_ERROR )
	{
		m_nPendingErrorNodeID = nNodeID;
		m_PendingErrorMessage.Set( text.Get() );
	}
}
