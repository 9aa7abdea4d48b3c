// The system's runtime services: the instance registry, the execution history, the breakpoints, the observable
// changes and the cursors' pending work (the frame scheduler's events and wake list, and their part of saved
// instances and cursors) as the runtime reaches them.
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
	void SaveInstanceSystemState( CBaseZeltoGraphInstance *pInstance, COV3TransferSaveContext &context ) override
	{
		m_System.SaveInstanceSystemState( pInstance, context );
	}
	void LoadInstanceSystemState( CBaseZeltoGraphInstance *pInstance, COV3TransferLoadContext &context ) override
	{
		m_System.LoadInstanceSystemState( pInstance, context );
	}
	void SaveCursorSystemState( CZeltoExecCursor *pCursor, COV3TransferSaveContext &context ) override
	{
		m_System.SaveCursorSystemState( pCursor, context );
	}
	void LoadCursorSystemState( CZeltoExecCursor *pCursor, COV3TransferLoadContext &context ) override
	{
		m_System.LoadCursorSystemState( pCursor, context );
	}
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
