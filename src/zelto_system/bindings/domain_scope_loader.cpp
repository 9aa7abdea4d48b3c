// The domain scope loader: its registration with the system, its maps and the forwarding of type questions to the
// services of its table.
#include "zelto_system/bindings/domain_scope_loader.h"

#include <cstring>

#include "engine/resource_service_interface.h"
#include "engine/schema_interface.h"
#include "kovo0/bufferstring.h"
#include "kovo0/dbg.h"
#include "zelto_system/bindings/cell_class_registration.h"
#include "zelto_system/bindings/domain_descriptor.h"
#include "zelto_system/interfaces/zelto_system_interface.h"
#include "zelto_system/values/schema_registration.h"
#include "zelto_system/values/type_service_routing.h"

namespace
{

// Answers questions about domains, bindings, enums and value types for one scope. Constructing a
// loader installs a router that sends the value layer's type questions to the head of the loader
// list; the post-connect callback later enters the oldest loader in the system registry and builds
// its maps. Type questions then go through a table indexed by type id and binding names through
// two hash tables, while domain lookups read the descriptor list directly. The maps are filled
// once, so services and binding nodes must be linked before that to be found.
const CZeltoDomainScopeLoader *FirstLoader() { return CZeltoDomainScopeLoader::GetRegistrationListHead(); }

// Null until ZeltoInstallGraphDefLoader is called; LoadGraphDef fails while it is.
ZeltoGraphDefLoadFn_t s_pfnLoadGraphDef = nullptr;

// Each entry reads the list head at call time, so one constant table keeps working as the list
// changes. With no loader linked, the three checks answer false and the dynamic type is the given
// type.
constexpr ZeltoTypeQuestionRouter_t kFirstLoaderRouter = {
	[]( const CZeltoValueFullType &from, const CZeltoValueFullType &to ) {
		const CZeltoDomainScopeLoader *pLoader = FirstLoader();
		return pLoader && pLoader->IsTypeAssignable( from, to );
	},
	[]( const CZeltoValueFullType &type, const void *pValue, const CZeltoValueFullType &desired ) {
		const CZeltoDomainScopeLoader *pLoader = FirstLoader();
		return pLoader && pLoader->IsValueOfType( type, pValue, desired );
	},
	[]( const CZeltoValueFullType &type, const void *pValue ) {
		const CZeltoDomainScopeLoader *pLoader = FirstLoader();
		return pLoader && pLoader->IsValueValid( type, pValue );
	},
	[]( const CZeltoValueFullType &type, const void *pValue ) {
		const CZeltoDomainScopeLoader *pLoader = FirstLoader();
		return pLoader ? pLoader->GetDynamicType( type, pValue ) : type;
	},
};

} // namespace

CZeltoDomainScopeLoader::CZeltoDomainScopeLoader( int32_t nScopeIndex ) : CPostConnectCallback( 0 ), m_nScopeIndex( nScopeIndex )
{
	// Every loader passes the same constant table, so it does not matter which is built first. The
	// constructor does not link the loader list itself; LinkRegistration has to follow before the
	// router can find this loader.
	ZeltoInstallTypeQuestionRouter( &kFirstLoaderRouter );
}

const char *ZeltoGetDomainScopeModuleName( int32_t nScopeIndex )
{
	switch ( nScopeIndex )
	{
	case ZELTO_DOMAIN_SCOPE_MODULE:
		return "zelto_system.dll";
	case ZELTO_DOMAIN_SCOPE_SERVER:
		return "libserver.so";
	case ZELTO_DOMAIN_SCOPE_CLIENT:
		return "libclient.so";
	case ZELTO_DOMAIN_SCOPE_RESOURCE_COMPILER:
		return "libresourcecompiler.so";
	case ZELTO_DOMAIN_SCOPE_TEST:
		return "[test]";
	// ZELTO_DOMAIN_SCOPE_NONE (5) ends here, like any other index outside 0 to 4.
	default:
		return "[unknown]";
	}
}

