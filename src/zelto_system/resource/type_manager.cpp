// The graph resource type manager: the domain loader of a definition, the system's per-resource record and the
// reload hand-over.
#include "zelto_system/resource/type_manager.h"

#include "foundation/documents/ov3_node.h"
#include "kovo0/strtools.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/diagnostics/zelto_log_channel.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/handles/strong_handle.h"
#include "zelto_system/resource/resource_record.h"
#include "zelto_system/resource/resource_record_owner.h"
#include "zelto_system/values/schema_glue.h"

namespace
{

constexpr COV3MemberName kDomainIdentifierMember = COV3MemberName::FromText( "m_DomainIdentifier" );

bool IsTraceEnabled()
{
	return LoggingSystem_IsChannelEnabled( ZeltoLogChannel(), LS_MESSAGE );
}

CZeltoGraphDef *LiveDefinition( const ResourceBinding_t *pBinding )
{
	return pBinding ? static_cast<CZeltoGraphDef *>( pBinding->m_pData ) : nullptr;
}

// The record slot of the live definition, or null without one (the system then finds the record by name).
ZeltoResourceRecord_t **LiveRecordSlot( const ResourceBinding_t *pBinding )
{
	CZeltoGraphDef *pLive = LiveDefinition( pBinding );
	return pLive ? &pLive->m_pResourceRecord : nullptr;
}

} // namespace

void *CZeltoTypeManager::Allocate( ResourceBinding_t *pBinding, uint64_t nPassThrough, const Orvane3 *pRoot, IResourceLoadRequest *pRequest )
{
	CResourceNameBuffer name;
	CStrongHandle::GetBindingResourceName( pBinding, name );
	if ( IsTraceEnabled() )
		LoggingSystem_Log( ZeltoLogChannel(), LS_MESSAGE, "CZeltoTypeManager::Allocate( %s )\n", name.Get() );

	IZeltoResourceRecordOwner *pSystem = ZeltoGetResourceRecordOwner();
	if ( !pSystem || !pRoot )
		return nullptr;
	const bool bReload = pRequest && pRequest->IsReload();

	const char *pszDomain = pRoot->GetMemberString( kDomainIdentifierMember, "" );
	CZeltoDomainScopeLoader *pLoader = ZeltoFindDomainLoader( pSystem->GetDomainScopeRegistry(), pszDomain );
	// Every domain derives from the base domain, whose graphs no scope owns: they load with the module's own loader,
	// like a definition of a domain that is not there yet when only the definition is wanted.
	if ( !pLoader && ( V_stricmp_fast( pszDomain, "BaseDomain" ) == 0 || pSystem->IsMinimalDefinitionLoadingEnabled() ) )
		pLoader = CZeltoDomainScopeLoader::GetRegistrationListHead();
	if ( !pLoader )
		Warning( "CZeltoTypeManager: no domain scope loader knows domain '%s' of resource '%s'\n", pszDomain, name.Get() );

	CZeltoGraphDef *pDef = pLoader ? pLoader->LoadGraphDef( pBinding, pRoot, pRequest ) : nullptr;
	if ( pDef )
	{
		pDef->m_pResourceBinding = pBinding;
		pDef->m_nLoaderScopeIndex = pLoader->GetScopeIndex();
	}

	if ( bReload )
	{
		// The live definition's instances are saved now, whether or not a replacement was built; the record finds
		// its definition again when the reload ends.
		pSystem->BeginGraphReload( name, LiveRecordSlot( pBinding ) );
	}
	else
	{
		// A failed first load still leaves the resource's record, for whatever refers to the resource by name.
		ZeltoResourceRecord_t *pRecord = pSystem->CreateResourceRecord( name );
		if ( pDef )
			pDef->m_pResourceRecord = pRecord;
	}
	return pDef;
}

