// The application-system base chain of the module's service object, and the binding of the module's engine
// interfaces that its Connect, Reconnect and Disconnect do.
//
// Rules to keep:
//  - Connect binds through the module's table of engine interfaces; each interface a factory answered is
//    registered once, with the connect depth at which it was first bound;
//  - the first connect of the module fetches only the globals that are still null; later connects fetch every row
//    again and store each answer, null included;
//  - Disconnect lowers the connect depth by one and sets back to null the globals first registered at the depth it
//    leaves; registrations themselves stay;
//  - the resource manifest registry is told of the module once (its registration word) by the first Connect or
//    Reconnect that finds it connected, and untold when the module connect counter comes back to 0 while it is
//    connected; an application system's own manifest registrations marked registered are taken back at Disconnect,
//    before any interface is unbound;
//  - everything here runs on the host's thread while nothing else uses the module: no lock.
#pragma once

#include <cstdint>

#include "engine/app_system_interface.h"
#include "engine/resource_manifest_registry_interface.h"
#include "foundation/utlvector.h"

// The resource manifest registry; bound by Connect, null before (and after Disconnect).
extern IResourceManifestRegistry *g_pResourceManifestRegistry;

// Binds the engine interfaces through the factory (a null factory binds nothing), then runs the module's connect
// hooks: the empty schema callback, then the post-connect callbacks. Ends the process when the registration count is
// negative.
void ZeltoAppSystem_ConnectInterfaces( CreateInterfaceFn pfnFactory );
// Fetches again the interfaces whose identifier equals pszIdentifier exactly, every one for null, then runs the
// post-connect callbacks. The connect depth stays.
void ZeltoAppSystem_ReconnectInterfaces( CreateInterfaceFn pfnFactory, const char *pszIdentifier );
// Lowers the connect depth and unbinds what was first registered at the depth it leaves. Without a connect to undo
// it does nothing.
void ZeltoAppSystem_DisconnectInterfaces();

// State of the binding, for tests and diagnostics.
int32_t ZeltoAppSystem_GetRegistrationCount();
int32_t ZeltoAppSystem_GetConnectDepth();
// Connects and reconnects of every application system of the module not yet undone by a Disconnect.
int32_t ZeltoAppSystem_GetModuleConnectCount();
// Whether the manifest registry holds the module's registration word, and the word's address.
bool ZeltoAppSystem_IsManifestRegistryTold();
uint32_t *ZeltoAppSystem_GetManifestRegistrationWord();

// The levels of the chain. Only level 2 has code of its own.
template <typename I> class CBaseAppSystem : public I
{
};

template <typename I> class CKovo0AppSystem : public CBaseAppSystem<I>
{
};

template <typename I> class CKovo1AppSystem : public CKovo0AppSystem<I>
{
};

template <typename I> class CKovo2AppSystem : public CKovo1AppSystem<I>
{
public:
	// Always true: an interface the factory does not offer stays unset.
	bool Connect( CreateInterfaceFn pfnFactory ) override
	{
		ZeltoAppSystem_ConnectInterfaces( pfnFactory );
		CountConnection();
		return true;
	}
	// Undoes every Connect and Reconnect of this object as far as the counters go, and one level of binding.
	void Disconnect() override;
	void *QueryInterface( const char *pszInterfaceName ) override { return nullptr; }
	// Flushes the module's queued console registrations.
	bool Init() override;
	// Clears the console registration mark, so that a later Init registers again.
	void Shutdown() override;
	void EmptyHook() override {}
	const AppSystemInfo_t *GetDependencies() override { return nullptr; }
	int32_t GetKovoLevel() override { return 2; }
	IAppSystem *Reconnect( CreateInterfaceFn pfnFactory, const char *pszInterfaceName ) override
	{
		ZeltoAppSystem_ReconnectInterfaces( pfnFactory, pszInterfaceName );
		CountConnection();
		return this;
	}
	int32_t GetConstantOne() override { return 1; }
	int32_t GetConstantTwo() override { return 2; }

	uint32_t GetConnectCount() const { return m_nConnectCount; }
	// This application system's manifest registrations (not owned); those marked registered are taken back from the
	// manifest registry at Disconnect.
	CUtlVector<ResourceManifestRegistration_t *> &GetManifestRegistrations() { return m_ManifestRegistrations; }

protected:
	void CountConnection();

	CUtlVector<ResourceManifestRegistration_t *> m_ManifestRegistrations;
	uint32_t m_nConnectCount = 0;
};

template <typename I> class CKovo3AppSystem : public CKovo2AppSystem<I>
{
};

// The level-2 code that does not depend on the interface.
void ZeltoAppSystem_CountConnection( uint32_t *pnConnectCount );
void ZeltoAppSystem_Disconnect( CUtlVector<ResourceManifestRegistration_t *> &manifests, uint32_t *pnConnectCount );
bool ZeltoAppSystem_Init();
void ZeltoAppSystem_Shutdown();

template <typename I> void CKovo2AppSystem<I>::CountConnection() { ZeltoAppSystem_CountConnection( &m_nConnectCount ); }
template <typename I> void CKovo2AppSystem<I>::Disconnect() { ZeltoAppSystem_Disconnect( m_ManifestRegistrations, &m_nConnectCount ); }
template <typename I> bool CKovo2AppSystem<I>::Init() { return ZeltoAppSystem_Init(); }
template <typename I> void CKovo2AppSystem<I>::Shutdown() { ZeltoAppSystem_Shutdown(); }
