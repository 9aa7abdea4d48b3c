// Interface factories: how a host and a module hand each other services by name.
#pragma once

#include "kovo0/kovo0_base.h"

// Return codes a factory stores through its optional return-code pointer.
enum InterfaceReturnCode_t : int
{
	IFACE_OK = 0,
	IFACE_FAILED = 1,
};

// A factory: the interface of the given name (exact, case-sensitive match), or null. pReturnCode may be null.
typedef void *( *CreateInterfaceFn )( const char *pName, int *pReturnCode );
