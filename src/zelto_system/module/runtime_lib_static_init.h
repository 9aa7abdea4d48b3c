// The unit initialiser of the runtime library's bindings.
#pragma once

// Sets the shared math constants and registers the enum traits of the schema enums the runtime library's bindings
// use (ZeltoCursorCancelPriority_t), each once per module.
void ZeltoRuntimeLib_StaticInit();
