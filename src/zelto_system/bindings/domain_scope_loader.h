// CZeltoDomainScopeLoader: the service point of one domain scope (this module's own scope 0, server 1, client 2,
// resource compiler 3, test 4) for what is looked up by name or by value type for that scope: its domains, the
// loading of definitions made for them, the function bindings definitions call, the type-query services, and for
// editors the schema enums and choice providers of the module.
//
// Loaders are linked on the module's loader list (newest first); the head of the list is the loader that the type
// questions of the value layer are routed to. A definition looks up its bindings in the loader that loads it (the
// loader of its domain), and in the head of the list when it was loaded by no loader. Each loader is also a
// post-connect callback: once the system exists it enters itself in the system's domain-scope registry and builds its
// maps. A loader answers nothing specific before it has built its maps.
//
// Rules to keep:
//  - the type-service table has one entry per value type 0 to 30; every lookup by a type id checks the range first,
//    ids outside it (and empty entries) get the default answers;
//  - where two services answer for one value type, the one linked earlier (further down the type-service list)
//    stays in the table;
//  - both name maps compare names exactly (letter case counts) and keep the first entry of a name: the registration
//    list runs newest first, so a binding registered later wins over an earlier one of the same name;
//  - the maps are built once, on the connecting thread, and only read afterwards: no lock.
#pragma once

#include <array>
#include <cstdint>

#include "engine/resource_binding.h"
#include "foundation/interface_registry.h"
#include "foundation/registration_hook.h"
#include "foundation/utlhashtable.h"
#include "kovo0/utlstring.h"
#include "zelto_system/bindings/choice_provider.h"
#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/values/type_queries.h"

class CBaseZeltoGraphInstance;
class CBufferString;
class CZeltoGraphDef;
class IResourceLoadRequest;
class ISchemaTypeScope;
class Orvane3;

// Scope indices; ZELTO_DOMAIN_SCOPE_NONE stands for none in a definition.
enum ZeltoDomainScopeIndex_t : int32_t
{
	ZELTO_DOMAIN_SCOPE_MODULE = 0,
	ZELTO_DOMAIN_SCOPE_SERVER = 1,
	ZELTO_DOMAIN_SCOPE_CLIENT = 2,
	ZELTO_DOMAIN_SCOPE_RESOURCE_COMPILER = 3,
	ZELTO_DOMAIN_SCOPE_TEST = 4,
	ZELTO_DOMAIN_SCOPE_NONE = 5,
};

// Slots of the system's domain-scope registry: one loader pointer per scope 0 to 4, null when empty.
constexpr int32_t ZELTO_DOMAIN_SCOPE_COUNT = 5;
constexpr bool ZeltoIsRegistryScope( int32_t nScopeIndex ) { return nScopeIndex >= 0 && nScopeIndex < ZELTO_DOMAIN_SCOPE_COUNT; }

// The module name a loader of that scope reports ("[unknown]" for an index outside 0..4).
const char *ZeltoGetDomainScopeModuleName( int32_t nScopeIndex );

class CZeltoDomainScopeLoader : public CPostConnectCallback, public CZeltoModuleRegistrationHook<CZeltoDomainScopeLoader>
{
public:
	// Links itself into the post-connect list (priority 0); the loader list takes it through LinkRegistration. The
	// values' type questions are routed to the head of the loader list from the first loader built on.
	explicit CZeltoDomainScopeLoader( int32_t nScopeIndex );

	// 1 (call again) while the system object does not exist. Otherwise 0, and only the first loader the module
	// linked (the one whose link in the loader list is null) enters itself in the system's registry at its scope
	// index and builds its maps; a loader already in its slot does nothing more.
	int32_t OnPostConnect() override;
	// Builds the maps unless they are built already.
	virtual void EnsureMapsBuilt();
	virtual int32_t GetScopeIndex() const;
	// The schema type scope of this module, null while the schema service is not bound.
	virtual ISchemaTypeScope *GetSchemaTypeScope() const;
	virtual const char *GetModuleName() const;
	// A descriptor of this loader's scope carries the name (ignoring case).
	virtual bool DomainExists( const char *pszDomainName ) const;
	// Builds a new definition (the caller's) from the document rooted at pRoot, loaded and laid out, for the
	// resource pResource (may be null); resource names in the document resolve through pLoadRequest when one is given,
	// and its invokes resolve against this loader's bindings. Null when the load failed: every error has then been
	// logged in one "Failed to load %s: %s" line on the "Zelto" channel and the request (when given) has had its one
	// failure notice. Done by the definition loader installed at start-up (ZeltoInstallGraphDefLoader).
	virtual CZeltoGraphDef *LoadGraphDef( ResourceBinding_t *pResource, const Orvane3 *pRoot, IResourceLoadRequest *pLoadRequest );
	// What the factory of the first descriptor of this scope with that name (ignoring case) makes; null without such
	// a descriptor or without factory. The instance is not initialised.
	virtual CBaseZeltoGraphInstance *CreateDomainInstance( const char *pszDomainName );
	// The record a binding name or one of its legacy names denotes, compared exactly; null for a name no record
	// carries, for the empty name, and before the maps are built.
	virtual const ZeltoFunctionBinding_t *FindFunctionBinding( const char *pszName ) const;
	// The current name of a legacy name of a signature record; null when the name is not a known legacy name.
	// (Legacy names of bindings go to the binding map only.)
	virtual const char *GetCurrentNameForLegacyName( const char *pszName ) const;
	// Whether the schema enum named by the type's name (in this module's schema scope) has an enumerator of exactly
	// that name; a null or empty name is valid for any enum there. A failure leaves "Could not find enumeration '%s'"
	// or "Enumeration '%s' does not have a value '%s'" in error (which is left alone on success).
	virtual bool ValidateEnumValue( const CZeltoValueFullType &type, const char *pszValueName, CBufferString &error ) const;

