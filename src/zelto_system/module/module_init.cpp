// Start-up of the module. Units register themselves from here, in one explicit order, never through the
// unspecified order of static constructors across files.
#include "zelto_system/module/module_init.h"

#include "foundation/simd_startup.h"
#include "kovo0/memalloc.h"
#include "zelto_system/diagnostics/zelto_log_channel.h"
#include "zelto_system/cells/curve_cell.h"
#include "zelto_system/cells/cursor_funcs.h"
#include "zelto_system/cells/fire_cursors_cell.h"
#include "zelto_system/cells/gradient_cell.h"
#include "zelto_system/cells/interval_timer_cell.h"
#include "zelto_system/cells/wait_for_observable_cell.h"
#include "zelto_system/cells/timeline_cell.h"
#include "zelto_system/cells/requirement_cells.h"
#include "zelto_system/libraries/array_library.h"
#include "zelto_system/libraries/mathlib.h"
#include "zelto_system/module/base_domain_static_init.h"
#include "zelto_system/module/expression_evaluator.h"
#include "zelto_system/module/resource_manifests.h"
#include "zelto_system/module/runtime_lib_static_init.h"
#include "zelto_system/module/schema_scopes.h"
#include "zelto_system/module/standard_cell_registration.h"
#include "zelto_system/resource/graphdef_load.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/execution_history.h"
#include "zelto_system/system/zelto_system.h"
#include "zelto_system/test_domains/example_selector_cells.h"
#include "zelto_system/test_domains/test_domain_registration.h"
#include "zelto_system/test_domains/test_enums.h"
#include "zelto_system/test_domains/test_funcs_library.h"
#include "zelto_system/test_domains/test_script_library.h"
#include "zelto_system/test_domains/turtle_graphics_registration.h"
#include "zelto_system/values/schema_registration.h"
#include "zelto_system/values/scope_type_services.h"

namespace
{

// The units in the order they register: the schema installation, the resource manifests' metadata provider, the
// cells, the libraries, the runtime units and the base domain, the type services and the SIMD tables, the test
// domains with their cells and library, the system's schema scope, the test enums, and last the system unit.
const ZeltoModuleUnit_t s_Units[] = {
	{ "EarlyInit_Kovo0", &EarlyInit_Kovo0 },
	{ "ZeltoSchemaInstall_StaticInit", &ZeltoSchemaInstall_StaticInit },
	{ "ZeltoResourceManifests_StaticInit", &ZeltoResourceManifests_StaticInit },
	{ "ZeltoCursorTagCells_Register", &ZeltoCursorTagCells_Register },
	{ "ZeltoObservableCells_Register", &ZeltoObservableCells_Register },
	{ "ZeltoTimelineCell_Register", &ZeltoTimelineCell_Register },
	{ "ZeltoRequirementCells_Register", &ZeltoRequirementCells_Register },
	{ "ZeltoIntervalTimerCell_Register", &ZeltoIntervalTimerCell_Register },
	{ "ZeltoGradientCell_Register", &ZeltoGradientCell_Register },
	{ "ZeltoFireCursorsCell_Register", &ZeltoFireCursorsCell_Register },
	{ "ZeltoCurveCell_Register", &ZeltoCurveCell_Register },
	{ "ZeltoStandardCells_Register", &ZeltoStandardCells_Register },
	{ "ZeltoTestScriptLib_Register", &ZeltoTestScriptLib_Register },
	{ "ZeltoMathlib_Register", &ZeltoMathlib_Register },
	{ "ZeltoArraylib_Register", &ZeltoArraylib_Register },
	{ "ZeltoRuntimeLib_StaticInit", &ZeltoRuntimeLib_StaticInit },
	{ "ZeltoCursorYield_StaticInit", &ZeltoCursorYield_StaticInit },
	{ "ZeltoSchemaScope_zelto_runtime_lib_StaticInit", &ZeltoSchemaScope_zelto_runtime_lib_StaticInit },
	{ "ZeltoLogChannel_StaticInit", &ZeltoLogChannel_StaticInit },
	{ "ZeltoExecutionHistory_StaticInit", &ZeltoExecutionHistory_StaticInit },
	{ "ZeltoExpressionEvaluator_StaticInit", &ZeltoExpressionEvaluator_StaticInit },
	{ "ZeltoBaseDomain_StaticInit", &ZeltoBaseDomain_StaticInit },
	{ "ZeltoRegisterScopeTypeServices", &ZeltoRegisterScopeTypeServices },
	{ "SimdMath_StaticInit", &SimdMath_StaticInit },
	{ "SimdConstants_StaticInit", &SimdConstants_StaticInit },
	{ "ZeltoGraphDefLoadStaticInit", &ZeltoGraphDefLoadStaticInit },
	{ "ZeltoTurtleGraphics_StaticInit", &ZeltoTurtleGraphics_StaticInit },
	{ "ZeltoTestDomain_StaticInit", &ZeltoTestDomain_StaticInit },
	{ "ZeltoTestFuncsLibrary_Register", &ZeltoTestFuncsLibrary_Register },
	{ "ZeltoExampleSelectorCells_Register", &ZeltoExampleSelectorCells_Register },
	{ "ZeltoSchemaScope_zelto_system_StaticInit", &ZeltoSchemaScope_zelto_system_StaticInit },
	{ "ZeltoTestEnums_StaticInit", &ZeltoTestEnums_StaticInit },
	{ "ZeltoSystemStaticInit", &ZeltoSystemStaticInit },
};

} // namespace

// Hands out the same table that ZeltoModuleStaticInit walks, so the names and order a caller reads
// match what runs. It starts no initialiser and does not tell whether they have run. pnCount is
// written without a check, so it must not be null. The count comes from the array's size: a row
// added to s_Units is picked up here and in the loop below with no number to update.
const ZeltoModuleUnit_t *ZeltoGetModuleUnits( int32_t *pnCount )
{
	*pnCount = int32_t( sizeof( s_Units ) / sizeof( s_Units[ 0 ] ) );
	// The table is static, so the pointer stays good while the module is loaded and the caller
	// must not free it.
	return s_Units;
}

void ZeltoModuleStaticInit()
{
	// A constant-initialised flag: it already reads false when the first call comes from a global
	// constructor during loading. It is a plain bool with no lock, so the first call must not run
	// alongside another one.
	static bool s_bDone = false;
	if ( s_bDone )
		return;
	// Set before the loop, not after it: a unit that called back into this function would return
	// at once instead of starting the table again from its first row. Such a nested caller can't
	// assume that the later units have registered.
	s_bDone = true;
	// The units return nothing, so the loop has no failure to react to and goes on to the next
	// row. A new unit belongs below the rows whose work it uses.
	for ( const ZeltoModuleUnit_t &unit : s_Units )
		unit.m_pfnInit();
}

namespace
{
// Loading the module runs the initialiser.
struct CZeltoModuleStaticInit
{
	// Runs while the module's global objects are being constructed, when those of other source
	// files may not exist yet. Units therefore keep their state in function statics, as
	// DefaultTime() does for the base domain, or in constant-initialised data such as s_Units. If
	// ZeltoModuleStaticInit was already called by then, this call finds the flag set and does
	// nothing.
	CZeltoModuleStaticInit() { ZeltoModuleStaticInit(); }
} s_ZeltoModuleStaticInit;
} // namespace
