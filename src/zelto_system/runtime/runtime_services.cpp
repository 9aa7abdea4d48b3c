// The standard runtime services: what a runtime without a system has (no instances to find, no history, no
// breakpoints, no event queue).
#include "zelto_system/runtime/runtime_services.h"

#include "foundation/documents/ov3_transfer.h"

namespace
{

// Provides the fallback answers and the switch between them and an installed implementation.
// ZeltoRuntimeServices reads the shared pointer on every call, so an install takes effect at the
// next lookup, while a caller holding an earlier result keeps using the old object. The two save
// defaults write an empty table for implementations that don't override them.
class CStandardRuntimeServices final : public IZeltoRuntimeServices
{
public:
	CBaseZeltoGraphInstance *GetGraphInstanceByID( uint32_t ) override { return nullptr; }
	void RecordExecutionHistory( CZeltoExecCursor *, ZeltoInstructionCode_t, int32_t ) override {}
	const ZeltoBreakpoint_t *FindBreakpoint( const ResourceBinding_t *, int32_t ) override { return nullptr; }
	void OnCursorDestroyed( CZeltoExecCursor * ) override {}
	void QueueCursorResultEvent( int32_t, const ZeltoCursorHandle_t &, int32_t ) override {}
	bool RecordsHistoryWithoutDebugger() const override { return false; }
};

CStandardRuntimeServices g_StandardRuntimeServices;
IZeltoRuntimeServices *g_pInstalledRuntimeServices = nullptr;

} // namespace

void IZeltoRuntimeServices::SaveInstanceSystemState( CBaseZeltoGraphInstance *, COV3TransferSaveContext &context )
{
	// With no current node there is nowhere to write, so the save leaves no table at all.
	if ( Orvane3 *pNode = context.GetCurrentNode() )
		pNode->MakeEmptyTable();
}

void IZeltoRuntimeServices::SaveCursorSystemState( CZeltoExecCursor *, COV3TransferSaveContext &context )
{
	if ( Orvane3 *pNode = context.GetCurrentNode() )
		pNode->MakeEmptyTable();
}

IZeltoRuntimeServices *ZeltoRuntimeServices()
{
	return g_pInstalledRuntimeServices ? g_pInstalledRuntimeServices : &g_StandardRuntimeServices;
}

IZeltoRuntimeServices *ZeltoInstallRuntimeServices( IZeltoRuntimeServices *pServices )
{
	IZeltoRuntimeServices *pPrevious = g_pInstalledRuntimeServices;
	// The pointer is borrowed: the installed object must outlive its installation. Passing the
	// returned value back restores the earlier state, null included.
	g_pInstalledRuntimeServices = pServices;
	return pPrevious;
}