int32_t CZeltoDomainScopeLoader::OnPostConnect()
{
	if ( !g_pZeltoSystem )
		return 1;
	// Only the module's first loader stands for the module's scope.
	if ( GetNextRegistration() )
		return 0;
	CZeltoDomainScopeLoader **ppRegistry = g_pZeltoSystem->GetDomainScopeRegistry();
	const int32_t nScope = GetScopeIndex();
	if ( !ppRegistry || !ZeltoIsRegistryScope( nScope ) )
	{
		// The registry has no slot for it; its maps still serve the module.
		AssertMsg( ZeltoIsRegistryScope( nScope ), "domain scope loader with a scope index outside 0..4" );
		// A null registry with a valid scope also comes here; the assertion holds in that case.
		EnsureMapsBuilt();
		return 0;
	}
	if ( ppRegistry[ nScope ] == this )
		return 0;
	// The slot is filled before the maps, so a service whose OnRegistered runs during the build
	// can already find this loader in the registry.
	ppRegistry[ nScope ] = this;
	EnsureMapsBuilt();
	return 0;
}

void CZeltoDomainScopeLoader::EnsureMapsBuilt()
{
	if ( !m_bMapsBuilt )
		BuildMaps();
}

int32_t CZeltoDomainScopeLoader::GetScopeIndex() const { return m_nScopeIndex; }

ISchemaTypeScope *CZeltoDomainScopeLoader::GetSchemaTypeScope() const { return ZeltoGetSchemaTypeScope(); }

const char *CZeltoDomainScopeLoader::GetModuleName() const { return ZeltoGetDomainScopeModuleName( GetScopeIndex() ); }

bool CZeltoDomainScopeLoader::DomainExists( const char *pszDomainName ) const
{
	// Reads the descriptor list and not the maps, so the answer does not depend on BuildMaps
	// having run.
	return ZeltoFindDomainDescriptor( pszDomainName, m_nScopeIndex ) != nullptr;
}

CZeltoGraphDef *CZeltoDomainScopeLoader::LoadGraphDef( ResourceBinding_t *pResource, const Orvane3 *pRoot, IResourceLoadRequest *pLoadRequest )
{
	if ( s_pfnLoadGraphDef )
		return s_pfnLoadGraphDef( *this, pResource, pRoot, pLoadRequest );
	// The module installs the definition loader before anything loads; nothing else can build a definition.
	AssertMsg( false, "no definition loader installed" );
	// A request still gets its failure notice on this path, as it would from a failed load.
	if ( pLoadRequest )
		pLoadRequest->OnLoadFailed();
	return nullptr;
}

void ZeltoInstallGraphDefLoader( ZeltoGraphDefLoadFn_t pfnLoad ) { s_pfnLoadGraphDef = pfnLoad; }

CBaseZeltoGraphInstance *CZeltoDomainScopeLoader::CreateDomainInstance( const char *pszDomainName )
{
	const ZeltoDomainDescriptor_t *pDescriptor = ZeltoFindDomainDescriptor( pszDomainName, m_nScopeIndex );
	// Only the first match counts: if it has no factory the result is null, even when an older
	// descriptor of the same name and scope has one.
	return pDescriptor && pDescriptor->m_pfnFactory ? pDescriptor->m_pfnFactory() : nullptr;
}

const ZeltoFunctionBinding_t *CZeltoDomainScopeLoader::FindFunctionBinding( const char *pszName ) const
{
	if ( !pszName || !*pszName )
		return nullptr;
	// A negative index means the name is absent, which is also the result for every name before
	// the maps are built.
	int i = m_BindingNames.Find( pszName );
	return i >= 0 ? m_BindingNames.Element( i ) : nullptr;
}

const char *CZeltoDomainScopeLoader::GetCurrentNameForLegacyName( const char *pszName ) const
{
	if ( !pszName || !*pszName )
		return nullptr;
	int i = m_LegacyNames.Find( pszName );
	// The returned text belongs to the map's own string, so the caller must not free it or keep it
	// longer than the loader.
	return i >= 0 ? m_LegacyNames.Element( i ).Get() : nullptr;
}

