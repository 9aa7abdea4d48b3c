// The standard runtime services (what a runtime without a system has: no instances to find, no history, no
// breakpoints, no event queue) and the per-thread execution-context stack.
#include "zelto_system/runtime/runtime_services.h"

#include "kovo0/dbg.h"
#include "zelto_system/runtime/exec_log.h"

namespace
{

struct ZeltoThreadExecutionContext_t
{
	uint32_t m_nDepth = 0;
	IZeltoExecLog *m_pCurrent = nullptr;
};

thread_local ZeltoThreadExecutionContext_t t_ExecutionContext;

class CStandardRuntimeServices final : public IZeltoRuntimeServices
{
public:
	IZeltoExecLog *GetCurrentExecutionContext() override { return ZeltoThreadContext_GetCurrent(); }
	uint32_t PushExecutionContext( IZeltoExecLog *pContext, IZeltoExecLog **ppPrevious ) override
	{
		return ZeltoThreadContext_Push( pContext, ppPrevious );
	}
	void PopExecutionContext( IZeltoExecLog *pContext, IZeltoExecLog *pPrevious ) override { ZeltoThreadContext_Pop( pContext, pPrevious ); }
	CBaseZeltoGraphInstance *GetGraphInstanceByID( uint32_t ) override { return nullptr; }
	void RecordExecutionHistory( CZeltoExecCursor *, ZeltoInstructionCode_t, int32_t ) override {}
	const ZeltoBreakpoint_t *FindBreakpoint( const ResourceBinding_t *, int32_t ) override { return nullptr; }
	void OnCursorDestroyed( CZeltoExecCursor * ) override {}
	void QueueCursorResultEvent( int32_t, const ZeltoCursorHandle_t &, int32_t ) override {}
};

CStandardRuntimeServices g_StandardRuntimeServices;
IZeltoRuntimeServices *g_pInstalledRuntimeServices = nullptr;

} // namespace

IZeltoRuntimeServices *ZeltoRuntimeServices()
{
	return g_pInstalledRuntimeServices ? g_pInstalledRuntimeServices : &g_StandardRuntimeServices;
}

IZeltoRuntimeServices *ZeltoInstallRuntimeServices( IZeltoRuntimeServices *pServices )
{
	IZeltoRuntimeServices *pPrevious = g_pInstalledRuntimeServices;
	g_pInstalledRuntimeServices = pServices;
	return pPrevious;
}

IZeltoExecLog *ZeltoThreadContext_GetCurrent()
{
	return t_ExecutionContext.m_pCurrent;
}

uint32_t ZeltoThreadContext_Push( IZeltoExecLog *pContext, IZeltoExecLog **ppPrevious )
{
	ZeltoThreadExecutionContext_t &context = t_ExecutionContext;
	if ( context.m_nDepth + 1 > ZELTO_MAX_EXECUTION_CONTEXT_DEPTH )
		return ZELTO_EXECUTION_CONTEXT_REFUSED;
	++context.m_nDepth;
	*ppPrevious = context.m_pCurrent;
	context.m_pCurrent = pContext;
	return ZELTO_EXECUTION_CONTEXT_PUSHED;
}

void ZeltoThreadContext_Pop( IZeltoExecLog *, IZeltoExecLog *pPrevious )
{
	ZeltoThreadExecutionContext_t &context = t_ExecutionContext;
	Assert( context.m_nDepth > 0 );
	if ( context.m_nDepth > 0 )
		--context.m_nDepth;
	context.m_pCurrent = pPrevious;
}

uint32_t ZeltoThreadContext_GetDepth()
{
	return t_ExecutionContext.m_nDepth;
}
