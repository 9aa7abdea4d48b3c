// Reads of reflected descriptions: derivation, allocation from a binding with its fatal ends, enumerator lookup;
// and the module's resource-manifest exports.
#include <string>

#include "testkit.h"
#include "zelto_system/module/module_init.h"
#include "zelto_system/module/resource_manifests.h"
#include "zelto_system/values/schema_registration.h"

namespace
{

// Fills the description by position, with a size and an alignment of 8. The base array is kept as
// a pointer, so it must outlive the result, and nBaseCount has to match its length.
SchemaClassInfo_t MakeClass( const char *pszName, const SchemaBaseClassInfo_t *pBases = nullptr, uint8_t nBaseCount = 0 )
{
	return SchemaClassInfo_t{ nullptr, pszName, 8, 0, 8, nBaseCount, nullptr, pBases, 0, nullptr, SCHEMA_CLASS_FLAG_ALLOCATABLE, nullptr, nullptr };
}

// The walk goes from a class to its first base and on from there. For Leaf and Root it visits
// Leaf, Middle and Root and succeeds on the third.
TEST( SchemaReads, IsDerivedFromFollowsFirstBasesAtOffsetZeroOnly )
{
	SchemaClassInfo_t root = MakeClass( "Root" );
	SchemaClassInfo_t other = MakeClass( "Other" );
	const SchemaBaseClassInfo_t middleBases[] = { { 0, &root } };
	SchemaClassInfo_t middle = MakeClass( "Middle", middleBases, 1 );
	// Other is a real base of Leaf but comes second, at offset 16, so the walk passes it by.
	const SchemaBaseClassInfo_t leafBases[] = { { 0, &middle }, { 16, &other } };
	SchemaClassInfo_t leaf = MakeClass( "Leaf", leafBases, 2 );
	// Root is the first base here but lies at offset 8, where a pointer to the object is not also
	// a pointer to the base.
	const SchemaBaseClassInfo_t shiftedBases[] = { { 8, &root } };
	SchemaClassInfo_t shifted = MakeClass( "Shifted", shiftedBases, 1 );

	struct Case
	{
		// A class counts as derived from itself, yet two null pointers give false, so null has to
		// be ruled out before the two are compared.
		const SchemaClassInfo_t *a, *b;
		bool m_bExpected;
	} cases[] = {
		{ &leaf, &leaf, true },
		{ &leaf, &middle, true },
		{ &leaf, &root, true },
		{ &root, &leaf, false },     // never upwards
		{ &leaf, &other, false },    // second bases are not followed
		{ &shifted, &shifted, true },
		{ &shifted, &root, false },  // a first base not at offset 0 ends the walk
		{ &other, &root, false },
		{ nullptr, &root, false },
		{ &leaf, nullptr, false },
		{ nullptr, nullptr, false },
	};
	for ( const Case &c : cases )
	{
		EXPECT_EQ( ZeltoSchemaIsDerivedFrom( c.a, c.b ), c.m_bExpected )
			<< ( c.a ? c.a->m_pszName : "null" ) << " from " << ( c.b ? c.b->m_pszName : "null" );
	}
}

// A callback that creates a 64-byte block, or nothing.
intptr_t NewBlock( uint32_t nOperation, void * )
{
	// The block is 64 bytes whatever size the description states, and any operation other than
	// creation answers 0.
	return nOperation == SCHEMA_CLASS_OP_NEW ? reinterpret_cast<intptr_t>( new char[ 64 ] ) : 0;
}
// Has a callback but creates nothing, which must end with the same text as having no callback at
// all.
intptr_t NewNothing( uint32_t, void * ) { return 0; }

SchemaClassInfo_t AllocationClass( int32_t nSize, uint8_t nAlignment, uint32_t nFlags, SchemaClassCallback_t pfnCallback )
{
	return SchemaClassInfo_t{ nullptr, "CAllocTest", nSize, 0, nAlignment, 0, nullptr, nullptr, 0, nullptr, nFlags, pfnCallback, nullptr };
}

// Size and alignment decide together. A size of 64 is a multiple of 16, so alignment 16 passes; 24
// leaves a remainder of 8, so it allows alignment 8 but not 16. Alignment 32 needs the
// over-aligned flag even for size 64.
TEST( SchemaReads, AllocateFromBindingChecksFlagsThenAlignmentThenTheCallback )
{
	const char *const kNotAllowed = "Class does not allow allocation from its schema binding: CAllocTest\n";
	const char *const kAlignment = "Not safe to 'new' this class due to alignment requirements: CAllocTest\n";
	// This text belongs to a missing callback or one that returns nothing. A class with the
	// abstract flag set is stopped by the flags and gets the "does not allow allocation" text.
	const char *const kAbstract = "Cannot allocate abstract class: CAllocTest\n";
	const uint32_t kOk = SCHEMA_CLASS_FLAG_ALLOCATABLE;
	struct Case
	{
		int32_t m_nSize;
		uint8_t m_nAlignment;
		uint32_t m_nFlags;
		SchemaClassCallback_t m_pfnCallback;
		const char *m_pFatal; // null: allocates
	} cases[] = {
		{ 64, 8, 0, &NewBlock, kNotAllowed },
		{ 64, 8, kOk | SCHEMA_CLASS_FLAG_NO_SCHEMA_ALLOCATION, &NewBlock, kNotAllowed },
		{ 64, 8, kOk | SCHEMA_CLASS_FLAG_ABSTRACT, &NewBlock, kNotAllowed },
		{ 64, 8, SCHEMA_CLASS_FLAG_ABSTRACT, &NewBlock, kNotAllowed },
		{ 64, 8, kOk | 0x1 | 0x4 | 0x400, &NewBlock, nullptr }, // other bits do not matter
		{ 64, 16, kOk, &NewBlock, nullptr },                       // a multiple of 16 may be 16-aligned
		{ 24, 16, kOk, &NewBlock, kAlignment },                    // any other size only 8-aligned
		{ 24, 8, kOk, &NewBlock, nullptr },
		{ 64, 32, kOk, &NewBlock, kAlignment },
		{ 64, 32, kOk | SCHEMA_CLASS_FLAG_OVERALIGNED_NEW_OK, &NewBlock, nullptr },
		{ 64, SCHEMA_CLASS_ALIGNMENT_UNSET, kOk, &NewBlock, kAlignment },
		{ 64, 8, kOk, nullptr, kAbstract },
		{ 64, 8, kOk, &NewNothing, kAbstract },
		{ 64, 32, kOk, nullptr, kAbstract }, // without a callback the alignment is not looked at
	};
	for ( const Case &c : cases )
	{
		SchemaClassInfo_t info = AllocationClass( c.m_nSize, c.m_nAlignment, c.m_nFlags, c.m_pfnCallback );
		SCOPED_TRACE( "size " + std::to_string( c.m_nSize ) + " alignment " + std::to_string( c.m_nAlignment ) + " flags " +
			std::to_string( c.m_nFlags ) );
		if ( c.m_pFatal )
		{
			// The whole message is compared, including the class name and the line end, so a case
			// that fails for another reason does not pass.
			EXPECT_EQ( testkit::ExpectFatal( [ & ] { ZeltoSchemaAllocateFromBinding( &info ); } ), c.m_pFatal );
			continue;
		}
		// The cast back to char matches the array NewBlock made, as delete[] needs the type that
		// was allocated.
		char *pObject = static_cast<char *>( ZeltoSchemaAllocateFromBinding( &info ) );
		EXPECT_NE( pObject, nullptr );
		delete[] pObject;
	}
	// A null binding has no name to print, so the message uses a placeholder and nothing is read
	// through the pointer.
	EXPECT_EQ( testkit::ExpectFatal( [] { ZeltoSchemaAllocateFromBinding( nullptr ); } ),
		"Class does not allow allocation from its schema binding: <no class>\n" );
}

// "Square" appears twice, with the values 1 and 3, and differs from "square" by case alone. The
// first shows which duplicate wins, the second that case counts.
const SchemaEnumeratorInfo_t kShapes[] = {
	{ "Circle", 0, 0, nullptr },
	{ "Square", 1, 0, nullptr },
	{ "square", 2, 0, nullptr },
	{ "Square", 3, 0, nullptr },
};

TEST( SchemaReads, FindEnumeratorMatchesNamesExactlyAndTakesTheFirst )
{
	const SchemaEnumInfo_t shapes = { nullptr, "Shape_t", 4, 4, 0, 4, kShapes, 0, nullptr, nullptr };
	struct Case
	{
		const char *m_pName;
		const SchemaEnumeratorInfo_t *m_pExpected;
	} cases[] = {
		{ "Circle", &kShapes[ 0 ] },
		{ "Square", &kShapes[ 1 ] },
		{ "square", &kShapes[ 2 ] },
		{ "SQUARE", nullptr },
		{ "Squar", nullptr },
		{ "", nullptr },
		{ nullptr, nullptr },
	};
	// Compares addresses and not values, so the result must be the entry within the table itself
	// and the two "Square" entries can be told apart.
	for ( const Case &c : cases )
		EXPECT_EQ( ZeltoSchemaFindEnumerator( &shapes, c.m_pName ), c.m_pExpected ) << ( c.m_pName ? c.m_pName : "(null)" );

	// A count of 0 never reads the enumerators.
	const SchemaEnumInfo_t empty = { nullptr, "Empty_t", 4, 4, 0, 0, reinterpret_cast<const SchemaEnumeratorInfo_t *>( 16 ), 0, nullptr,
		nullptr };
	// The enumerator pointer is the made-up address 16, so reading even one entry would most
	// likely crash the test.
	EXPECT_EQ( ZeltoSchemaFindEnumerator( &empty, "Circle" ), nullptr );
	EXPECT_EQ( ZeltoSchemaFindEnumerator( nullptr, "Circle" ), nullptr );
}

TEST( ResourceManifests, TheModuleHasNoneAndItsProviderProvidesNothing )
{
	ZeltoModuleStaticInit();
	EXPECT_EQ( GetResourceManifestCount(), 0 );
	// Both slots start with a non-null mark, the array's own address, so that even a null written
	// into the first one would be noticed.
	const void *manifests[ 2 ] = { &manifests, &manifests };
	EXPECT_EQ( GetResourceManifests( manifests, 2 ), 0 );
	EXPECT_EQ( manifests[ 0 ], &manifests ) << "nothing written";

	EXPECT_EQ( CBaseVModuleMetadataProvider::GetListHead(), &g_ModuleMetadataProvider_ResourceManifests );
	int metadata = 0;
	// The provider reports success with 1 while the metadata it was handed stays 0: having nothing
	// to provide is not a failure.
	EXPECT_EQ( g_ModuleMetadataProvider_ResourceManifests.ProvideMetadata( &metadata ), 1 );
	EXPECT_EQ( metadata, 0 );
}

} // namespace
