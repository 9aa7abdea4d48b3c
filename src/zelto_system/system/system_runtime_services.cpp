// The system's runtime services: the instance registry, the execution history, the breakpoints and the observable
// changes as the runtime reaches them. The services the system does not keep yet (the event queue and wake list)
// answer as the runtime's standard ones do.
#include "zelto_system/runtime/runtime_services.h"
#include "zelto_system/system/zelto_system.h"

namespace
{

class CSystemRuntimeServices final : public IZeltoRuntimeServices
{
public:
	explicit CSystemRuntimeServices( CZeltoSystem &system ) : m_System( system ) {}

	CBaseZeltoGraphInstance *GetGraphInstanceByID( uint32_t nInstanceID ) override { return m_System.GetGraphInstanceByID( nInstanceID ); }
	void RecordExecutionHistory( CZeltoExecCursor *pCursor, ZeltoInstructionCode_t nCode, int32_t nFlowNodeID ) override
	{
		m_System.RecordExecutionHistory( pCursor, uint16_t( nCode ), nFlowNodeID );
	}
	const ZeltoBreakpoint_t *FindBreakpoint( const ResourceBinding_t *pResource, int32_t nEditorNodeID ) override
	{
		return m_System.FindBindingBreakpoint( pResource, uint32_t( nEditorNodeID ) );
	}
	void OnCursorDestroyed( CZeltoExecCursor * ) override {}
	void QueueCursorResultEvent( int32_t, const ZeltoCursorHandle_t &, int32_t ) override {}
	// The system keeps history only for instances a debugger is attached to.
	bool RecordsHistoryWithoutDebugger() const override { return false; }
	void InstanceCreated( CBaseZeltoGraphInstance *pInstance ) override { m_System.Internal_InstanceCreated( pInstance ); }
	void InstanceDestroyed( CBaseZeltoGraphInstance *pInstance ) override { m_System.Internal_InstanceDestroyed( pInstance ); }

private:
	CZeltoSystem &m_System;
};

} // namespace

IZeltoRuntimeServices *ZeltoCreateSystemRuntimeServices( CZeltoSystem &system )
{
	static CSystemRuntimeServices s_Services( system );
	return &s_Services;
}
