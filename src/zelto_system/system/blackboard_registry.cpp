// The system's blackboard registry: blackboard sources by name, each with the read-only copy of its public variables
// that domains may hand out in place of the live source, and the refresh that brings the copies up to date.
//
// Rules to keep:
//  - both maps hold the same names; the sources are the domains', the copies the system's;
//  - a copy replaced by a second registration is deleted before its successor is built: its deletion gives the
//    resource's user value up, which must not take the successor's;
//  - a refresh posts one notice per changed value and listener, for the frame update to deliver: it calls no graph
//    code; a source without an instance or definition to read leaves its copy as it is.
#include "foundation/documents/ov3_node.h"
#include "foundation/documents/ov3_transfer.h"
#include "kovo0/strtools.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/runtime/blackboard_view.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/instance_variables_document.h"
#include "zelto_system/runtime/read_only_blackboard_view.h"
#include "zelto_system/system/zelto_system.h"
#include "zelto_system/values/transfer_interfaces.h"
#include "zelto_system/values/typed_value.h"
#include "zelto_system/values/value_compare.h"
#include "zelto_system/values/variant.h"

bool ZeltoBlackboardNameLess::operator()( const ZeltoSymbol_t &a, const ZeltoSymbol_t &b ) const
{
	const char *pszA = a.m_Symbol.String();
	const char *pszB = b.m_Symbol.String();
	return V_stricmp_fast( pszA ? pszA : "", pszB ? pszB : "" ) < 0;
}

namespace
{

// A typed value as a variant of its type.
void CopyToVariant( const CZeltoValueFullType &type, const void *pValue, CZeltoVariant &out )
{
	out.SetType( type );
	ZeltoCopyTypedValue( type, pValue, out.GetDataPointer() );
}

} // namespace

void CZeltoSystem::RegisterBlackboard( const ZeltoSymbol_t &name, IZeltoBlackboardView *pSource )
{
	if ( !pSource )
		return;
	m_BlackboardSources.Insert( name, pSource );

	const int i = m_ReadOnlyBlackboardViews.Find( name );
	if ( i >= 0 )
	{
		delete m_ReadOnlyBlackboardViews.Element( i );
		m_ReadOnlyBlackboardViews.Element( i ) = nullptr;
	}
	CReadOnlyBlackboardView *pView = new CReadOnlyBlackboardView;
	pView->BuildLayout( pSource->GetGraphDefResource() );
	m_ReadOnlyBlackboardViews.Insert( name, pView );
}

IZeltoBlackboardView *CZeltoSystem::FindBlackboard( const ZeltoSymbol_t &name )
{
	const int i = m_BlackboardSources.Find( name );
	return i >= 0 ? m_BlackboardSources.Element( i ) : nullptr;
}

void CZeltoSystem::ClearBlackboards()
{
	m_BlackboardSources.Purge();
	for ( int i = m_ReadOnlyBlackboardViews.FirstInorder(); i != m_ReadOnlyBlackboardViews.InvalidIndex(); i = m_ReadOnlyBlackboardViews.NextInorder( i ) )
		delete m_ReadOnlyBlackboardViews.Element( i );
	m_ReadOnlyBlackboardViews.Purge();
}

void CZeltoSystem::RefreshReadOnlyBlackboardViews()
{
	for ( int i = m_ReadOnlyBlackboardViews.FirstInorder(); i != m_ReadOnlyBlackboardViews.InvalidIndex(); i = m_ReadOnlyBlackboardViews.NextInorder( i ) )
	{
		CReadOnlyBlackboardView *pView = m_ReadOnlyBlackboardViews.Element( i );
		IZeltoBlackboardView *pSource = FindBlackboard( m_ReadOnlyBlackboardViews.Key( i ) );
		CBaseZeltoGraphInstance *pInstance = pSource ? pSource->GetOwningGraphInstance() : nullptr;
		const CZeltoGraphDef *pDef = pInstance ? pInstance->GetGraphDef() : nullptr;
		const ZeltoTypedValueLayout_t *pLayout = pView ? pView->GetLayout() : nullptr;
		// Nothing read, nothing compared: the copy keeps what it shows (comparing would post changes that never
		// happened, and swapping would bring back older values).
		if ( !pDef || pInstance->GetStorageSize() == 0 || !pLayout || !pView->GetScratchValues() || !pView->GetCurrentValues() )
			continue;

		Orvane3 values;
		values.InitNull();
		values.MakeEmptyTable();
		{
			COV3TransferSaveContext context;
			CZeltoInterfaceHelpers_Save_NoOp interfaces( context );
			context.PushNode( &values );
			ZeltoSaveInstanceVariables( *pDef, pInstance->GetStorage(), context, true );
			context.PopNode();
		}
		const ZeltoSymbol_t blackboardName = pView->GetBlackboardName();
		pView->LoadScratchValues( values );
		values.ReleaseValue();

		const ZeltoTypedValueStore_t &scratch = *pView->GetScratchValues();
		const ZeltoTypedValueStore_t &current = *pView->GetCurrentValues();
		for ( int j = 0; j < pLayout->Count(); ++j )
		{
			const CZeltoValueFullType &type = pLayout->m_Types[ j ];
			if ( ZeltoTypedValuesEqual( type, scratch.Value( j ), current.Value( j ) ) )
				continue;
			CZeltoVariant previous, now;
			CopyToVariant( type, current.Value( j ), previous );
			CopyToVariant( type, scratch.Value( j ), now );
			for ( uint32_t nListenerID : pView->GetListenerIds() )
			{
				CBaseZeltoGraphInstance *pListener = GetGraphInstanceByID( nListenerID );
				if ( !pListener )
					continue;
				float flTime = 0.0f;
				ZeltoSymbol_t clockScope;
				pListener->GetTime( flTime, clockScope );
				QueueObservableVariableListenerNotifyEvent( clockScope, blackboardName, pListener, pLayout->m_EditorNodeIDs[ j ], previous, now );
			}
		}
		pView->SwapStores();
	}
}
