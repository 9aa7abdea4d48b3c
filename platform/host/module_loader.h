// Loads an engine module the way the engine does: open the shared library, then look up its interface factory.
#pragma once

#include <string>

#include "kovo0/interface.h"

class CModuleLoader
{
public:
	CModuleLoader() = default;
	~CModuleLoader();
	CModuleLoader( const CModuleLoader & ) = delete;
	CModuleLoader &operator=( const CModuleLoader & ) = delete;

	// False with a message in GetError() when the library does not open or exports no CreateInterface. A path
	// without a "/" names a file in the current folder.
	bool Load( const std::string &path );
	void Unload();
	// The module built into the host program itself (its own CreateInterface), as an engine that links the runtime
	// with its domains has it: nothing is opened.
	void UseLinkedModule( CreateInterfaceFn pfnFactory );

	CreateInterfaceFn GetFactory() const { return m_pFactory; }
	void *FindExport( const char *pName ) const;
	const std::string &GetPath() const { return m_Path; }
	const std::string &GetError() const { return m_Error; }

	// The module beside the host program (<dir of the executable>/libzelto_system.so), or else the installed one in
	// the library folder of the prefix (<dir of the executable>/../lib/libzelto_system.so).
	static std::string DefaultModulePath();

private:
	void *m_pHandle = nullptr;
	CreateInterfaceFn m_pFactory = nullptr;
	std::string m_Path;
	std::string m_Error;
};