	// Type questions, forwarded to the service entered for the type id of the first full type. Without a service
	// (or for an id outside 0..30): false, false, false, the unset type, a copy of the given type, nothing.
	virtual bool IsTypeAssignable( const CZeltoValueFullType &from, const CZeltoValueFullType &to ) const;
	virtual bool IsValueOfType( const CZeltoValueFullType &type, const void *pValue, const CZeltoValueFullType &desired ) const;
	virtual bool IsValueValid( const CZeltoValueFullType &type, const void *pValue ) const;
	virtual CZeltoValueFullType GetParentType( const CZeltoValueFullType &type ) const;
	virtual CZeltoValueFullType GetDynamicType( const CZeltoValueFullType &type, const void *pValue ) const;
	virtual void EnumerateTypes( int32_t nValueType, CUtlLeanVector<CZeltoValueFullType> &types, CUtlVector<uint32_t> *pFingerprints ) const;
	// Appends every node of the module's choice-provider list, from the head.
	virtual void ListChoiceProviders( CUtlVector<const ZeltoChoiceProviderRegistration_t *> &providers ) const;
	// Appends a copy of each enumerator name of the schema enum named by the type's name, in enumerator order;
	// nothing when this module's schema scope has no such enum.
	virtual void ListEnumValueNames( const CZeltoValueFullType &type, CUtlLeanVector<CUtlString> &names ) const;

	virtual ~CZeltoDomainScopeLoader() = default;

	// Fills the maps once; a second call does nothing. The type-service table takes every service of the
	// type-service list, from the head, and tells each it was taken; the binding map takes every binding name and
	// legacy name of every registration node, from the head; the legacy-name map the legacy names of the nodes'
	// signature records.
	void BuildMaps();
	bool AreMapsBuilt() const { return m_bMapsBuilt; }

	// The service entered for a value type, or null (also for an id outside 0..30).
	IZeltoTypeQueriesForScope *GetTypeService( int32_t nValueType ) const
	{
		return ZeltoTypeServiceTableHasEntry( nValueType ) ? m_pTypeServices[ nValueType ] : nullptr;
	}
	int GetBindingNameCount() const { return m_BindingNames.Count(); }

	CZeltoDomainScopeLoader( const CZeltoDomainScopeLoader & ) = delete;
	CZeltoDomainScopeLoader &operator=( const CZeltoDomainScopeLoader & ) = delete;

private:
	void BuildTypeServiceTable();
	void BuildNameMaps();
	// Enters a record's name and its legacy names into the binding map.
	void AddBindingNames( const ZeltoFunctionBinding_t &binding );

	int32_t m_nScopeIndex;
	bool m_bMapsBuilt = false;
	// Keys are the records' own static texts.
	CUtlHashTable<const char *, const ZeltoFunctionBinding_t *> m_BindingNames;
	CUtlHashTable<const char *, CUtlString> m_LegacyNames; // legacy name -> a copy of the current name
	std::array<IZeltoTypeQueriesForScope *, ZELTO_TYPE_SERVICE_TABLE_SIZE> m_pTypeServices = {};
};

// What builds a definition for CZeltoDomainScopeLoader::LoadGraphDef, with the loader's arguments: definitions are
// built above this layer, which installs it at start-up. Null before.
using ZeltoGraphDefLoadFn_t = CZeltoGraphDef *( * )( const CZeltoDomainScopeLoader &loader, ResourceBinding_t *pResource, const Orvane3 *pRoot,
	IResourceLoadRequest *pLoadRequest );
void ZeltoInstallGraphDefLoader( ZeltoGraphDefLoadFn_t pfnLoad );

// The transfer interface under which a definition's load context carries the loader that loads it (a
// CZeltoDomainScopeLoader): the definition's invokes resolve against that loader's bindings.
#define ZELTO_TRANSFER_INTERFACE_DOMAIN_SCOPE_LOADER "CZeltoDomainScopeLoader"

// The loader that has the domain: for scope 0 to 4 in turn, the registry's loader of that scope when its
// DomainExists is true. Null when none has it (also for a null registry or name). A domain is found only through the
// loader of its own scope.
CZeltoDomainScopeLoader *ZeltoFindDomainLoader( CZeltoDomainScopeLoader *const *ppRegistry, const char *pszDomainName );

// The scope index of the first loader of the module's loader list; ZELTO_DOMAIN_SCOPE_NONE when the list is empty.
int32_t ZeltoGetModuleScopeIndex();

// The module's own loader (scope 0): built and linked (post-connect list and loader list) by the system unit's
// initialiser, destroyed at module exit; null before.
CZeltoDomainScopeLoader *ZeltoGetModuleDomainScopeLoader();
// Builds and links the module's own loader once; later calls return it.
CZeltoDomainScopeLoader *ZeltoCreateModuleDomainScopeLoader();
