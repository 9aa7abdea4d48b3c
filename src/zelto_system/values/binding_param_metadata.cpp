// Editor-metadata writers of binding parameter descriptors.
#include "zelto_system/values/binding_param_metadata.h"

void ZeltoBindingParamMetadata_None( Orvane3 *pTable ) {}
