/*
 * Checks that one text yields both a case-sensitive and a case-insensitive symbol, and that empty
 * or null text gives null ones.
 */
#include "testkit.h"
#include "zelto_system/values/zelto_symbol.h"

namespace
{

TEST( ZeltoSymbol, BothSymbolsFromOneText )
{
	ZeltoSymbol_t name( "OnTrigger" );
	EXPECT_STREQ( name.String(), "OnTrigger" );
	EXPECT_EQ( name.m_SymbolCaseSensitive, _MakeGlobalSymbolCaseSensitive( "OnTrigger" ) );
	EXPECT_NE( name.m_SymbolCaseSensitive, _MakeGlobalSymbolCaseSensitive( "ONTRIGGER" ) );
	EXPECT_EQ( name.m_Symbol, _MakeGlobalSymbol( "ontrigger" ) );
	EXPECT_FALSE( name.IsEmpty() );

	// Reuses the object that held OnTrigger, so a symbol left over from that text would fail here.
	name.SetText( "" );
	EXPECT_TRUE( name.IsEmpty() );
	EXPECT_TRUE( name.m_Symbol.IsNull() );
	EXPECT_STREQ( name.String(), "" );
	name.SetText( nullptr );
	EXPECT_TRUE( name.m_SymbolCaseSensitive.IsNull() );
	EXPECT_TRUE( ZeltoSymbol_t().IsEmpty() );
}

} // namespace
