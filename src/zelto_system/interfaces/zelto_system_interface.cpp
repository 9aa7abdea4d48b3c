// The system interface's globals: the pointer a host's Connect binds and the installed system object.
#include "zelto_system/interfaces/zelto_system_interface.h"

IZeltoSystem *g_pZeltoSystem = nullptr;

namespace
{
IZeltoSystem *s_pInstalledSystem = nullptr;
} // namespace

IZeltoSystem *ZeltoGetInstalledSystem() { return s_pInstalledSystem; }

void ZeltoInstallSystem( IZeltoSystem *pSystem ) { s_pInstalledSystem = pSystem; }
