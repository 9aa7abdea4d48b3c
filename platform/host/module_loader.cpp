#include "module_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

CModuleLoader::~CModuleLoader() { Unload(); }

bool CModuleLoader::Load( const std::string &path )
{
	Unload();
	// A name without a folder is a file in the current folder, as a user means it; the dynamic loader would look
	// for it in the system's library folders instead.
	m_Path = path.find( '/' ) == std::string::npos ? "./" + path : path;
	m_pHandle = dlopen( m_Path.c_str(), RTLD_NOW | RTLD_LOCAL );
	if ( !m_pHandle )
	{
		const char *pError = dlerror();
		m_Error = pError ? pError : "dlopen failed";
		return false;
	}
	m_pFactory = reinterpret_cast<CreateInterfaceFn>( dlsym( m_pHandle, "CreateInterface" ) );
	if ( !m_pFactory )
	{
		m_Error = "module " + m_Path + " exports no CreateInterface";
		Unload();
		return false;
	}
	return true;
}

void CModuleLoader::UseLinkedModule( CreateInterfaceFn pfnFactory )
{
	Unload();
	m_Path = "(built into the host)";
	m_pFactory = pfnFactory;
}

void CModuleLoader::Unload()
{
	if ( m_pHandle )
		dlclose( m_pHandle );
	m_pHandle = nullptr;
	m_pFactory = nullptr;
}

void *CModuleLoader::FindExport( const char *pName ) const { return m_pHandle ? dlsym( m_pHandle, pName ) : nullptr; }

std::string CModuleLoader::DefaultModulePath()
{
	char szExe[ PATH_MAX ];
	ssize_t n = readlink( "/proc/self/exe", szExe, sizeof( szExe ) - 1 );
	if ( n <= 0 )
		return "libzelto_system.so";
	szExe[ n ] = 0;
	std::string dir( szExe );
	size_t nSlash = dir.rfind( '/' );
	dir = nSlash == std::string::npos ? std::string( "." ) : dir.substr( 0, nSlash );
	// Beside the host in a build tree; installed, the module lies in the library folder of the prefix.
	const std::string beside = dir + "/libzelto_system.so";
	const std::string installed = dir + "/" ZELTO_MODULE_DIR_FROM_HOST "/libzelto_system.so";
	if ( access( beside.c_str(), F_OK ) != 0 && access( installed.c_str(), F_OK ) == 0 )
		return installed;
	return beside;
}
