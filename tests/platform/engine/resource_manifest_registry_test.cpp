// The manifest registry stand-in: modules by their registration words and manifests by their records, each held
// once; what it does not hold is reported on removal and changes nothing.
#include <gtest/gtest.h>

#include "engine/resource_manifest_registry.h"
#include "testkit.h"

namespace
{

TEST( ResourceManifestRegistry, HoldsModulesAndManifestsOnceAndReportsWhatItNeverHeld )
{
	CResourceManifestRegistry registry;
	uint32_t nWord = 0;
	uint32_t nOther = 0;
	ResourceManifestRegistration_t manifest = { "maps", 0 };
	ResourceManifestRegistration_t stranger = { "stranger", 0 };
	testkit::LogCapture log;
	registry.AddModule( &nWord );
	registry.AddModule( &nWord );
	registry.AddManifest( &manifest );
	EXPECT_TRUE( registry.HasModule( &nWord ) );
	EXPECT_EQ( registry.GetModuleCount(), 1 );
	EXPECT_EQ( manifest.m_bRegistered, 1 );
	EXPECT_TRUE( log.Records().empty() );

	registry.RemoveModule( &nOther );
	registry.RemoveManifest( &stranger );
	EXPECT_EQ( registry.GetModuleCount(), 1 );
	EXPECT_EQ( registry.GetManifestCount(), 1 );
	EXPECT_TRUE( log.Contains( "a module that never registered was removed" ) ) << log.AllText();
	EXPECT_TRUE( log.Contains( "manifest 'stranger' was never registered" ) ) << log.AllText();

	registry.RemoveManifest( &manifest );
	registry.RemoveModule( &nWord );
	EXPECT_FALSE( registry.HasModule( &nWord ) );
	EXPECT_EQ( registry.GetManifestCount(), 0 );
	EXPECT_EQ( registry.GetEventLog(), ( std::vector<std::string>{ "add module", "add module (again)", "add manifest maps", "remove module (unknown)",
										   "remove manifest stranger (unknown)", "remove manifest maps", "remove module" } ) );
}

} // namespace
