// What the module answers the module loader about itself.
#include <dlfcn.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "zelto_system/module/module_properties.h"

namespace
{

// Checks indices 0 to 6 against a table in order, then asks for index 7, which has to be refused
// with the caller's struct left as it was.
TEST( ModuleProperties, SevenPropertiesThenNone )
{
	struct Case
	{
		uint32_t m_nKind;
		const char *m_pszText;
		uint64_t m_nInteger;
	};
	const Case kCases[] = { { 0, "Release", 0 }, { 1, nullptr, 0 }, { 1, nullptr, 1 }, { 0, "zelto_system", 0 }, { 1, nullptr, 0 }, { 1, nullptr, 1 },
		{ 1, nullptr, 2 } };
	for ( uint32_t i = 0; i < 7; ++i )
	{
		// Both fields start at 99, a value no row expects, so a call that answers true without
		// filling them fails the comparison.
		ZeltoBinaryPropertyValue_t value = { 99, 99 };
		ASSERT_TRUE( BinaryProperties_GetValue( i, &value ) ) << i;
		EXPECT_EQ( value.m_nKind, kCases[ i ].m_nKind ) << i;
		// A null text marks an integer row. In a text row m_nValue holds the address of a C
		// string, so it is cast back and compared by content.
		if ( kCases[ i ].m_pszText )
			EXPECT_STREQ( reinterpret_cast<const char *>( uintptr_t( value.m_nValue ) ), kCases[ i ].m_pszText ) << i;
		else
			EXPECT_EQ( value.m_nValue, kCases[ i ].m_nInteger ) << i;
	}
	ZeltoBinaryPropertyValue_t untouched = { 5, 6 };
	EXPECT_FALSE( BinaryProperties_GetValue( 7, &untouched ) );
	EXPECT_EQ( untouched.m_nValue, 5u );
	EXPECT_EQ( untouched.m_nKind, 6u );
}

TEST( ModuleProperties, TheLoadedModuleExportsThemWithItsMetadata )
{
	// RTLD_LOCAL keeps the module's symbols out of global lookup, so the exports are fetched
	// through this handle.
	void *pHandle = dlopen( ( std::string( ZELTO_BIN_DIR ) + "/libzelto_system.so" ).c_str(), RTLD_NOW | RTLD_LOCAL );
	ASSERT_NE( pHandle, nullptr ) << dlerror();
	auto pfnMetadata = reinterpret_cast<int32_t ( * )( const char ** )>( dlsym( pHandle, "ExtractModuleMetadata" ) );
	ASSERT_NE( pfnMetadata, nullptr );
	const char *pszText = nullptr;
	EXPECT_EQ( pfnMetadata( &pszText ), 0 );
	EXPECT_STREQ( pszText, "Inert VModuleMetadata" );
	EXPECT_NE( dlsym( pHandle, "BinaryProperties_GetValue" ), nullptr );
	dlclose( pHandle );
}

} // namespace
