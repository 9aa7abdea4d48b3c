// Entry points that a host looks up in the loaded module besides CreateInterface (with the interface registry) and
// the schema and manifest exports (with the values layer). The host reaches the system object through
// CreateInterface( "IZeltoSystem_001" ) and starts it as an application system.
#include "kovo0/interface.h"
