// The test-script library CZeltoTestScriptLib: five functions, bound for every domain ("BaseDomain"), with which a
// graph takes part in an automated test: it marks checkpoints, reports failures and assertions, and asks whether the
// process runs in test mode.
//
// Rules to keep:
//  - a report goes to the running cursor's execution log when there is one, else to the "Zelto" channel
//    (exec_log.h); the texts pass through "%s", so names and descriptions appear as they are;
//  - a checkpoint's name (not its text) then goes to the engine's test-script manager when the host gave one;
//  - nothing here fails or keeps state: a failed assertion is reported and the graph goes on.
#pragma once

#include <cstdint>

#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/values/schema_glue.h"

// The library's class: no members and no instances, it names the library (and its schema class).
class CZeltoTestScriptLib
{
};

ZELTO_DECLARE_SCHEMA_CLASS( CZeltoTestScriptLib );

constexpr int32_t ZELTO_TEST_SCRIPT_LIB_BINDING_COUNT = 5;

// The binding records, in table order.
const ZeltoFunctionBinding_t *ZeltoTestScriptLib_GetBindings();

// Logs "TestCheckpoint: <name>" as a warning, then hands the name to the test-script manager (a null name is empty).
void ZeltoTestReportCheckpoint( const char *pszName );
// Logs "*** Test failure: "<description>"" as an error.
void ZeltoTestReportFailure( const char *pszDescription );

// The unit initialiser: links the library's registration node at the head of the module's binding list. Once.
void ZeltoTestScriptLib_Register();
