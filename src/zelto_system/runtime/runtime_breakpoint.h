// The breakpoint as the run loop consults it: on a flow node (the run loop breaks or logs there) or on a variable's
// node (a data breakpoint) of a definition resource. The system keeps them in its per-resource records.
#pragma once

#include "zelto_system/resource/resource_record.h"
