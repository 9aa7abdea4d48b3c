// The read-only blackboard view: its layout from a definition, its two stores, and its rebuild after a reload.
#include "zelto_system/runtime/read_only_blackboard_view.h"

#include "foundation/documents/ov3_node.h"
#include "foundation/documents/ov3_transfer.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/interfaces/zelto_system_interface.h"
#include "zelto_system/values/transfer_interfaces.h"
#include "zelto_system/values/value_document.h"

namespace
{

// Reads the current node into every value of the store by name, with the system's no-op interfaces.
void LoadNamedValues( const Orvane3 &table, ZeltoTypedValueStore_t &store )
{
	COV3TransferLoadContext context;
	CZeltoInterfaceHelpers_Load_NoOp interfaces( context );
	context.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_RESOURCE_LOAD ), interfaces.ResourceLoadInterface() );
	// Loaders only read the nodes they enter.
	context.PushNode( const_cast<Orvane3 *>( &table ) );
	ZeltoLoadNamedValuesFromOV3( store.AsNamedValues(), context );
	context.PopNode();
}

} // namespace

CReadOnlyBlackboardView::~CReadOnlyBlackboardView()
{
	ReleaseStorage();
}

bool CReadOnlyBlackboardView::FindVariable( uint32_t nEditorNodeID, const char *pszName, CZeltoValueFullType *pType, void **ppValue )
{
	if ( !m_pLayout || !m_pCurrentValues )
		return false;
	const int j = m_pLayout->Find( int32_t( nEditorNodeID ), pszName );
	if ( j < 0 )
		return false;
	if ( pType )
		*pType = m_pLayout->m_Types[ j ];
	if ( ppValue )
		*ppValue = m_pCurrentValues->Value( j );
	return true;
}

void CReadOnlyBlackboardView::AddListener( uint32_t nListenerID )
{
	if ( m_ListenerIds.Find( nListenerID ) < 0 )
		m_ListenerIds.AddToTail( nListenerID );
}

void CReadOnlyBlackboardView::RemoveListener( uint32_t nListenerID )
{
	const int i = m_ListenerIds.Find( nListenerID );
	if ( i >= 0 )
		m_ListenerIds.Remove( i );
}

void CReadOnlyBlackboardView::BuildLayout( const CStrongHandle &resource )
{
	// The handle may be the view's own: taken before anything is released.
	const CStrongHandle hResource( resource );
	ReleaseStorage();
	m_hGraphDefResource = hResource;
	if ( IZeltoSystem *pSystem = ZeltoGetInstalledSystem() )
		pSystem->SetResourceUserValue( m_hGraphDefResource, AsResourceUserValue() );

	m_pLayout = new ZeltoTypedValueLayout_t;
	const CZeltoGraphDef *pDef = static_cast<const CZeltoGraphDef *>( m_hGraphDefResource.GetResourceData() );
	if ( pDef )
	{
		for ( const CZelto_Variable &var : pDef->m_Vars )
		{
			if ( var.m_bIsPublicBlackboardVariable )
				m_pLayout->Add( var.m_Type, var.m_Name.String(), var.m_nEditorNodeID );
		}
	}
	m_pScratchValues = new ZeltoTypedValueStore_t;
	m_pCurrentValues = new ZeltoTypedValueStore_t;
	ZeltoRelayoutTypedStorage( *m_pScratchValues, *m_pLayout );
	ZeltoRelayoutTypedStorage( *m_pCurrentValues, *m_pLayout );
	if ( !pDef )
		return;

	// Both stores start from the definition's defaults.
	COV3TransferLoadContext context;
	CZeltoInterfaceHelpers_Load_NoOp interfaces( context );
	context.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_RESOURCE_LOAD ), interfaces.ResourceLoadInterface() );
	for ( const CZelto_Variable &var : pDef->m_Vars )
	{
		const int j = var.m_bIsPublicBlackboardVariable ? m_pLayout->Find( var.m_nEditorNodeID, var.m_Name.String() ) : -1;
		if ( j < 0 )
			continue;
		for ( ZeltoTypedValueStore_t *pStore : { m_pScratchValues, m_pCurrentValues } )
		{
			context.PushNode( const_cast<Orvane3 *>( &var.m_DefaultValue ) );
			ZeltoLoadTypedValueFromOV3( m_pLayout->m_Types[ j ], pStore->Value( j ), context );
			context.PopNode();
		}
	}
}

void CReadOnlyBlackboardView::ReleaseStorage()
{
	for ( ZeltoTypedValueStore_t *pStore : { m_pScratchValues, m_pCurrentValues } )
	{
		if ( pStore )
			ZeltoDestroyTypedStorage( *pStore );
		delete pStore;
	}
	delete m_pLayout;
	m_pScratchValues = m_pCurrentValues = nullptr;
	m_pLayout = nullptr;
	// Another view may have taken the slot over since (the same resource registered under a second name).
	IZeltoSystem *pSystem = ZeltoGetInstalledSystem();
	if ( pSystem && !m_hGraphDefResource.IsNull() && pSystem->GetResourceUserValue( m_hGraphDefResource ) == AsResourceUserValue() )
		pSystem->SetResourceUserValue( m_hGraphDefResource, 0 );
	m_hGraphDefResource.Release();
}

void CReadOnlyBlackboardView::RefreshFromSource()
{
	// The current values by name, in their document form.
	Orvane3 saved;
	saved.InitNull();
	saved.MakeEmptyTable();
	if ( m_pLayout && m_pCurrentValues )
	{
		COV3TransferSaveContext context;
		CZeltoInterfaceHelpers_Save_NoOp interfaces( context );
		context.PushNode( &saved );
		for ( int j = 0; j < m_pLayout->Count(); ++j )
		{
			const char *pszName = m_pLayout->m_Names[ j ].Get();
			Orvane3 *pMember = context.AddMember( COV3MemberName::FromText( pszName ? pszName : "" ) );
			// A name written before (reported by AddMember) takes the later value.
			pMember->ReleaseValue();
			context.PushNode( pMember );
			ZeltoSaveTypedValueToOV3( m_pLayout->m_Types[ j ], m_pCurrentValues->Value( j ), context );
			context.PopNode();
		}
		context.PopNode();
	}

	const CStrongHandle hResource( m_hGraphDefResource );
	BuildLayout( hResource );
	LoadNamedValues( saved, *m_pCurrentValues );
	LoadNamedValues( saved, *m_pScratchValues );
	saved.ReleaseValue();
}

void CReadOnlyBlackboardView::LoadScratchValues( const Orvane3 &values )
{
	if ( m_pScratchValues )
		LoadNamedValues( values, *m_pScratchValues );
}

void CReadOnlyBlackboardView::SwapStores()
{
	ZeltoTypedValueStore_t *pScratch = m_pScratchValues;
	m_pScratchValues = m_pCurrentValues;
	m_pCurrentValues = pScratch;
}

CReadOnlyBlackboardView *CReadOnlyBlackboardView::FromResourceUserValue( uint64_t nUserValue )
{
	// The slot may hold a host's object instead.
	IZeltoResourceUserObject *pObject = reinterpret_cast<IZeltoResourceUserObject *>( uintptr_t( nUserValue ) );
	return pObject ? dynamic_cast<CReadOnlyBlackboardView *>( pObject ) : nullptr;
}