namespace
{

// The enum of the scope that a schema-enum type names, or null.
const SchemaEnumInfo_t *FindNamedEnum( ISchemaTypeScope *pScope, const CZeltoValueFullType &type )
{
	// A null scope, as when the schema service is not bound, is treated like an unknown enum.
	return pScope ? pScope->FindEnumInfo( type.GetName().String() ) : nullptr;
}

} // namespace

bool CZeltoDomainScopeLoader::ValidateEnumValue( const CZeltoValueFullType &type, const char *pszValueName, CBufferString &error ) const
{
	const SchemaEnumInfo_t *pEnum = FindNamedEnum( GetSchemaTypeScope(), type );
	if ( !pEnum )
	{
		error.Format( "Could not find enumeration '%s'", type.GetName().String() );
		return false;
	}
	// This test comes after the enum lookup, so an empty value name still fails when the enum
	// itself is unknown.
	if ( !pszValueName || !*pszValueName )
		return true;
	// With a null enumerator array the loop body does not run, and the name is reported as
	// missing.
	for ( uint16_t i = 0; pEnum->m_pEnumerators && i < pEnum->m_nEnumeratorCount; ++i )
	{
		const char *pszEnumerator = pEnum->m_pEnumerators[ i ].m_pszName;
		if ( pszEnumerator && strcmp( pszEnumerator, pszValueName ) == 0 )
			return true;
	}
	error.Format( "Enumeration '%s' does not have a value '%s'", type.GetName().String(), pszValueName );
	return false;
}

void CZeltoDomainScopeLoader::ListChoiceProviders( CUtlVector<const ZeltoChoiceProviderRegistration_t *> &providers ) const
{
	for ( const ZeltoChoiceProviderRegistration_t *p = ZeltoGetChoiceProviderListHead(); p; p = p->m_pNext )
		providers.AddToTail( p );
}

void CZeltoDomainScopeLoader::ListEnumValueNames( const CZeltoValueFullType &type, CUtlLeanVector<CUtlString> &names ) const
{
	const SchemaEnumInfo_t *pEnum = FindNamedEnum( GetSchemaTypeScope(), type );
	if ( !pEnum || !pEnum->m_pEnumerators )
		return;
	// The list is not cleared first; names the caller already had in it stay in front.
	for ( uint16_t i = 0; i < pEnum->m_nEnumeratorCount; ++i )
		names.AddToTail( CUtlString( pEnum->m_pEnumerators[ i ].m_pszName ) );
}

void CZeltoDomainScopeLoader::BuildMaps()
{
	if ( m_bMapsBuilt )
		return;
	// Set before the two steps, so a service that calls back into BuildMaps from OnRegistered
	// returns at once and does not start a second build. AreMapsBuilt is therefore already true
	// while the tables are being filled.
	m_bMapsBuilt = true;
	BuildTypeServiceTable();
	BuildNameMaps();
}

void CZeltoDomainScopeLoader::BuildTypeServiceTable()
{
	// The walk runs newest first and overwrites, so the service linked earliest ends up in the table.
	for ( IZeltoTypeQueriesForScope *pService = IZeltoTypeQueriesForScope::GetRegistrationListHead(); pService;
		  pService = pService->GetNextRegistration() )
	{
		int32_t nType = pService->GetValueType();
		AssertMsg( ZeltoTypeServiceTableHasEntry( nType ), "type service for a value type outside 0..30" );
		// The check is repeated outside the assertion because nType indexes a fixed array; an id
		// of 31, for example, is skipped.
		if ( !ZeltoTypeServiceTableHasEntry( nType ) )
			continue;
		// If A and then B were linked for type 7, the walk stores B first and A then replaces it.
		m_pTypeServices[ nType ] = pService;
		// Each service accepted above gets this call, including one that a later pass replaces in
		// the table.
		pService->OnRegistered();
	}
}

