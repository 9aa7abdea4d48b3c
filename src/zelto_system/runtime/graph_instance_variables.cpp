// A graph instance's variables as the host and graph code read and write them, and the delivery of
// observable-variable changes to listener entries and waiting cursors.
//
// Rules to keep:
//  - a host write that neither fits the variable's type nor converts to it changes nothing, posts nothing and says
//    so on the "Zelto" channel: a write that silently does nothing is a fault to its caller;
//  - graph code's stores copy by the variable's type and post nothing: the definition checked the types when it
//    was loaded, and SET_VAR_OBSERVABLE posts its own change;
//  - a write of an observable variable only queues its change; listener entries and waiting cells run when the
//    system delivers it (OnVariableChanged), never inside the host's write.
#include "foundation/documents/ov3_node.h"
#include "zelto_system/bindings/invoke_binding_args.h"
#include "zelto_system/diagnostics/exec_log.h"
#include "zelto_system/diagnostics/zelto_log_channel.h"
#include "zelto_system/graphdef/entry_cells.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/runtime/cursor_control_storage.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/runtime_services.h"
#include "zelto_system/values/type_service_routing.h"
#include "zelto_system/values/typed_array.h"
#include "zelto_system/values/typed_value.h"
#include "zelto_system/values/value_convert.h"
#include "zelto_system/values/variant.h"

namespace
{

// The variable when it exists and has storage.
const CZelto_Variable *StoredVariable( const CZeltoGraphDef *pDef, int32_t nVar )
{
	if ( !pDef || nVar < 0 || nVar >= pDef->m_Vars.Count() )
		return nullptr;
	const CZelto_Variable &var = pDef->m_Vars[ nVar ];
	return var.m_nStorageOffset != ZELTO_STORAGE_OFFSET_NONE ? &var : nullptr;
}

bool IsAssignableByTypeServices( const CZeltoValueFullType &from, const CZeltoValueFullType &to, const ZeltoTypeCompatibilityCheck_t * )
{
	return ZeltoTypeServices_IsTypeAssignable( from, to );
}
constexpr ZeltoTypeCompatibilityCheck_t kTypeServicesCheck = { &IsAssignableByTypeServices };

} // namespace

void CBaseZeltoGraphInstance::GetVariableValue( int32_t nVar, CZeltoVariant &out ) const
{
	const CZelto_Variable *pVar = StoredVariable( GetGraphDef(), nVar );
	if ( !pVar || m_nStorageSize == 0 )
		return;
	out.SetType( pVar->m_Type );
	ZeltoCopyTypedValue( pVar->m_Type, GetStorage() + pVar->m_nStorageOffset, out.GetDataPointer() );
}

void *CBaseZeltoGraphInstance::GetVariableAddress( int32_t nVar ) const
{
	const CZelto_Variable *pVar = StoredVariable( GetGraphDef(), nVar );
	if ( !pVar || m_nStorageSize == 0 )
		return nullptr;
	return const_cast<uint8_t *>( GetStorage() ) + pVar->m_nStorageOffset;
}

bool CBaseZeltoGraphInstance::GetVariableValueAsText( const char *pszName, CBufferString &text ) const
{
	const CZeltoGraphDef *pDef = GetGraphDef();
	if ( !pDef )
		return false;
	const int32_t nVar = pDef->FindVariableByName( pszName );
	if ( nVar < 0 )
		return false;
	CZeltoVariant value;
	GetVariableValue( nVar, value );
	Orvane3 node;
	node.InitNull();
	ZeltoSaveVariantToOV3( value, node );
	node.ToText( text, 0 );
	node.ReleaseValue();
	return true;
}

