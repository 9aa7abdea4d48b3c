// The element accessors of vector fields: both vector kinds, of values and of pointers, every operation, growth
// from external storage and the fixed-storage end; and the collection types operation 0 builds with them.
#include <string>
#include <vector>

#include "engine/schema_service.h"
#include "kovo0/bufferstring.h"
#include "kovo0/utlstring.h"
#include "testkit.h"
#include "zelto_system/values/schema_registration.h"
#include "zelto_system/values/schema_vector_glue.h"

namespace
{

// A record that owns heap text, with a count of live objects.
int g_nLive = 0;
struct CTestArg
{
	CTestArg() { ++g_nLive; }
	explicit CTestArg( const char *pszName ) : m_Name( pszName ) { ++g_nLive; }
	CTestArg( const CTestArg &other ) : m_Name( other.m_Name ), m_nValue( other.m_nValue ) { ++g_nLive; }
	CTestArg( CTestArg &&other ) noexcept : m_Name( std::move( other.m_Name ) ), m_nValue( other.m_nValue ) { ++g_nLive; }
	CTestArg &operator=( const CTestArg & ) = default;
	CTestArg &operator=( CTestArg && ) noexcept = default;
	~CTestArg() { --g_nLive; }

	CUtlString m_Name;
	int32_t m_nValue = -1;
};

} // namespace

// The text is held through one pointer, so the record may move bytewise (as CUtlVector elements must).
struct CTestBytewiseArg : CTestArg
{
	using CTestArg::CTestArg;
};
template <> struct CUtlBytewiseMovable<CTestBytewiseArg> : std::true_type
{
};

