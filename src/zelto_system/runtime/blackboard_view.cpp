// The live blackboard view over a graph instance's own variables.
#include "zelto_system/runtime/blackboard_view.h"

#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/handles/strong_handle.h"
#include "zelto_system/runtime/graph_instance.h"

// Looks up variables, definition and listeners through m_pOwningInstance and keeps no copy of
// them. A variable lookup turns an id or a name into one index in the instance's graph definition,
// which then selects both type and address. Listener changes edit the instance's own list.
ZeltoSymbol_t ZeltoGetBlackboardNameOfResource( const CStrongHandle &resource )
{
	CResourceNameBuffer name;
	resource.GetResourceName( name );
	return ZeltoSymbol_t( name.Get() );
}

bool CZeltoBlackboardViewFromGraphInstance::FindVariable( uint32_t nEditorNodeID, const char *pszName, CZeltoValueFullType *pType, void **ppValue )
{
	const CZeltoGraphDef *pDef = m_pOwningInstance->GetGraphDef();
	if ( !pDef )
		return false;
	// The id wins: the name is tried only when the id gives a negative index, so a differing name
	// is ignored once the id matches.
	int32_t nVar = pDef->FindVariableByEditorNodeID( int32_t( nEditorNodeID ) );
	// An empty name names no variable (an unnamed variable included).
	if ( nVar < 0 && pszName && pszName[ 0 ] )
		nVar = pDef->FindVariableByName( pszName );
	// Neither output has been written at this point, so callers must not read them after false.
	if ( nVar < 0 )
		return false;
	if ( pType )
		*pType = pDef->GetVariableType( nVar );
	if ( ppValue )
		*ppValue = m_pOwningInstance->GetVariableAddress( nVar );
	return true;
}

const CStrongHandle &CZeltoBlackboardViewFromGraphInstance::GetGraphDefResource()
{
	return m_pOwningInstance->m_hDef;
}

ZeltoSymbol_t CZeltoBlackboardViewFromGraphInstance::GetBlackboardName()
{
	return ZeltoGetBlackboardNameOfResource( m_pOwningInstance->m_hDef );
}

void CZeltoBlackboardViewFromGraphInstance::AddListener( uint32_t nListenerID )
{
	CUtlVector<uint32_t> &listeners = m_pOwningInstance->m_ObservableListeners;
	if ( listeners.Find( nListenerID ) < 0 )
		listeners.AddToTail( nListenerID );
}

void CZeltoBlackboardViewFromGraphInstance::RemoveListener( uint32_t nListenerID )
{
	CUtlVector<uint32_t> &listeners = m_pOwningInstance->m_ObservableListeners;
	// Order is not kept: removing 4 from 4, 7, 9 leaves 9, 7.
	for ( int i = listeners.Count() - 1; i >= 0; --i )
	{
		if ( listeners[ i ] == nListenerID )
		{
			listeners.FastRemove( i );
			return;
		}
	}
}