void CZeltoTypeManager::Deallocate( ResourceBinding_t *pBinding, void *pObject )
{
	CZeltoGraphDef *pDef = static_cast<CZeltoGraphDef *>( pObject );
	CResourceNameBuffer name;
	CStrongHandle::GetBindingResourceName( pBinding, name );
	if ( IsTraceEnabled() )
		LoggingSystem_Log( ZeltoLogChannel(), LS_MESSAGE, "CZeltoTypeManager::Deallocate( %s, %p )\n", name.Get(), pObject );
	if ( !pDef )
		return;

	if ( pDef->m_pResourceRecord )
	{
		// Only a record the map still holds is destroyed: one the map no longer has is gone already (or another's).
		IZeltoResourceRecordOwner *pSystem = ZeltoGetResourceRecordOwner();
		if ( pSystem && pSystem->FindResourceRecord( name.m_nNameHash ) == pDef->m_pResourceRecord )
			pSystem->DestroyResourceRecord( pDef->m_pResourceRecord );
		pDef->m_pResourceRecord = nullptr;
	}
	// The definition's own destructor (it has no virtual one), then its memory, as its class callback frees it.
	ZeltoSchemaDeleteObject( pDef );
}

void CZeltoTypeManager::DeallocateResource( void *pObject, IResourceDeallocationRequest *pRequest )
{
	ResourceBinding_t *pBinding = pRequest ? pRequest->GetBinding() : nullptr;
	const bool bFailedReload = pRequest && pRequest->IsFailedReload();
	CResourceNameBuffer name;
	CStrongHandle::GetBindingResourceName( pBinding, name );
	if ( IsTraceEnabled() )
	{
		LoggingSystem_Log( ZeltoLogChannel(), LS_MESSAGE, "CZeltoTypeManager::DeallocateResource( %s, %s, dealloc=%p live=%p )\n", name.Get(),
			bFailedReload ? "FailedReload" : "Regular", pObject, pBinding ? pBinding->m_pData : nullptr );
	}

	if ( bFailedReload && !( pBinding && ( pBinding->m_nFlags & RESOURCE_BINDING_FLAG_COMPILE_ERROR ) ) )
	{
		// The live definition stays; its reload stays begun until the reloaded status arrives.
		if ( IZeltoResourceRecordOwner *pSystem = ZeltoGetResourceRecordOwner() )
			pSystem->BeginGraphReload( name, LiveRecordSlot( pBinding ) );
		// An object offered that is not the live one is nobody's once it is kept from here.
		if ( pObject && pObject != LiveDefinition( pBinding ) )
			Deallocate( pBinding, pObject );
		return;
	}
	// A failed reload in the compile-error state frees the live definition. A reload its allocation began would never
	// end (no status change follows): it ends on the live definition now, whose record then goes with it as in any
	// unload, instead of staying behind in the reloading state for the next load of the name to inherit. Instances of
	// the resource are shut down as for a reload (when the reload never reached an allocation, it begins here) and
	// find their resource without a definition at its end, so they stay down: rebuilt on this definition, they would
	// hold cursors and values of a definition freed right after.
	CZeltoGraphDef *pLive = LiveDefinition( pBinding );
	IZeltoResourceRecordOwner *pSystem = ZeltoGetResourceRecordOwner();
	if ( bFailedReload && pSystem && pLive && pObject == pLive )
	{
		const ZeltoResourceRecord_t *pRecord = pSystem->FindResourceRecord( name.m_nNameHash );
		const bool bReloading = pRecord && pRecord->m_nState == ZELTO_RESOURCE_RECORD_RELOADING && !pLive->m_pResourceRecord;
		if ( bReloading || ( pRecord && pRecord == pLive->m_pResourceRecord && pRecord->m_Instances.Count() > 0 ) )
		{
			if ( !bReloading )
				pSystem->BeginGraphReload( name, &pLive->m_pResourceRecord );
			pBinding->m_pData = nullptr;
			pSystem->EndGraphReload( name, &pLive->m_pResourceRecord, nullptr );
		}
	}
	Deallocate( pBinding, pObject );
}

void CZeltoTypeManager::OnResourceStatusChanged( ResourceBinding_t *pBinding, int32_t nStatus )
{
	CZeltoGraphDef *pLive = LiveDefinition( pBinding );
	if ( !pLive || nStatus != RESOURCE_STATUS_RELOADED )
		return;
	IZeltoResourceRecordOwner *pSystem = ZeltoGetResourceRecordOwner();
	if ( !pSystem )
		return;
	CResourceNameBuffer name;
	CStrongHandle::GetBindingResourceName( pBinding, name );
	pSystem->EndGraphReload( name, &pLive->m_pResourceRecord, nullptr );
}