namespace
{

template <typename Vector> intptr_t Op( uint32_t nOperation, Vector &vector, int32_t i = 0, int32_t n = 0 )
{
	return ZeltoSchemaVectorAccessor<Vector>( nOperation, &vector, i, n );
}

template <typename Vector> std::vector<std::string> Names( Vector &vector )
{
	std::vector<std::string> names;
	for ( int i = 0; i < vector.Count(); ++i )
		names.push_back( vector[ i ].m_Name.Get() );
	return names;
}

template <typename Vector> std::vector<int> Values( Vector &vector )
{
	std::vector<int> values;
	for ( int i = 0; i < vector.Count(); ++i )
		values.push_back( vector[ i ] ? *vector[ i ] : 0 );
	return values;
}

template <typename Vector> void FillNames( Vector &vector, std::initializer_list<const char *> names )
{
	for ( const char *pszName : names )
		vector.AddToTail( std::decay_t<decltype( vector[ 0 ] )>( pszName ) );
}

// One body for both value-vector kinds.
template <typename Vector> void CheckValueVector()
{
	const int nLiveBefore = g_nLive;
	{
		Vector vector;
		FillNames( vector, { "a", "b", "c" } );
		EXPECT_EQ( Op( SCHEMA_COLLECTION_OP_COUNT, vector ), 3 );
		EXPECT_EQ( Op( SCHEMA_COLLECTION_OP_ELEMENT, vector, 1 ), reinterpret_cast<intptr_t>( &vector[ 1 ] ) );
		EXPECT_EQ( Op( SCHEMA_COLLECTION_OP_ELEMENT_CONST, vector, 2 ), reinterpret_cast<intptr_t>( &vector[ 2 ] ) );

		EXPECT_EQ( Op( SCHEMA_COLLECTION_OP_SWAP, vector, 0, 2 ), reinterpret_cast<intptr_t>( &vector ) );
		EXPECT_EQ( Names( vector ), ( std::vector<std::string>{ "c", "b", "a" } ) );

		// Insertion makes empty records, in the middle and at the end.
		EXPECT_EQ( Op( SCHEMA_COLLECTION_OP_INSERT, vector, 1, 2 ), reinterpret_cast<intptr_t>( &vector ) );
		EXPECT_EQ( Names( vector ), ( std::vector<std::string>{ "c", "", "", "b", "a" } ) );
		EXPECT_EQ( vector[ 1 ].m_nValue, -1 );
		Op( SCHEMA_COLLECTION_OP_INSERT, vector, 5, 1 );
		EXPECT_EQ( Names( vector ), ( std::vector<std::string>{ "c", "", "", "b", "a", "" } ) );
		EXPECT_EQ( g_nLive, nLiveBefore + 6 );

		// Removal destroys the removed records and moves the rest down.
		EXPECT_EQ( Op( SCHEMA_COLLECTION_OP_REMOVE, vector, 0, 3 ), reinterpret_cast<intptr_t>( &vector ) );
		EXPECT_EQ( Names( vector ), ( std::vector<std::string>{ "b", "a", "" } ) );
		EXPECT_EQ( g_nLive, nLiveBefore + 3 );

		EXPECT_EQ( Op( SCHEMA_COLLECTION_OP_SET_COUNT, vector, 5 ), reinterpret_cast<intptr_t>( &vector ) );
		EXPECT_EQ( Names( vector ), ( std::vector<std::string>{ "b", "a", "", "", "" } ) );
		EXPECT_EQ( vector[ 4 ].m_nValue, -1 );
		EXPECT_EQ( g_nLive, nLiveBefore + 5 );
		Op( SCHEMA_COLLECTION_OP_SET_COUNT, vector, 1 );
		EXPECT_EQ( Names( vector ), ( std::vector<std::string>{ "b" } ) );
		EXPECT_EQ( g_nLive, nLiveBefore + 1 );

		// Nothing for empty requests; -1 for unknown operations.
		Op( SCHEMA_COLLECTION_OP_INSERT, vector, 0, 0 );
		Op( SCHEMA_COLLECTION_OP_REMOVE, vector, 0, 0 );
		Op( SCHEMA_COLLECTION_OP_SWAP, vector, 0, 0 );
		EXPECT_EQ( Names( vector ), ( std::vector<std::string>{ "b" } ) );
		for ( uint32_t nOperation : { 7u, 8u, 0xffffffffu } )
			EXPECT_EQ( Op( nOperation, vector, 0, 1 ), -1 );
		EXPECT_EQ( vector.Count(), 1 );
	}
	EXPECT_EQ( g_nLive, nLiveBefore );
}

TEST( SchemaVectorGlue, ValueVectorsOfBothKindsCreateMoveAndDestroyTheirRecords )
{
	CheckValueVector<CUtlLeanVector<CTestArg>>();
	CheckValueVector<CUtlLeanVector<CTestBytewiseArg>>();
	CheckValueVector<CUtlVector<CTestBytewiseArg>>();
}

template <typename Vector> void CheckPointerVector()
{
	int values[ 3 ] = { 10, 20, 30 };
	Vector vector;
	for ( int &value : values )
		vector.AddToTail( &value );

	// Insert 2 at index 1 of 3: count 5, the old elements 1 and 2 now at 3 and 4, the new slots null.
	Op( SCHEMA_COLLECTION_OP_INSERT, vector, 1, 2 );
	EXPECT_EQ( Op( SCHEMA_COLLECTION_OP_COUNT, vector ), 5 );
	EXPECT_EQ( Values( vector ), ( std::vector<int>{ 10, 0, 0, 20, 30 } ) );
	EXPECT_EQ( vector[ 3 ], &values[ 1 ] );
	EXPECT_EQ( vector[ 4 ], &values[ 2 ] );

	Op( SCHEMA_COLLECTION_OP_SWAP, vector, 0, 4 );
	EXPECT_EQ( Values( vector ), ( std::vector<int>{ 30, 0, 0, 20, 10 } ) );
	Op( SCHEMA_COLLECTION_OP_REMOVE, vector, 1, 2 );
	EXPECT_EQ( Values( vector ), ( std::vector<int>{ 30, 20, 10 } ) );
	EXPECT_EQ( values[ 0 ] + values[ 1 ] + values[ 2 ], 60 ) << "removing a slot frees nothing";

	// Set count grows with null slots (a lean vector would leave them raw) and shrinks without touching targets.
	ZeltoSchemaSetVectorCount( &vector, 8 );
	EXPECT_EQ( vector.Count(), 8 );
	EXPECT_EQ( Values( vector ), ( std::vector<int>{ 30, 20, 10, 0, 0, 0, 0, 0 } ) );
	ZeltoSchemaSetVectorCount( &vector, 2 );
	EXPECT_EQ( Values( vector ), ( std::vector<int>{ 30, 20 } ) );
	EXPECT_EQ( Op( 7, vector ), -1 );
}

TEST( SchemaVectorGlue, PointerVectorsOfBothKindsMoveSlotsAndLeaveTargetsAlone )
{
	CheckPointerVector<CUtlVector<int *>>();
	CheckPointerVector<CUtlLeanVector<int *>>();
}

TEST( SchemaVectorGlue, VectorsOnExternalStorageGrowIntoTheirOwnBlockOrEndTheProcess )
{
	// Growable external storage: the elements are copied out into an owned block, the storage is left alone.
	CUtlLeanVectorFixedGrowable<CTestArg, 2> lean;
	FillNames( lean, { "x", "y" } );
	CUtlLeanVector<CTestArg> &base = lean;
	EXPECT_FALSE( base.IsMemoryOwned() );
	Op( SCHEMA_COLLECTION_OP_INSERT, base, 0, 3 );
	EXPECT_TRUE( base.IsMemoryOwned() );
	EXPECT_EQ( Names( base ), ( std::vector<std::string>{ "", "", "", "x", "y" } ) );

	CUtlVectorFixedGrowable<int *, 2> growable;
	CUtlVector<int *> &growableBase = growable;
	ZeltoSchemaSetVectorCount( &growableBase, 5 );
	EXPECT_EQ( growableBase.Count(), 5 );
	EXPECT_FALSE( growableBase.Memory().IsExternallyAllocated() );

	// Fixed external storage never grows: asking it for more ends the process instead of writing past it.
	CUtlVectorFixed<int *, 4> fixed;
	CUtlVector<int *> &fixedBase = fixed;
	ZeltoSchemaSetVectorCount( &fixedBase, 4 );
	EXPECT_EQ( fixedBase.Count(), 4 );
	EXPECT_EQ( testkit::ExpectFatal( [ & ] { ZeltoSchemaSetVectorCount( &fixedBase, 5 ); } ),
		"CUtlVector: fixed memory of 4 elements cannot hold 5\n" );
	EXPECT_EQ( testkit::ExpectFatal( [ & ] { Op( SCHEMA_COLLECTION_OP_INSERT, fixedBase, 0, 1 ); } ),
		"CUtlVector: fixed memory of 4 elements cannot hold 5\n" );
}

// A record with one vector of each kind, its field types built by the vector helper.
struct CTestOwner
{
	CUtlVector<CTestOwner *> m_Children;
	CUtlLeanVector<CTestArg> m_Args;
};

extern SchemaClassInfo_t g_SchemaClass_CTestOwner;
void ResolveOwnerTypes( CZeltoSchemaFieldTypes &types )
{
	types.Set( 0, ZeltoSchemaVectorType<CUtlVector<CTestOwner *>>( types, types.PointerTo( types.Class( "CTestOwner" ) ) ) );
	types.Set( 1, ZeltoSchemaVectorType<CUtlLeanVector<CTestArg>>( types, types.Atomic( "CTestArg", sizeof( CTestArg ), 8 ) ) );
}
SchemaFieldInfo_t g_TestOwnerFields[] = {
	ZELTO_SCHEMA_FIELD( CTestOwner, m_Children, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CTestOwner, m_Args, SCHEMA_BUILTIN_NONE ),
};
SchemaClassInfo_t g_SchemaClass_CTestOwner = ZeltoSchemaClassInfo<CTestOwner>( "CTestOwner", g_TestOwnerFields, SCHEMA_CLASS_FLAG_ALLOCATABLE,
	&ZeltoSchemaClassCallback<CTestOwner, g_SchemaClass_CTestOwner, ZELTO_SCHEMA_GLUE_FACTORY, &ResolveOwnerTypes> );

TEST( SchemaVectorGlue, OperationZeroDescribesVectorFieldsWithTheirAccessors )
{
	CSchemaService service;
	ISchemaTypeScope *pScope = service.FindOrCreateTypeScopeForModule( ZELTO_SCHEMA_MODULE_NAME, 0 );
	SchemaClassInfo_t *const classes[] = { &g_SchemaClass_CTestOwner, nullptr };
	CBufferString reason;
	ASSERT_TRUE( service.RegisterClasses( ZELTO_SCHEMA_MODULE_NAME, "test", pScope->GetBuiltinType( 0 ), SCHEMA_FORMAT_VERSION, classes,
		&reason ) )
		<< reason.Get();
	const SchemaClassInfo_t *pOwner = g_SchemaClass_CTestOwner.m_pBinding;

	const SchemaType_t *pChildren = pOwner->m_pFields[ 0 ].m_pType;
	ASSERT_NE( pChildren, nullptr );
	EXPECT_STREQ( pChildren->m_pszName, "CUtlVector" );
	EXPECT_EQ( pChildren->m_nSize, 24 );
	EXPECT_EQ( pChildren->m_nAlignment, 8 );
	EXPECT_EQ( pChildren->m_nElementSize, 8 );
	EXPECT_EQ( pChildren->m_pInner->m_nCategory, SCHEMA_TYPE_POINTER );
	EXPECT_EQ( pChildren->m_pInner->m_pInner->m_pClassInfo, pOwner );

	const SchemaType_t *pArgs = pOwner->m_pFields[ 1 ].m_pType;
	ASSERT_NE( pArgs, nullptr );
	EXPECT_STREQ( pArgs->m_pszName, "CUtlLeanVector" );
	EXPECT_EQ( pArgs->m_nSize, 16 );
	EXPECT_EQ( pArgs->m_nElementSize, int32_t( sizeof( CTestArg ) ) );

	// The service reaches the elements through the accessor alone.
	auto *pObject = static_cast<CTestOwner *>( ZeltoSchemaAllocateFromBinding( pOwner ) );
	void *pArgsField = reinterpret_cast<char *>( pObject ) + pOwner->m_pFields[ 1 ].m_nOffset;
	pArgs->m_pfnAccessor( SCHEMA_COLLECTION_OP_SET_COUNT, pArgsField, 2, 0 );
	EXPECT_EQ( pArgs->m_pfnAccessor( SCHEMA_COLLECTION_OP_COUNT, pArgsField, 0, 0 ), 2 );
	auto *pSecond = reinterpret_cast<CTestArg *>( pArgs->m_pfnAccessor( SCHEMA_COLLECTION_OP_ELEMENT, pArgsField, 1, 0 ) );
	pSecond->m_Name = "second";
	EXPECT_STREQ( pObject->m_Args[ 1 ].m_Name.Get(), "second" );
	pOwner->m_pfnCallback( SCHEMA_CLASS_OP_DELETE, pObject );
}

} // namespace