namespace
{

// Calls fn with the text of every "MZeltoLegacyName" pair, in metadata order.
template <typename Fn> void ForEachLegacyName( uint16_t nMetadataCount, const ZeltoBindingMetadata_t *pMetadata, Fn &&fn )
{
	// A null array counts as no metadata, whatever the count says.
	if ( !pMetadata )
		return;
	for ( uint16_t i = 0; i < nMetadataCount; ++i )
	{
		const ZeltoBindingMetadata_t &pair = pMetadata[ i ];
		// Other keys are passed over without ending the loop, so one record can carry several
		// legacy names.
		if ( !pair.m_pszKey || strcmp( pair.m_pszKey, ZELTO_META_LEGACY_NAME ) != 0 )
			continue;
		const char *pszLegacyName = ZeltoBindingMetadataText( pair );
		if ( pszLegacyName && *pszLegacyName )
			fn( pszLegacyName );
	}
}

} // namespace

void CZeltoDomainScopeLoader::AddBindingNames( const ZeltoFunctionBinding_t &binding )
{
	// An empty name would make every empty lookup find this record.
	if ( binding.m_pszBindingName && *binding.m_pszBindingName )
		m_BindingNames.Insert( binding.m_pszBindingName, &binding );
	// Legacy names share the map with current names: a binding "New" with the legacy name "Old"
	// gets two keys that lead to one record. They are entered even when the binding's own name is
	// empty.
	ForEachLegacyName( binding.m_nMetadataCount, binding.m_pMetadata,
		[ this, &binding ]( const char *pszLegacyName ) { m_BindingNames.Insert( pszLegacyName, &binding ); } );
}

void CZeltoDomainScopeLoader::BuildNameMaps()
{
	for ( const ZeltoFunctionBindingRegistration_t *pNode = ZeltoGetFunctionBindingRegistrations(); pNode; pNode = pNode->m_pNext )
	{
		if ( pNode->m_pBindings )
		{
			for ( int32_t i = 0; i < pNode->m_nBindingCount; ++i )
				AddBindingNames( pNode->m_pBindings[ i ] );
		}
		if ( pNode->m_pSignatures )
		{
			for ( int32_t i = 0; i < pNode->m_nSignatureCount; ++i )
			{
				const ZeltoFunctionBindingSignature_t &signature = pNode->m_pSignatures[ i ];
				ForEachLegacyName( signature.m_nMetadataCount, signature.m_pMetadata, [ this, &signature ]( const char *pszLegacyName ) {
					// Looking first keeps the entry already there; as the walk runs newest first,
					// the latest registration decides what an old name means.
					if ( m_LegacyNames.Find( pszLegacyName ) < 0 )
						m_LegacyNames.Insert( pszLegacyName, CUtlString( signature.m_pszBindingName ) );
				} );
			}
		}
	}
	// The signature records of the cell classes (their outflows and events) by their old names.
	for ( const ZeltoCellClassRegistration_t *pNode = ZeltoGetCellClassRegistrations(); pNode; pNode = pNode->m_pNext )
	{
		// This walk fills the same map after the function-binding nodes, so a legacy name found
		// there keeps its meaning when a cell class carries it too.
		for ( int32_t i = 0; pNode->m_pSignatures && i < pNode->m_nSignatureCount; ++i )
		{
			const ZeltoFunctionBindingSignature_t &signature = pNode->m_pSignatures[ i ];
			ForEachLegacyName( signature.m_nMetadataCount, signature.m_pMetadata, [ this, &signature ]( const char *pszLegacyName ) {
				// A signature without a current name is still entered, with an empty text.
				if ( m_LegacyNames.Find( pszLegacyName ) < 0 )
					m_LegacyNames.Insert( pszLegacyName, CUtlString( signature.m_pszBindingName ? signature.m_pszBindingName : "" ) );
			} );
		}
	}
}

bool CZeltoDomainScopeLoader::IsTypeAssignable( const CZeltoValueFullType &from, const CZeltoValueFullType &to ) const
{
	// The source type alone picks the service; the target type is passed on without its id being
	// checked here.
	IZeltoTypeQueriesForScope *pService = GetTypeService( from.GetType() );
	return pService && pService->IsTypeAssignable( from, to );
}

bool CZeltoDomainScopeLoader::IsValueOfType( const CZeltoValueFullType &type, const void *pValue, const CZeltoValueFullType &desired ) const
{
	IZeltoTypeQueriesForScope *pService = GetTypeService( type.GetType() );
	return pService && pService->IsValueOfType( type, pValue, desired );
}

