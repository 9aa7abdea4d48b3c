// The schema service of the test process, and the module's installation set aside.
#include "module_schema.h"

#include <gtest/gtest.h>

#include "engine/schema_service.h"
#include "zelto_system/module/module_init.h"
#include "zelto_system/module/schema_scopes.h"
#include "zelto_system/values/schema_registration.h"

namespace testkit
{

namespace
{

// Calls fn for every class and every enum description of the module's scopes, in a fixed order.
template <typename ClassFn, typename EnumFn> void ForEachDescription( ClassFn &&fnClass, EnumFn &&fnEnum )
{
	// The order must stay the same from walk to walk: NoModuleSchema saves the bindings by
	// position in one walk and puts them back by position in another.
	for ( const ZeltoSchemaScopeContents_t *pContents :
		{ &CSchemaRegistration_zelto_system::GetContents(), &CSchemaRegistration_zelto_runtime_lib::GetContents() } )
	{
		// Each list ends at a null entry; a scope whose list pointer is null has nothing to visit
		// and is skipped.
		for ( SchemaClassInfo_t *const *pp = pContents->m_ppClasses; pp && *pp; ++pp )
			fnClass( **pp );
		for ( SchemaEnumInfo_t *const *pp = pContents->m_ppEnums; pp && *pp; ++pp )
			fnEnum( **pp );
	}
}

} // namespace

CSchemaService &ModuleSchema()
{
	static CSchemaService s_Service;
	ZeltoModuleStaticInit();
	// Runs on later calls too, so the install has to answer 1 again when the data are already in
	// s_Service.
	EXPECT_EQ( InstallSchemaBindings( SCHEMA_SERVICE_INTERFACE_VERSION, &s_Service ), 1 );
	EXPECT_EQ( g_pSchemaService, &s_Service ) << "the module's schema data are installed into another service: a test left it so";
	return s_Service;
}

NoModuleSchema::NoModuleSchema() : m_pService( g_pSchemaService ), m_bInstalled( g_bZeltoSchemaInstalled )
{
	ZeltoModuleStaticInit();
	ForEachDescription(
		[ this ]( SchemaClassInfo_t &c )
		{
			// A description with no binding saves a null, which keeps the positions in step.
			m_ClassBindings.push_back( c.m_pBinding );
			c.m_pBinding = nullptr;
		},
		[ this ]( SchemaEnumInfo_t &e )
		{
			m_EnumBindings.push_back( e.m_pBinding );
			e.m_pBinding = nullptr;
		} );
	g_pSchemaService = nullptr;
	g_bZeltoSchemaInstalled = false;
}

NoModuleSchema::~NoModuleSchema()
{
	size_t nClass = 0, nEnum = 0;
	// Overwrites whatever a service of the test's own wrote in the meantime; the third class
	// description, for instance, gets m_ClassBindings[2] back.
	ForEachDescription( [ & ]( SchemaClassInfo_t &c ) { c.m_pBinding = m_ClassBindings[ nClass++ ]; },
		[ & ]( SchemaEnumInfo_t &e ) { e.m_pBinding = m_EnumBindings[ nEnum++ ]; } );
	g_pSchemaService = m_pService;
	g_bZeltoSchemaInstalled = m_bInstalled;
}

} // namespace testkit