void CBaseZeltoGraphInstance::SetVariable( int32_t nVar, const CZeltoVariant &value )
{
	const CZelto_Variable *pVar = StoredVariable( GetGraphDef(), nVar );
	if ( !pVar || m_nStorageSize == 0 )
		return;

	CZeltoVariant previous;
	if ( pVar->m_bIsObservable )
		GetVariableValue( nVar, previous );
	if ( nVar < m_DetachedVariables.GetNumBits() )
		m_DetachedVariables.Clear( nVar );

	void *pStored = GetStorage() + pVar->m_nStorageOffset;
	const CZeltoValueFullType &from = value.GetType();
	const CZeltoValueFullType &to = pVar->m_Type;
	// An array of other elements is never stored as it is (its block would be freed and copied as the variable's):
	// it converts element by element or not at all.
	const bool bArrayOfOtherElements = !ZeltoArrayElementsMatch( from, to );
	if ( !bArrayOfOtherElements && ZeltoIsValueOfFullType( from, value.GetDataPointer(), to ) )
		ZeltoCopyTypedValue( to, value.GetDataPointer(), pStored );
	else if ( from.m_nType != ZVAL_UNKNOWN && to.m_nType != ZVAL_UNKNOWN && !ZeltoFindValueConverter( from, to, false ) &&
		( bArrayOfOtherElements || !from.IsCompatibleWith( to, kTypeServicesCheck ) ) )
	{
		CBufferStringN<64> fromText, toText;
		from.ToText( fromText );
		to.ToText( toText );
		LoggingSystem_Log( ZeltoLogChannel(), LS_WARNING, "SetVariable: a %s value cannot be stored in variable '%s' of type %s; it keeps its value\n",
			fromText.Get(), pVar->m_Name.String(), toText.Get() );
		return;
	}
	else
		ZeltoConvertTypedValue( from, value.GetDataPointer(), to, pStored );

	if ( pVar->m_bIsObservable )
	{
		CZeltoVariant current;
		GetVariableValue( nVar, current );
		float flTime = 0.0f;
		ZeltoSymbol_t clockScope;
		GetTime( flTime, clockScope );
		ZeltoRuntimeServices()->QueueObservableVariableSourceChangedEvent( clockScope, this, nVar, previous, current );
	}
}

void CBaseZeltoGraphInstance::SetVariableFromRegister( int32_t nVar, const void *pSource, CZeltoExecCursor *pCursor )
{
	const CZelto_Variable *pVar = StoredVariable( GetGraphDef(), nVar );
	if ( !pVar || m_nStorageSize == 0 )
		return;
	if ( nVar < m_DetachedVariables.GetNumBits() )
		m_DetachedVariables.Clear( nVar );
	ZeltoCopyTypedValue( pVar->m_Type, pSource, GetStorage() + pVar->m_nStorageOffset );
	CheckDataBreakpoint( *pVar, pCursor );
}

void CBaseZeltoGraphInstance::SetObservableVariableFromRegister( int32_t nVar, const void *pSource, CZeltoExecCursor *pCursor )
{
	CZeltoVariant previous, current;
	GetVariableValue( nVar, previous );
	SetVariableFromRegister( nVar, pSource, pCursor );
	GetVariableValue( nVar, current );
	ZeltoSymbol_t clockScope;
	if ( pCursor )
		clockScope = pCursor->GetClockScope();
	else
	{
		float flTime = 0.0f;
		GetTime( flTime, clockScope );
	}
	ZeltoRuntimeServices()->QueueObservableVariableSourceChangedEvent( clockScope, this, nVar, previous, current );
}

void CBaseZeltoGraphInstance::SetVariableArrayElement( int32_t nVar, const void *pSource, int32_t nIndex, CZeltoExecCursor *pCursor )
{
	const CZelto_Variable *pVar = StoredVariable( GetGraphDef(), nVar );
	if ( !pVar || m_nStorageSize == 0 || pVar->m_Type.m_nType != ZVAL_ARRAY )
		return;
	auto **ppArray = reinterpret_cast<ZeltoTypedArrayHeader_t **>( GetStorage() + pVar->m_nStorageOffset );
	const int nCount = ZeltoTypedArray_GetCount( *ppArray );
	if ( nIndex < 0 || nIndex >= nCount )
	{
		// Reported like every other bad index: the log, and through it the pending error a debugger breaks on.
		if ( pCursor )
			pCursor->LogError( "Bad array index %d (array has %d elements)", nIndex, nCount );
		else
			ZeltoReportExecError( "Bad array index %d (array has %d elements)", nIndex, nCount );
		return;
	}
	// Copy on write: a register or another variable that shares the block keeps the old element.
	ZeltoTypedArrayHeader_t *pArray = ZeltoTypedArray_MakeUnique( ppArray, pVar->m_Type );
	ZeltoCopyTypedValue( ZeltoTypedArray_GetElementType( pVar->m_Type ), pSource, ZeltoTypedArray_GetElement( pArray, pVar->m_Type, nIndex ) );
	CheckDataBreakpoint( *pVar, pCursor );
}