bool CZeltoDomainScopeLoader::IsValueValid( const CZeltoValueFullType &type, const void *pValue ) const
{
	IZeltoTypeQueriesForScope *pService = GetTypeService( type.GetType() );
	return pService && pService->IsValueValid( type, pValue );
}

CZeltoValueFullType CZeltoDomainScopeLoader::GetParentType( const CZeltoValueFullType &type ) const
{
	IZeltoTypeQueriesForScope *pService = GetTypeService( type.GetType() );
	// A default-constructed type is the unset type and tells the caller that no parent is known.
	return pService ? pService->GetParentType( type ) : CZeltoValueFullType();
}

CZeltoValueFullType CZeltoDomainScopeLoader::GetDynamicType( const CZeltoValueFullType &type, const void *pValue ) const
{
	IZeltoTypeQueriesForScope *pService = GetTypeService( type.GetType() );
	// Without a service the declared type is the best answer, so it is returned unchanged.
	return pService ? pService->GetDynamicType( type, pValue ) : type;
}

void CZeltoDomainScopeLoader::EnumerateTypes( int32_t nValueType, CUtlLeanVector<CZeltoValueFullType> &types,
	CUtlVector<uint32_t> *pFingerprints ) const
{
	// Without a service both output lists are left as they were.
	if ( IZeltoTypeQueriesForScope *pService = GetTypeService( nValueType ) )
		pService->EnumerateTypes( types, pFingerprints );
}

CZeltoDomainScopeLoader *ZeltoFindDomainLoader( CZeltoDomainScopeLoader *const *ppRegistry, const char *pszDomainName )
{
	if ( !ppRegistry || !pszDomainName )
		return nullptr;
	// Scopes are tried in ascending order, so a name offered by both server (1) and client (2)
	// resolves to the server's loader.
	for ( int32_t nScope = 0; nScope < ZELTO_DOMAIN_SCOPE_COUNT; ++nScope )
	{
		CZeltoDomainScopeLoader *pLoader = ppRegistry[ nScope ];
		if ( pLoader && pLoader->DomainExists( pszDomainName ) )
			return pLoader;
	}
	return nullptr;
}

int32_t ZeltoGetModuleScopeIndex()
{
	// Takes the head, which is the newest loader, while OnPostConnect registers the oldest; with a
	// single loader they are the same object.
	const CZeltoDomainScopeLoader *pLoader = CZeltoDomainScopeLoader::GetRegistrationListHead();
	return pLoader ? pLoader->GetScopeIndex() : ZELTO_DOMAIN_SCOPE_NONE;
}

namespace
{
// Null before creation and again once the loader is destroyed, so the getter does not hand out a
// dead object during module exit.
CZeltoDomainScopeLoader *s_pModuleLoader = nullptr;

// The module's own loader; it forgets itself when the module exits.
class CZeltoModuleDomainScopeLoader final : public CZeltoDomainScopeLoader
{
public:
	CZeltoModuleDomainScopeLoader() : CZeltoDomainScopeLoader( ZELTO_DOMAIN_SCOPE_MODULE ) {}
	~CZeltoModuleDomainScopeLoader() override
	{
		// Clears the pointer only if it refers to this object, leaving any other value alone.
		if ( s_pModuleLoader == this )
			s_pModuleLoader = nullptr;
	}
};
} // namespace

CZeltoDomainScopeLoader *ZeltoGetModuleDomainScopeLoader() { return s_pModuleLoader; }

CZeltoDomainScopeLoader *ZeltoCreateModuleDomainScopeLoader()
{
	// Built on the first call, from the system unit's initialiser, and destroyed at module exit.
	static CZeltoModuleDomainScopeLoader s_Loader;
	// The static is constructed once by the language; this test makes the linking happen once as
	// well.
	if ( !s_pModuleLoader )
	{
		s_pModuleLoader = &s_Loader;
		// Linked only after construction has finished, so type questions routed to the list head
		// reach a complete object.
		s_Loader.LinkRegistration();
	}
	return s_pModuleLoader;
}
