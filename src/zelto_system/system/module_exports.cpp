// Entry points that a host looks up in the loaded module, besides CreateInterface (with the interface registry).
#include "foundation/convar_registration.h"
#include "kovo0/interface.h"

// Binds the console service from the host's factory and flushes the module's queued console registrations: the
// console part of the system's Connect and Init, for hosts that drive the module's console before the system object
// is connected. False when the factory offers no console service.
MODULE_EXPORT bool ZeltoModule_ConnectConsole( CreateInterfaceFn pfnHostFactory )
{
	if ( !pfnHostFactory )
		return false;
	IConsoleService *pConsole = static_cast<IConsoleService *>( pfnHostFactory( CONSOLE_SERVICE_INTERFACE_VERSION, nullptr ) );
	if ( !pConsole )
		return false;
	g_pConsoleService = pConsole;
	ConsoleRegistration_Init();
	return true;
}
