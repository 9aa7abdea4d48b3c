// The turtle-graphics domain's records in the module's lists, and the system's maker of its instances.
#include "zelto_system/test_domains/turtle_graphics_registration.h"

#include <iterator>

#include "zelto_system/bindings/cell_class_registration.h"
#include "zelto_system/bindings/domain_descriptor.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/runtime/cursor_cancel_priority.h"
#include "zelto_system/system/turtle_graphics_services.h"
#include "zelto_system/test_domains/turtle_graphics.h"

namespace
{

// Returns a newly allocated instance that passes to the caller, typed as the common base so that
// the system can hold it without knowing the turtle class.
CBaseZeltoGraphInstance *CreateTurtleGraphicsInstance() { return new CZeltoGraphInstance_TurtleGraphics; }

// Uses a checked cast, so an instance of another graph class, or a null pointer, gives null. The
// caller has to test the result before drawing through it.
IZeltoGraphInstance_TurtleGraphics *TurtleGraphicsInterfaceOf( CBaseZeltoGraphInstance *pInstance )
{
	return dynamic_cast<IZeltoGraphInstance_TurtleGraphics *>( pInstance );
}

const ZeltoTurtleGraphicsMaker_t kMaker = { &CreateTurtleGraphicsInstance, &TurtleGraphicsInterfaceOf };

} // namespace

void ZeltoTurtleGraphics_StaticInit()
{
	// These records are static because the lists link the records themselves. They have to outlive
	// this call, which locals on the stack would not.
	static ZeltoDomainDescriptor_t s_Domain = { nullptr, "TurtleGraphics", "Turtle Graphics Domain",
		"A testing-only domain that draws on a 2D canvas with a LOGO-like 'turtle' cursor.", "CZeltoTurtleGraphicsCursor", 0, nullptr };
	// The count is taken from the table with std::size, so adding or removing a cursor binding
	// cannot leave the two out of step.
	static ZeltoFunctionBindingRegistration_t s_CursorBindings = { nullptr, "TurtleGraphics", 0, int32_t( std::size( g_ZeltoTurtleGraphicsCursorBindings ) ),
		g_ZeltoTurtleGraphicsCursorBindings, 0, nullptr, "CZeltoTurtleGraphicsCursor", 0, 1, 0 };
	// The Go hook is the event node's signature record; the instance's binding node holds nothing.
	static ZeltoFunctionBindingRegistration_t s_InstanceBindings = { nullptr, "TurtleGraphics", 0, 0, nullptr, 0, nullptr,
		"CZeltoGraphInstance_TurtleGraphics", 0, 1, 0 };
	static ZeltoCellClassRegistration_t s_EventNode = { nullptr, "TurtleGraphics", 1, &g_ZeltoTurtleGraphicsGoSignature, "CZeltoGraphInstance_TurtleGraphics",
		nullptr, 0 };
	static bool s_bDone = false;
	if ( s_bDone )
		return;
	// Set before the registrations, so a call made while they run returns at once and links no
	// record twice.
	s_bDone = true;

	ZeltoBindingSchemaEnumTraits_t<ZeltoCursorCancelPriority_t>::RegisterType();
	ZeltoRegisterDomain( &s_Domain );
	ZeltoRegisterFunctionBindings( &s_CursorBindings );
	ZeltoRegisterFunctionBindings( &s_InstanceBindings );
	ZeltoRegisterCellClass( &s_EventNode );
	ZeltoInstallTurtleGraphicsMaker( &kMaker );
}
