// The cell base and its sub-bases: construction, the class queries and the defaults of the virtual interface.
#include "zelto_system/graphdef/cell_base.h"

#include "kovo0/bufferstring.h"
#include "zelto_system/values/schema_registration.h"

// Supplies the neutral behaviour that concrete cells build on. Class queries are answered from the
// schema binding of the cell's actual class, while most virtual hooks do nothing or return an
// empty answer, so a cell overrides just those it needs. Cancelling a yielded cursor is different:
// it is forwarded to a function installed at run time, shared by all cells that keep the default.
CZeltoCell_Base::CZeltoCell_Base() : m_nEditorNodeID( -1 ), m_nInstanceStateOffset( ZELTO_STORAGE_OFFSET_NONE ) {}

// ---- Class queries ----

void CZeltoCell_Base::Describe( const CZeltoGraphDef *pDefinition, CBufferString &text ) const
{
	text.Clear();
	const SchemaClassInfo_t *pBinding = GetSchemaClassBinding();
	// Before the schema data are installed there is no binding; the class name is the same text.
	text.Append( pBinding ? pBinding->m_pszName : GetClassName() );
}

// Looks the name up in the type scope of the cell's own class, then asks whether that class
// reaches the found one along first bases.
bool CZeltoCell_Base::IsA( const char *pszClassName ) const
{
	const SchemaClassInfo_t *pBinding = GetSchemaClassBinding();
	// Without a binding the answer is false even for the cell's own class name, whereas Describe
	// can still fall back to GetClassName.
	if ( !pBinding || !pBinding->m_pTypeScope || !pszClassName )
		return false;
	const SchemaType_t *pType = pBinding->m_pTypeScope->FindDeclaredClass( pszClassName );
	return ZeltoSchemaReachesAlongFirstBases( pBinding, pType ? pType->m_pClassInfo : nullptr );
}

// ---- Defaults of the virtual interface ----

void CZeltoCell_Base::CollectInterfaceEntries( ZeltoGraphInterfaceEntryList_t &entries ) const {}
// A cell with instance state overrides this together with the four hooks below, whose defaults
// neither build, destroy, load nor save anything.
ZeltoCellStateLayout_t CZeltoCell_Base::GetInstanceStateLayout() const { return ZeltoCellStateLayout_t{ 0, 1 }; }
void CZeltoCell_Base::ConstructInstanceState( void *pState ) const {}
void CZeltoCell_Base::DestroyInstanceState( void *pState ) const {}
void CZeltoCell_Base::LoadInstanceState( void *pState, COV3TransferLoadContext &context ) const {}
void CZeltoCell_Base::SaveInstanceState( const void *pState, COV3TransferSaveContext &context ) const {}

// A cell that allocates state here must also override DestroyRequirementState, since the default
// frees nothing.
void *CZeltoCell_BaseRequirement::CreateRequirementState() const { return nullptr; }
const char *CZeltoCell_BaseRequirement::GetRequirementStateClassName() const { return ""; }
void CZeltoCell_BaseRequirement::DestroyRequirementState( void *pState ) const {}

namespace
{
// Null until installed, and set by constant initialisation, so reading it during start-up is well
// defined.
ZeltoDefaultCursorCancel_t s_pfnDefaultCursorCancel = nullptr;
} // namespace

void ZeltoInstallDefaultCursorCancel( ZeltoDefaultCursorCancel_t pfnCancel )
{
	// Replaces the earlier function; installing null turns the default cancel off.
	s_pfnDefaultCursorCancel = pfnCancel;
}

void CZeltoCell_BaseYieldingInflow::OnCursorCanceled( CZeltoExecCursor *pCursor, ZeltoCursorCancelPriority_t nPriority ) const
{
	// The priority is not passed on, so a cell that must tell hard from softer cancels needs its
	// own override.
	if ( pCursor && s_pfnDefaultCursorCancel )
		s_pfnDefaultCursorCancel( pCursor );
}
void CZeltoCell_BaseYieldingInflow::OnObservedCursorResult( CZeltoExecCursor *pCursor, int32_t nSubjectCursorID,
	ZeltoCursorExecResult_t nResult ) const
{
}
void CZeltoCell_BaseYieldingInflow::OnCursorWake( CZeltoExecCursor *pCursor ) const {}
bool CZeltoCell_BaseYieldingInflow::OnObservableVariableChanged( CZeltoExecCursor *pCursor, const ZeltoSymbol_t &sourceName,
	int32_t nVariableNodeID ) const
{
	return false;
}
void CZeltoCell_BaseYieldingInflow::OnObservableScopeChanged( void *pScopeValue, void *pReserved, const ZeltoCursorHandle_t &hCursor,
	uint64_t nKey ) const
{
}
void *CZeltoCell_BaseYieldingInflow::CreateCursorState() const { return nullptr; }
void CZeltoCell_BaseYieldingInflow::DestroyCursorState( void *pState ) const {}
// Answers true although nothing is written; a cell with cursor state worth keeping overrides both
// save and load.
bool CZeltoCell_BaseYieldingInflow::SaveCursorState( const CZeltoExecCursor *pCursor, COV3TransferSaveContext &context ) const { return true; }
bool CZeltoCell_BaseYieldingInflow::LoadCursorState( CZeltoExecCursor *pCursor, COV3TransferLoadContext &context ) const { return true; }
bool CZeltoCell_BaseYieldingInflow::FillDebugInfo( const CZeltoExecCursor *pCursor, IZeltoCellDebugInfo *pInfo ) const { return false; }
