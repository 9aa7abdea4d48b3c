// Entry points that a host looks up in the loaded module.
#include "kovo0/kovo0_base.h"

// Interface factory. No interface is offered yet: every name answers null with return code 1.
MODULE_EXPORT void *CreateInterface( const char *pName, int *pReturnCode )
{
	(void)pName;
	if ( pReturnCode )
		*pReturnCode = 1;
	return nullptr;
}
