// Binding of the module's engine interfaces for its application system.
#include "zelto_system/system/app_system.h"

#include <cstring>

#include "foundation/convar_registration.h"
#include "foundation/interface_registry.h"
#include "kovo0/dbg.h"
#include "zelto_system/system/engine_interfaces.h"
#include "zelto_system/values/schema_registration.h"

namespace
{

constexpr int32_t kMaxInterfaces = 16;
constexpr int32_t kNotRegistered = -1;

// Per row of the interface table: the connect depth at which its global was first bound, or kNotRegistered.
int32_t s_RegisteredDepth[ kMaxInterfaces ] = { kNotRegistered, kNotRegistered, kNotRegistered, kNotRegistered, kNotRegistered,
	kNotRegistered, kNotRegistered, kNotRegistered, kNotRegistered, kNotRegistered, kNotRegistered, kNotRegistered, kNotRegistered,
	kNotRegistered, kNotRegistered, kNotRegistered };
int32_t s_nRegistrationCount = 0;
int32_t s_nConnectDepth = 0;
int32_t s_nModuleConnectCount = 0;
// The module's word the manifest registry is told of, and whether it holds it now.
uint32_t s_nManifestRegistrationWord = 0;
bool s_bManifestRegistryTold = false;

const ZeltoEngineInterface_t *Interfaces( int32_t *pnCount )
{
	const ZeltoEngineInterface_t *pRows = ZeltoGetEngineInterfaces( pnCount );
	Assert( *pnCount <= kMaxInterfaces );
	if ( *pnCount > kMaxInterfaces )
		*pnCount = kMaxInterfaces;
	return pRows;
}

// Stores the factory's answer for row i; a non-null answer registers the row (once) at the current depth.
void FetchRow( const ZeltoEngineInterface_t &row, int32_t i, CreateInterfaceFn pfnFactory )
{
	void *pInterface = pfnFactory( row.m_pszIdentifier, nullptr );
	row.m_pfnSet( pInterface );
	if ( pInterface && s_RegisteredDepth[ i ] == kNotRegistered )
	{
		s_RegisteredDepth[ i ] = s_nConnectDepth;
		++s_nRegistrationCount;
	}
}

// After the post-connect callbacks of every Connect and Reconnect: the registry hears of the module once.
void TellManifestRegistry()
{
	if ( g_pResourceManifestRegistry && !s_bManifestRegistryTold )
	{
		g_pResourceManifestRegistry->AddModule( &s_nManifestRegistrationWord );
		s_bManifestRegistryTold = true;
	}
}

} // namespace

IResourceManifestRegistry *g_pResourceManifestRegistry = nullptr;

void ZeltoAppSystem_ConnectInterfaces( CreateInterfaceFn pfnFactory )
{
	if ( s_nRegistrationCount < 0 )
		Plat_FatalError( "APPSYSTEM: In ConnectInterfaces(), s_nRegistrationCount is %d!\n", s_nRegistrationCount );
	int32_t nCount;
	const ZeltoEngineInterface_t *pRows = Interfaces( &nCount );
	if ( pfnFactory )
	{
		const bool bFirstConnect = s_nRegistrationCount == 0;
		for ( int32_t i = 0; i < nCount; ++i )
		{
			// The first connect leaves globals alone that were handed over some other way.
			if ( bFirstConnect && pRows[ i ].m_pfnGet() )
				continue;
			FetchRow( pRows[ i ], i, pfnFactory );
		}
	}
	++s_nConnectDepth;
	ZeltoSchemaEmptyCallback();
	RunPostConnectCallbacks();
	TellManifestRegistry();
}

void ZeltoAppSystem_ReconnectInterfaces( CreateInterfaceFn pfnFactory, const char *pszIdentifier )
{
	int32_t nCount;
	const ZeltoEngineInterface_t *pRows = Interfaces( &nCount );
	if ( pfnFactory )
	{
		for ( int32_t i = 0; i < nCount; ++i )
		{
			if ( !pszIdentifier || strcmp( pRows[ i ].m_pszIdentifier, pszIdentifier ) == 0 )
				FetchRow( pRows[ i ], i, pfnFactory );
		}
	}
	RunPostConnectCallbacks();
	TellManifestRegistry();
}

void ZeltoAppSystem_DisconnectInterfaces()
{
	// A Disconnect without a Connect to undo would leave the depth below every later registration, and the globals
	// of those would never be unbound.
	if ( s_nConnectDepth <= 0 )
		return;
	--s_nConnectDepth;
	int32_t nCount;
	const ZeltoEngineInterface_t *pRows = Interfaces( &nCount );
	for ( int32_t i = 0; i < nCount; ++i )
	{
		if ( s_RegisteredDepth[ i ] == s_nConnectDepth )
			pRows[ i ].m_pfnSet( nullptr );
	}
}

int32_t ZeltoAppSystem_GetRegistrationCount() { return s_nRegistrationCount; }
int32_t ZeltoAppSystem_GetConnectDepth() { return s_nConnectDepth; }
int32_t ZeltoAppSystem_GetModuleConnectCount() { return s_nModuleConnectCount; }
bool ZeltoAppSystem_IsManifestRegistryTold() { return s_bManifestRegistryTold; }
uint32_t *ZeltoAppSystem_GetManifestRegistrationWord() { return &s_nManifestRegistrationWord; }

void ZeltoAppSystem_CountConnection( uint32_t *pnConnectCount )
{
	++s_nModuleConnectCount;
	++*pnConnectCount;
}

void ZeltoAppSystem_Disconnect( CUtlVector<ResourceManifestRegistration_t *> &manifests, uint32_t *pnConnectCount )
{
	for ( ResourceManifestRegistration_t *pManifest : manifests )
	{
		if ( !pManifest || !pManifest->m_bRegistered )
			continue;
		if ( g_pResourceManifestRegistry )
			g_pResourceManifestRegistry->RemoveManifest( pManifest );
		pManifest->m_bRegistered = 0;
	}
	for ( ; *pnConnectCount > 0; --*pnConnectCount )
	{
		if ( --s_nModuleConnectCount == 0 && g_pResourceManifestRegistry && s_bManifestRegistryTold )
		{
			g_pResourceManifestRegistry->RemoveModule( &s_nManifestRegistrationWord );
			s_bManifestRegistryTold = false;
		}
	}
	ZeltoAppSystem_DisconnectInterfaces();
}

bool ZeltoAppSystem_Init()
{
	ConsoleRegistration_Init();
	return true;
}

void ZeltoAppSystem_Shutdown() { ConsoleRegistration_Shutdown(); }
