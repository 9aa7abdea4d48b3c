// The base domain "BaseDomain" and the "DefaultTime" clock scope.
#include "zelto_system/module/base_domain_static_init.h"

#include "foundation/convar_registration.h"
#include "zelto_system/bindings/domain_descriptor.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/values/zelto_symbol.h"

namespace
{

// Function statics: the module initialiser runs before the static objects of this file would be built.
ZeltoSymbol_t &DefaultTime()
{
	static ZeltoSymbol_t s_DefaultTime;
	return s_DefaultTime;
}

} // namespace

void ZeltoBaseDomain_StaticInit()
{
	// Scope "none": no loader reports the base domain as its own, and nothing makes instances of it by name.
	static ZeltoDomainDescriptor_t s_BaseDomain = { nullptr, "BaseDomain", "Base Zelto Domain", "", "CZeltoExecCursor", ZELTO_DOMAIN_SCOPE_NONE,
		nullptr };
	static ConVarRef_t s_SaveExecutionHistory;
	static bool s_bDone = false;
	if ( s_bDone )
		return;
	s_bDone = true;
	RegisterConVar( &s_SaveExecutionHistory, "zelto_save_execution_history", "Keep a history of all instructions run on a per graph basis.",
		0x2002, ConVarSetup_WithDefault( true ) );
	ConVarRef_UnregisterAtExit( &s_SaveExecutionHistory );
	ZeltoRegisterDomain( &s_BaseDomain );
	DefaultTime().SetText( "DefaultTime" );
}

const ZeltoSymbol_t &ZeltoDefaultTimeClockScope() { return DefaultTime(); }