bool CBaseZeltoGraphInstance::DetachVariable( int32_t nVar, const CZeltoValueFullType &targetType, void *pTarget )
{
	const CZelto_Variable *pVar = StoredVariable( GetGraphDef(), nVar );
	if ( !pVar || m_nStorageSize == 0 || pVar->m_Type.m_nType != targetType.m_nType )
		return false;
	// A move: the value changes places with the target's old one, which then goes (by the target's type, whose it
	// is), and the variable starts again from its type's default.
	void *pStored = GetStorage() + pVar->m_nStorageOffset;
	ZeltoSwapTypedValues( pVar->m_Type, pStored, pTarget );
	ZeltoDestroyTypedValue( targetType, pStored );
	ZeltoInitDefaultValue( pVar->m_Type.m_nType, pStored );
	if ( nVar < m_DetachedVariables.GetNumBits() )
		m_DetachedVariables.Set( nVar );
	return true;
}

bool CBaseZeltoGraphInstance::OnVariableChanged( int32_t nVariableNodeID, const CZeltoVariant &previous, const CZeltoVariant &current )
{
	const CZeltoGraphDef *pDef = GetGraphDef();
	if ( !pDef )
		return false;
	CResourceNameBuffer name;
	m_hDef.GetResourceName( name );
	const ZeltoSymbol_t resourceName( name.Get() );

	bool bAny = false;
	IZeltoRuntimeServices *pServices = ZeltoRuntimeServices();
	// A copy: a listener's entries may change who listens.
	CUtlVector<uint32_t> listeners;
	listeners.AddMultipleToTail( m_ObservableListeners.Count(), m_ObservableListeners.Base() );
	for ( uint32_t nID : listeners )
	{
		if ( nID == 0 )
			continue;
		if ( CBaseZeltoGraphInstance *pListener = pServices->GetGraphInstanceByID( nID ) )
			bAny |= pListener->NotifyObservableVariableListeners( resourceName, nVariableNodeID, previous, current );
	}
	bAny |= NotifyObservableVariableListeners( ZeltoSymbol_t(), nVariableNodeID, previous, current );
	if ( m_pVariableChangeListener )
		m_pVariableChangeListener->OnVariableChanged( nVariableNodeID );
	return bAny;
}

bool CBaseZeltoGraphInstance::NotifyObservableVariableListeners( const ZeltoSymbol_t &sourceName, int32_t nVariableNodeID,
	const CZeltoVariant &previous, const CZeltoVariant &current )
{
	const CZeltoGraphDef *pDef = GetGraphDef();
	if ( !pDef )
		return false;

	bool bRan = false;
	CUtlVector<const CZeltoCell_Base *> cells;
	pDef->GetCellsOfClass( "CZeltoCell_Inflow_ObservableVariableListener", cells );
	for ( const CZeltoCell_Base *pCell : cells )
	{
		const CZeltoCell_Inflow_ObservableVariableListener &listener = *static_cast<const CZeltoCell_Inflow_ObservableVariableListener *>( pCell );
		const int32_t r = listener.m_nBlackboardReference;
		if ( r < 0 || r >= pDef->m_BlackboardReferences.Count() )
			continue;
		const CZelto_BlackboardReference &reference = pDef->m_BlackboardReferences[ r ];
		if ( reference.m_BlackboardResource.m_Symbol != sourceName.m_Symbol || reference.m_nNodeID != nVariableNodeID )
			continue;
		RunListenerEntry( listener, previous, current );
		bRan = true;
	}

	// Then the cursors waiting on observables, through handles: a cell's reaction may resume or end any of them.
	CUtlVector<ZeltoCursorHandle_t> handles;
	GetYieldedCursorHandles( handles );
	for ( const ZeltoCursorHandle_t &handle : handles )
	{
		CZeltoExecCursor *pCursor = handle.GetCursor();
		ZeltoCursorYieldRecord_t *pYield = pCursor ? pCursor->GetYieldRecord() : nullptr;
		if ( !pYield || pYield->m_bResumePending || !pYield->m_pYieldingCell )
			continue;
		pYield->m_bObservableReevaluation = true;
		const bool bReacted = pYield->m_pYieldingCell->OnObservableVariableChanged( pCursor, sourceName, nVariableNodeID );

		pCursor = handle.GetCursor();
		if ( pCursor )
		{
			CZeltoCursorControlStorage *pStorage = pCursor->GetControlStorage();
			if ( pStorage && pStorage->m_pObservableScope )
			{
				if ( pCursor->IsYielded() )
					pStorage->m_pObservableScope->ReportObservables( handle );
				else
				{
					pStorage->m_pObservableScope->Clear();
					delete pStorage->m_pObservableScope;
					pStorage->m_pObservableScope = nullptr;
				}
			}
			if ( ZeltoCursorYieldRecord_t *pStillYielded = pCursor->GetYieldRecord() )
				pStillYielded->m_bObservableReevaluation = false;
		}
		bRan |= bReacted;
	}
	return bRan;
}
