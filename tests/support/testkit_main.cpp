// Entry point of every test program.
#include <gtest/gtest.h>

#include "kovo0/memalloc.h"
#include "kovo0/platform.h"

int main( int argc, char **argv )
{
	EarlyInit_Kovo0();
	Plat_SetTestMode( true );
	CommandLine()->CreateCmdLine( argc, argv );
	testing::InitGoogleTest( &argc, argv );
	return RUN_ALL_TESTS();
}
