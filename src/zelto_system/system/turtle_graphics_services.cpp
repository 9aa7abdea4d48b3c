// The creation of turtle-graphics instances.
#include "zelto_system/system/turtle_graphics_services.h"

#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/graph_load_context.h"
#include "zelto_system/system/zelto_system.h"
#include "zelto_system/values/transfer_interfaces.h"

namespace
{

const ZeltoTurtleGraphicsMaker_t *s_pTurtleGraphicsMaker = nullptr;

} // namespace

void ZeltoInstallTurtleGraphicsMaker( const ZeltoTurtleGraphicsMaker_t *pMaker ) { s_pTurtleGraphicsMaker = pMaker; }

IZeltoGraphInstance_TurtleGraphics *CZeltoSystem::RestoreTurtleGraphicsInstance( const CStrongHandle &hDef, const Orvane3 *pDocument )
{
	static const char *const kDomain = "TurtleGraphics";
	const ZeltoTurtleGraphicsMaker_t *pMaker = s_pTurtleGraphicsMaker;
	// Checked first because both creation paths below need the maker: even an instance from
	// CreateDomainInstance is cast by it.
	if ( !pMaker )
		return nullptr;

	CZeltoGraphLoadContext loadContext;
	COV3TransferLoadContext &context = loadContext.GetLoadContext();
	// Built on the load context and declared after it, so it is destroyed first; both stay alive
	// through the RestoreGraphInstance call below.
	CZeltoInterfaceHelpers_Load_NoOp noOp( context );
	context.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_RESOURCE_LOAD ), noOp.ResourceLoadInterface() );
	loadContext.SetDocument( ZeltoVariableKeysSource_t::CPP, pDocument );

	CBaseZeltoGraphInstance *pInstance = IsDomainInScope( kDomain, ZeltoGetModuleScopeIndex() ) ? pMaker->m_pfnCreate() : CreateDomainInstance( kDomain );
	IZeltoGraphInstance_TurtleGraphics *pInterface = pInstance ? pMaker->m_pfnInterfaceOf( pInstance ) : nullptr;
	// The order of the tests matters: RestoreGraphInstance is reached only with a non-null
	// instance that has the interface. On success the instance is kept and handed out through that
	// interface.
	if ( !pInterface || !RestoreGraphInstance( pInstance, hDef, &loadContext ) )
	{
		delete pInstance;
		return nullptr;
	}
	return pInterface;
}
