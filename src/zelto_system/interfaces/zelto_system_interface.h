// IZeltoSystem: the module's one service object as the host and every part of the module reach it. A host obtains it
// with CreateInterface( "IZeltoSystem_001" ) and drives it as an application system: Connect with its factory, Init,
// the per-frame work, Shutdown, Disconnect. The module calls it through g_pZeltoSystem, which its Connect binds (the
// host's factory answers "IZeltoSystem_001" with this module's object), so module code does not call it before.
//
// The operations come in one fixed order: the application-system ones first, then the system's own.
#pragma once

#include <cstdint>

#include "engine/app_system_interface.h"

class CZeltoDomainScopeLoader;
struct CZeltoWeakHandleTable;

#define ZELTO_SYSTEM_INTERFACE_VERSION "IZeltoSystem_001"

class IZeltoSystem : public IAppSystem
{
public:
	// The five loader slots of the domain scopes 0 to 4 (null where no loader entered itself).
	virtual CZeltoDomainScopeLoader **GetDomainScopeRegistry() = 0;
	// The weak handle table, null outside Init .. Shutdown.
	virtual CZeltoWeakHandleTable *GetWeakHandleTable() = 0;
	// Turns minimal definition loading on for good: a definition whose domain no loader knows is then loaded with
	// the module's first loader (for tools that read definitions of any domain).
	virtual void EnableMinimalDefinitionLoading() = 0;
	virtual bool IsMinimalDefinitionLoadingEnabled() = 0;

protected:
	~IZeltoSystem() = default;
};

// The system as the module reaches it: bound by Connect, null before.
extern IZeltoSystem *g_pZeltoSystem;

// The system object from the moment the system unit's initialiser builds it until it is destroyed (null outside that
// time, whether or not a host connected it): how the layers below the system reach it without naming its class.
IZeltoSystem *ZeltoGetInstalledSystem();
void ZeltoInstallSystem( IZeltoSystem *pSystem );
