// The engine's application-system interface: every service object a module hands a host implements it, and the
// host drives each through it: Connect (with the host's factory), Init, ... , Shutdown, Disconnect.
#pragma once

#include <cstdint>

#include "kovo0/interface.h"

// One service an application system depends on: the module that provides it and its interface identifier. Lists
// end with a pair of nulls.
struct AppSystemInfo_t
{
	const char *m_pszModuleName;
	const char *m_pszInterfaceName;
};

class IAppSystem
{
public:
	// Binds the engine interfaces the system uses through the host's factory.
	virtual bool Connect( CreateInterfaceFn pfnFactory ) = 0;
	// Undoes what the matching Connect bound.
	virtual void Disconnect() = 0;
	virtual void *QueryInterface( const char *pszInterfaceName ) = 0;
	virtual bool Init() = 0;
	virtual void Shutdown() = 0;
	virtual void EmptyHook() = 0;
	// The services the system depends on, or null.
	virtual const AppSystemInfo_t *GetDependencies() = 0;
	virtual int32_t GetKovoLevel() = 0;
	// Binds again one interface (by identifier) or, for a null identifier, all of them.
	virtual IAppSystem *Reconnect( CreateInterfaceFn pfnFactory, const char *pszInterfaceName ) = 0;
	virtual int32_t GetConstantOne() = 0;
	virtual int32_t GetConstantTwo() = 0;

protected:
	~IAppSystem() = default;
};
