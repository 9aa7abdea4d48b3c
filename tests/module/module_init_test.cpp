// The module initialiser's order of units: the test domains with their cells and library come after the runtime and
// the type services and before the system's schema scope, the test enums after it, and the system unit last.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zelto_system/module/module_init.h"

namespace
{

std::vector<std::string> UnitNames()
{
	int32_t nCount = 0;
	const ZeltoModuleUnit_t *pUnits = ZeltoGetModuleUnits( &nCount );
	std::vector<std::string> names;
	for ( int32_t i = 0; i < nCount; ++i )
		names.push_back( pUnits[ i ].m_pszName );
	return names;
}

TEST( ModuleInit, UnitsRegisterInTheStatedOrderWithTheSystemUnitLast )
{
	const std::vector<std::string> names = UnitNames();
	// Each unit once.
	for ( size_t i = 0; i < names.size(); ++i )
		for ( size_t j = i + 1; j < names.size(); ++j )
			EXPECT_NE( names[ i ], names[ j ] );
	ASSERT_FALSE( names.empty() );
	EXPECT_EQ( names.front(), "EarlyInit_Kovo0" );
	EXPECT_EQ( names.back(), "ZeltoSystemStaticInit" );

	const std::vector<std::string> kInOrder = { "ZeltoSchemaInstall_StaticInit", "ZeltoResourceManifests_StaticInit", "ZeltoCursorTagCells_Register",
		"ZeltoStandardCells_Register", "ZeltoTestScriptLib_Register", "ZeltoMathlib_Register", "ZeltoArraylib_Register",
		"ZeltoSchemaScope_zelto_runtime_lib_StaticInit", "ZeltoBaseDomain_StaticInit", "ZeltoRegisterScopeTypeServices", "SimdConstants_StaticInit",
		"ZeltoTurtleGraphics_StaticInit", "ZeltoTestDomain_StaticInit", "ZeltoTestFuncsLibrary_Register", "ZeltoExampleSelectorCells_Register",
		"ZeltoSchemaScope_zelto_system_StaticInit", "ZeltoTestEnums_StaticInit", "ZeltoSystemStaticInit" };
	size_t nAt = 0;
	for ( const std::string &name : kInOrder )
	{
		size_t nFound = nAt;
		while ( nFound < names.size() && names[ nFound ] != name )
			++nFound;
		EXPECT_LT( nFound, names.size() ) << name << " missing or out of order";
		if ( nFound < names.size() )
			nAt = nFound;
	}
}

} // namespace
