// The system's runtime services: the instance registry, the observable changes and the cursors' pending work (the
// frame scheduler's events and wake list) as the runtime reaches them. The services the system does not keep yet
// (history, breakpoints) answer as the runtime's standard ones do.
#include "zelto_system/runtime/runtime_services.h"
#include "zelto_system/system/zelto_system.h"

namespace
{

class CSystemRuntimeServices final : public IZeltoRuntimeServices
{
public:
	explicit CSystemRuntimeServices( CZeltoSystem &system ) : m_System( system ) {}

	CBaseZeltoGraphInstance *GetGraphInstanceByID( uint32_t nInstanceID ) override { return m_System.GetGraphInstanceByID( nInstanceID ); }
	void RecordExecutionHistory( CZeltoExecCursor *, ZeltoInstructionCode_t, int32_t ) override {}
	const ZeltoBreakpoint_t *FindBreakpoint( const ResourceBinding_t *, int32_t ) override { return nullptr; }
	void OnCursorDestroyed( CZeltoExecCursor *pCursor ) override { m_System.OnCursorDestroyed( pCursor ); }
	void QueueCursorResultEvent( int32_t nSubjectCursorID, const ZeltoCursorHandle_t &hObserver, int32_t nResult ) override
	{
		m_System.QueueCursorResultEvent( nSubjectCursorID, hObserver, nResult );
	}
	void QueueYieldResumeEvent( CZeltoExecCursor *pCursor, const CZelto_OutflowConnection &target ) override
	{
		m_System.QueueYieldResumeEvent( pCursor, target );
	}
	void QueueObservableVariableSourceChangedEvent( const ZeltoSymbol_t &clockScope, CBaseZeltoGraphInstance *pInstance, int32_t nVar,
		const CZeltoVariant &previous, const CZeltoVariant &current ) override
	{
		m_System.QueueObservableVariableSourceChangedEvent( clockScope, pInstance, nVar, previous, current );
	}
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
