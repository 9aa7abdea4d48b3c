// The class-callback template on small reflected classes: every operation of the three glue kinds, field-type
// resolution through the stand-in service, polymorphic bindings, over-aligned classes.
#include <cstring>
#include <memory>
#include <string>

#include "engine/schema_service.h"
#include "kovo0/bufferstring.h"
#include "kovo0/utlstring.h"
#include "testkit.h"
#include "zelto_system/values/schema_glue.h"
#include "zelto_system/values/schema_registration.h"

namespace
{

// ---------------------------------------------------------------------------------------------------------------
// Test classes and their descriptions, one line of glue each.

int g_nLiveRecords = 0;

// Counts its live objects, which lets the tests prove that a constructor or destructor ran. An
// implicit copy would skip the increment and still run the decrement, so no record is copied here.
struct CTestRecord
{
	CTestRecord() { ++g_nLiveRecords; }
	~CTestRecord() { --g_nLiveRecords; }
	// Both initialisers differ from zeroed memory, so finding them in an object shows that it was
	// really constructed.
	CUtlString m_Name = "default name";
	int32_t m_nValue = 7;
};

enum TestColour_t : int32_t
{
	TEST_RED,
	TEST_GREEN
};

// Fields of every kind operation 0 can resolve.
struct CTestHolder
{
	CTestRecord m_Record;
	CTestRecord *m_pRecord = nullptr;
	TestColour_t m_nColour = TEST_RED;
	int32_t m_nCount = 0;
	// A plain pointer in C++. Its schema type, a CStrongHandle of CTestRecord, comes from
	// ResolveHolderTypes alone.
	void *m_hHandle = nullptr;
	// Raw bytes with the size that the resolver gives for a CUtlVector. No vector is ever built in
	// them, so nothing here may use them as one.
	uint8_t m_Vector[ 24 ] = {};
};

// Empty on purpose: its description has metadata but no fields, and its glue answers for nothing
// but the binding.
struct CTestLibrary
{
};

// Declared ahead of their definitions because the two sides need each other: the callback template
// takes the description as an argument, and the description's initialiser takes the address of
// that callback.
extern SchemaClassInfo_t g_SchemaClass_CTestRecord;
extern SchemaClassInfo_t g_SchemaClass_CTestHolder;

// Index 0 is the position of m_Name in g_TestRecordFields. m_nValue needs no entry, as its builtin
// id already names its type.
void ResolveRecordTypes( CZeltoSchemaFieldTypes &types ) { types.Set( 0, types.Atomic( "CUtlString", 8, 8 ) ); }

// The tests need only its address, which must come back unchanged as the accessor of the
// collection type.
intptr_t DummyAccessor( uint32_t, void *, int32_t, int32_t ) { return -1; }

// The indices are positions in g_TestHolderFields, so a change of order there has to be repeated
// here. Index 3 is missing because m_nCount is a builtin.
void ResolveHolderTypes( CZeltoSchemaFieldTypes &types )
{
	types.Set( 0, types.Class( "CTestRecord" ) );
	types.Set( 1, types.PointerTo( types.Class( "CTestRecord" ) ) );
	types.Set( 2, types.Enum( "TestColour_t" ) );
	types.Set( 4, types.Template( "CStrongHandle", 8, 8, types.Class( "CTestRecord" ) ) );
	types.Set( 5, types.Collection( "CUtlVector", 24, 8, sizeof( CTestRecord ), types.Class( "CTestRecord" ), &DummyAccessor ) );
}

// SCHEMA_BUILTIN_NONE marks a field whose type the resolver has to supply. Without an entry there,
// such a field would have no source for its type.
SchemaFieldInfo_t g_TestRecordFields[] = {
	ZELTO_SCHEMA_FIELD( CTestRecord, m_Name, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CTestRecord, m_nValue, SCHEMA_BUILTIN_INT32 ),
};
// Factory glue is the kind that also creates and destroys objects, and it is paired here with the
// flag that permits allocation.
SchemaClassInfo_t g_SchemaClass_CTestRecord = ZeltoSchemaClassInfo<CTestRecord>( "CTestRecord", g_TestRecordFields,
	SCHEMA_CLASS_FLAG_ALLOCATABLE, &ZeltoSchemaClassCallback<CTestRecord, g_SchemaClass_CTestRecord, ZELTO_SCHEMA_GLUE_FACTORY, &ResolveRecordTypes> );

const SchemaMetadataEntry_t kCountMetadata[] = { { "MPropertyFriendlyName", nullptr } };
SchemaFieldInfo_t g_TestHolderFields[] = {
	ZELTO_SCHEMA_FIELD( CTestHolder, m_Record, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CTestHolder, m_pRecord, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CTestHolder, m_nColour, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD_META( CTestHolder, m_nCount, SCHEMA_BUILTIN_INT32, kCountMetadata ),
	ZELTO_SCHEMA_FIELD( CTestHolder, m_hHandle, SCHEMA_BUILTIN_NONE ),
	ZELTO_SCHEMA_FIELD( CTestHolder, m_Vector, SCHEMA_BUILTIN_NONE ),
};
// Glue of this kind resolves field types and answers the binding, but refuses to create or
// destroy, in line with its no-allocation flag.
SchemaClassInfo_t g_SchemaClass_CTestHolder = ZeltoSchemaClassInfo<CTestHolder>( "CTestHolder", g_TestHolderFields,
	SCHEMA_CLASS_FLAG_NO_SCHEMA_ALLOCATION,
	&ZeltoSchemaClassCallback<CTestHolder, g_SchemaClass_CTestHolder, ZELTO_SCHEMA_GLUE_FIELD_TYPES, &ResolveHolderTypes> );

const SchemaMetadataEntry_t kLibraryMetadata[] = { { "MPropertyDescription", nullptr } };
// Binding glue has no resolver, so operation 0 answers 0 for this class.
SchemaClassInfo_t g_SchemaClass_CTestLibrary = ZeltoSchemaClassInfo<CTestLibrary>( "CTestLibrary", SCHEMA_CLASS_FLAG_NO_SCHEMA_ALLOCATION,
	&ZeltoSchemaClassCallback<CTestLibrary, g_SchemaClass_CTestLibrary, ZELTO_SCHEMA_GLUE_BINDING>,
	ZeltoSchemaClassExtras_t{}.WithMetadata( kLibraryMetadata ) );

// A polymorphic pair: each object names its own class's binding.
extern SchemaClassInfo_t g_SchemaClass_CTestShape;
extern SchemaClassInfo_t g_SchemaClass_CTestSquare;

// The virtual functions put a table pointer in front of m_nSides, which is why its offset is
// expected to be 8 and not 0.
class CTestShape
{
public:
	virtual ~CTestShape() = default;
	// Reads m_pBinding at the time of the call, so the answer follows the latest registration. The
	// override in the derived class lets the callback of CTestShape name the real class of an
	// object it is given.
	virtual const SchemaClassInfo_t *GetSchemaClassBinding() const { return g_SchemaClass_CTestShape.m_pBinding; }
	int32_t m_nSides = 0;
};

class CTestSquare : public CTestShape
{
public:
	// The base leaves m_nSides at 0, so a 4 seen through a base pointer proves that this
	// constructor ran.
	CTestSquare() { m_nSides = 4; }
	const SchemaClassInfo_t *GetSchemaClassBinding() const override { return g_SchemaClass_CTestSquare.m_pBinding; }
	float m_flSide = 1.0f;
};

SchemaFieldInfo_t g_TestShapeFields[] = { ZELTO_SCHEMA_FIELD( CTestShape, m_nSides, SCHEMA_BUILTIN_INT32 ) };
// No resolver is passed: the one field is a builtin. This makes it the case of factory glue that
// answers operation 0 with 0.
SchemaClassInfo_t g_SchemaClass_CTestShape = ZeltoSchemaClassInfo<CTestShape>( "CTestShape", g_TestShapeFields, SCHEMA_CLASS_FLAG_ALLOCATABLE,
	&ZeltoSchemaClassCallback<CTestShape, g_SchemaClass_CTestShape, ZELTO_SCHEMA_GLUE_FACTORY> );

// Lists only what the class adds. The inherited m_nSides is reached through the entry in
// kTestSquareBases.
SchemaFieldInfo_t g_TestSquareFields[] = { ZELTO_SCHEMA_FIELD( CTestSquare, m_flSide, SCHEMA_BUILTIN_FLOAT32 ) };
const SchemaBaseClassInfo_t kTestSquareBases[] = { { 0, &g_SchemaClass_CTestShape } };
SchemaClassInfo_t g_SchemaClass_CTestSquare = ZeltoSchemaClassInfo<CTestSquare>( "CTestSquare", g_TestSquareFields,
	SCHEMA_CLASS_FLAG_ALLOCATABLE, &ZeltoSchemaClassCallback<CTestSquare, g_SchemaClass_CTestSquare, ZELTO_SCHEMA_GLUE_FACTORY>,
	ZeltoSchemaClassExtras_t{}.WithBases( kTestSquareBases ) );

// Sixteen floats fill exactly one 64-byte unit. Only the first element is 1.0, the rest are zero.
struct alignas( 64 ) CTestAligned
{
	float m_Values[ 16 ] = { 1.0f };
};
// Alignment of 64 is more than plain operator new has to provide, and the class states through the
// second flag that allocating it is fine all the same.
SchemaClassInfo_t g_SchemaClass_CTestAligned = ZeltoSchemaClassInfo<CTestAligned>( "CTestAligned",
	SCHEMA_CLASS_FLAG_ALLOCATABLE | SCHEMA_CLASS_FLAG_OVERALIGNED_NEW_OK,
	&ZeltoSchemaClassCallback<CTestAligned, g_SchemaClass_CTestAligned, ZELTO_SCHEMA_GLUE_FACTORY> );

const SchemaEnumeratorInfo_t kColours[] = { { "TEST_RED", TEST_RED, 0, nullptr }, { "TEST_GREEN", TEST_GREEN, 0, nullptr } };
SchemaEnumInfo_t g_SchemaEnum_TestColour_t = { nullptr, "TestColour_t", 4, 4, 0, 2, kColours, 0, nullptr, nullptr };

// Goes straight to the callback of the description, with no service in between. An omitted
// argument arrives as null.
intptr_t Call( const SchemaClassInfo_t &info, uint32_t nOperation, void *pArgument = nullptr )
{
	return info.m_pfnCallback( nOperation, pArgument );
}

// Registers the test classes with a fresh stand-in service.
struct SchemaGlueTest : ::testing::Test
{
	// Each test gets a new service, but the descriptions are globals shared by all the tests.
	// Bindings are therefore read from m_pBinding within each test and not kept from an earlier
	// one.
	SchemaGlueTest()
	{
		ISchemaTypeScope *pScope = m_Service.FindOrCreateTypeScopeForModule( ZELTO_SCHEMA_MODULE_NAME, 0 );
		SchemaType_t *pScopeType = pScope->GetBuiltinType( SCHEMA_BUILTIN_VOID );
		SchemaEnumInfo_t *const enums[] = { &g_SchemaEnum_TestColour_t, nullptr };
		m_Service.RegisterEnums( ZELTO_SCHEMA_MODULE_NAME, "test", pScopeType, SCHEMA_FORMAT_VERSION, enums );
		// The list ends with nullptr, as no count is passed. The record comes ahead of the holder
		// that refers to it, and the base class ahead of the derived one.
		SchemaClassInfo_t *const classes[] = { &g_SchemaClass_CTestRecord, &g_SchemaClass_CTestHolder, &g_SchemaClass_CTestLibrary,
			&g_SchemaClass_CTestShape, &g_SchemaClass_CTestSquare, &g_SchemaClass_CTestAligned, nullptr };
		CBufferString reason;
		// The result is kept for the tests to assert, because the fatal assertions of the test
		// library return from the function and so cannot be used in a constructor.
		m_bRegistered = m_Service.RegisterClasses( ZELTO_SCHEMA_MODULE_NAME, "test", pScopeType, SCHEMA_FORMAT_VERSION, classes, &reason );
		// The reason buffer is a local, so its text is copied into the fixture to outlive the
		// constructor.
		m_Reason = reason.Get();
	}

	CSchemaService m_Service;
	bool m_bRegistered;
	std::string m_Reason;
};

// Looks at the descriptions alone, so unlike the other tests it does not require that registration
// succeeded.
TEST_F( SchemaGlueTest, DescriptionsCarryLayoutFieldsBasesAndMetadataOfTheClass )
{
	const SchemaClassInfo_t &holder = g_SchemaClass_CTestHolder;
	EXPECT_STREQ( holder.m_pszName, "CTestHolder" );
	EXPECT_EQ( holder.m_nSize, int32_t( sizeof( CTestHolder ) ) );
	EXPECT_EQ( holder.m_nAlignment, alignof( CTestHolder ) );
	ASSERT_EQ( holder.m_nFieldCount, 6 );
	// Field 3 is the one declared with metadata, which lets the checks below cover offset, builtin
	// id and metadata on a single field.
	EXPECT_STREQ( holder.m_pFields[ 3 ].m_pszName, "m_nCount" );
	EXPECT_EQ( holder.m_pFields[ 3 ].m_nOffset, int32_t( offsetof( CTestHolder, m_nCount ) ) );
	EXPECT_EQ( holder.m_pFields[ 3 ].m_nBuiltinType, SCHEMA_BUILTIN_INT32 );
	EXPECT_EQ( holder.m_pFields[ 3 ].m_nMetadataCount, 1 );
	// Compares addresses: the description refers to the array it was given and makes no copy of
	// it.
	EXPECT_EQ( holder.m_pFields[ 3 ].m_pMetadata, kCountMetadata );

	// Offsets of a polymorphic class count its virtual table.
	EXPECT_EQ( g_SchemaClass_CTestShape.m_pFields[ 0 ].m_nOffset, 8 );
	EXPECT_EQ( g_SchemaClass_CTestSquare.m_nBaseCount, 1 );
	EXPECT_EQ( g_SchemaClass_CTestSquare.m_pBases[ 0 ].m_pClass, &g_SchemaClass_CTestShape );
	EXPECT_EQ( g_SchemaClass_CTestLibrary.m_nFieldCount, 0 );
	EXPECT_EQ( g_SchemaClass_CTestLibrary.m_nMetadataCount, 1 );
	EXPECT_EQ( g_SchemaClass_CTestAligned.m_nAlignment, 64 );
}

TEST_F( SchemaGlueTest, OperationZeroResolvesEveryKindOfFieldTypeAtRegistration )
{
	ASSERT_TRUE( m_bRegistered ) << m_Reason;
	const SchemaClassInfo_t *pHolder = g_SchemaClass_CTestHolder.m_pBinding;
	ASSERT_NE( pHolder, nullptr );
	const SchemaClassInfo_t *pRecord = g_SchemaClass_CTestRecord.m_pBinding;
	// One row for each field. The pointer type has an empty name, since its identity lies in its
	// inner type, and field 3 gets its type without any entry in the resolver.
	struct Case
	{
		int m_nField;
		SchemaTypeCategory_t m_nCategory;
		const char *m_pName;
	} cases[] = {
		{ 0, SCHEMA_TYPE_DECLARED_CLASS, "CTestRecord" },
		{ 1, SCHEMA_TYPE_POINTER, "" },
		{ 2, SCHEMA_TYPE_DECLARED_ENUM, "TestColour_t" },
		{ 3, SCHEMA_TYPE_BUILTIN, "int32" },
		{ 4, SCHEMA_TYPE_ATOMIC_TEMPLATE, "CStrongHandle" },
		{ 5, SCHEMA_TYPE_COLLECTION, "CUtlVector" },
	};
	for ( const Case &c : cases )
	{
		const SchemaType_t *pType = pHolder->m_pFields[ c.m_nField ].m_pType;
		ASSERT_NE( pType, nullptr ) << c.m_nField;
		EXPECT_EQ( pType->m_nCategory, c.m_nCategory ) << c.m_nField;
		EXPECT_STREQ( pType->m_pszName, c.m_pName ) << c.m_nField;
	}
	EXPECT_EQ( pHolder->m_pFields[ 0 ].m_pType->m_pClassInfo, pRecord );
	// The pointer leads to the very type object of field 0, because both came from asking for the
	// class "CTestRecord".
	EXPECT_EQ( pHolder->m_pFields[ 1 ].m_pType->m_pInner, pHolder->m_pFields[ 0 ].m_pType );
	EXPECT_EQ( pHolder->m_pFields[ 2 ].m_pType->m_pEnumInfo, g_SchemaEnum_TestColour_t.m_pBinding );
	EXPECT_EQ( pHolder->m_pFields[ 5 ].m_pType->m_nElementSize, int32_t( sizeof( CTestRecord ) ) );
	EXPECT_EQ( pHolder->m_pFields[ 5 ].m_pType->m_pfnAccessor, &DummyAccessor );
	EXPECT_EQ( pRecord->m_pFields[ 0 ].m_pType->m_nCategory, SCHEMA_TYPE_ATOMIC );
	// The descriptions themselves keep no types.
	for ( const SchemaFieldInfo_t &field : g_TestHolderFields )
		EXPECT_EQ( field.m_pType, nullptr );

	// Operation 0 answers with the binding it was given; without a resolver (or for binding-only glue) with 0.
	SchemaClassInfo_t scratch = *pHolder;
	// The scratch copy has an address of its own, so this answer shows that the argument is
	// returned and not the registered binding.
	EXPECT_EQ( Call( g_SchemaClass_CTestHolder, SCHEMA_CLASS_OP_RESOLVE_FIELD_TYPES, &scratch ), reinterpret_cast<intptr_t>( &scratch ) );
	EXPECT_EQ( Call( g_SchemaClass_CTestShape, SCHEMA_CLASS_OP_RESOLVE_FIELD_TYPES, &scratch ), 0 );
	EXPECT_EQ( Call( g_SchemaClass_CTestLibrary, SCHEMA_CLASS_OP_RESOLVE_FIELD_TYPES, &scratch ), 0 );
}

TEST_F( SchemaGlueTest, FactoryOperationsCreateDestroyAndConstructInPlace )
{
	ASSERT_TRUE( m_bRegistered ) << m_Reason;
	const SchemaClassInfo_t &info = g_SchemaClass_CTestRecord;

	// The answer of the callback is an integer that carries the address of the new object, hence
	// the cast.
	auto *pRecord = reinterpret_cast<CTestRecord *>( Call( info, SCHEMA_CLASS_OP_NEW ) );
	ASSERT_NE( pRecord, nullptr );
	EXPECT_STREQ( pRecord->m_Name.Get(), "default name" );
	EXPECT_EQ( pRecord->m_nValue, 7 );
	// Expects the count to start at zero. It is global, so every test has to destroy the records
	// it creates or this one fails.
	EXPECT_EQ( g_nLiveRecords, 1 );
	EXPECT_EQ( Call( info, SCHEMA_CLASS_OP_DELETE, pRecord ), 1 );
	EXPECT_EQ( g_nLiveRecords, 0 );
	EXPECT_EQ( Call( info, SCHEMA_CLASS_OP_DELETE, nullptr ), 1 ) << "null is nothing to delete";

	alignas( CTestRecord ) unsigned char storage[ sizeof( CTestRecord ) ];
	// Fills the storage with a pattern that is neither zero nor a default, so the 7 read below can
	// only come from the constructor.
	memset( storage, 0xcd, sizeof( storage ) );
	EXPECT_EQ( Call( info, SCHEMA_CLASS_OP_CONSTRUCT, storage ), reinterpret_cast<intptr_t>( storage ) );
	EXPECT_EQ( reinterpret_cast<CTestRecord *>( storage )->m_nValue, 7 );
	EXPECT_EQ( g_nLiveRecords, 1 );
	// Runs the destructor and leaves the memory alone. The storage is a local array, so the delete
	// operation, which also frees, would be wrong for it.
	EXPECT_EQ( Call( info, SCHEMA_CLASS_OP_DESTRUCT, storage ), 1 );
	EXPECT_EQ( g_nLiveRecords, 0 );

	// The module's allocation path ends in the same callback.
	auto *pAllocated = static_cast<CTestRecord *>( ZeltoSchemaAllocateFromBinding( info.m_pBinding ) );
	EXPECT_EQ( pAllocated->m_nValue, 7 );
	Call( info, SCHEMA_CLASS_OP_DELETE, pAllocated );

	// Over-aligned classes keep their alignment.
	void *pAligned = ZeltoSchemaAllocateFromBinding( g_SchemaClass_CTestAligned.m_pBinding );
	EXPECT_EQ( reinterpret_cast<uintptr_t>( pAligned ) % 64, 0u );
	// Shows that the aligned memory holds a constructed object and was not just reserved.
	EXPECT_EQ( static_cast<CTestAligned *>( pAligned )->m_Values[ 0 ], 1.0f );
	EXPECT_EQ( Call( g_SchemaClass_CTestAligned, SCHEMA_CLASS_OP_DELETE, pAligned ), 1 );
}

TEST_F( SchemaGlueTest, OperationsOutsideAGlueKindAnswerZero )
{
	ASSERT_TRUE( m_bRegistered ) << m_Reason;
	// The holder contains a CTestRecord, so it counts as one live record itself.
	CTestHolder holder;
	for ( const SchemaClassInfo_t *pInfo : { &g_SchemaClass_CTestHolder, &g_SchemaClass_CTestLibrary } )
	{
		// A real object is passed wherever the operation takes one, so a callback that did act on
		// it would be noticed by its answer. The library callback gets the same pointer, although
		// the object is not of its class.
		for ( uint32_t nOperation : { SCHEMA_CLASS_OP_NEW, SCHEMA_CLASS_OP_DELETE, SCHEMA_CLASS_OP_CONSTRUCT, SCHEMA_CLASS_OP_DESTRUCT } )
			EXPECT_EQ( Call( *pInfo, nOperation, nOperation == SCHEMA_CLASS_OP_NEW ? nullptr : &holder ), 0 ) << pInfo->m_pszName << nOperation;
	}
	CTestRecord record;
	// Taken after the holder and the record exist, so it includes both. A stray construction or
	// destruction below would move the count away from it.
	const int nLive = g_nLiveRecords;
	for ( const SchemaClassInfo_t *pInfo : { &g_SchemaClass_CTestRecord, &g_SchemaClass_CTestHolder, &g_SchemaClass_CTestLibrary } )
	{
		// Numbers that none of the three glue kinds handles: 1, the 7 that follows the binding
		// operation, a larger one, and the highest 32-bit value. The factory class is included
		// here, so unknown operations must not fall through to creating or deleting.
		for ( uint32_t nOperation : { 1u, 7u, 100u, 0xffffffffu } )
			EXPECT_EQ( Call( *pInfo, nOperation, &record ), 0 ) << pInfo->m_pszName << nOperation;
	}
	EXPECT_EQ( g_nLiveRecords, nLive ) << "nothing created or destroyed";
}

TEST_F( SchemaGlueTest, OperationSixAnswersTheBindingOfTheClassOrOfTheObjectGiven )
{
	// Before registration there is no binding to answer with.
	EXPECT_EQ( Call( g_SchemaClass_CTestLibrary, SCHEMA_CLASS_OP_BINDING ), reinterpret_cast<intptr_t>( g_SchemaClass_CTestLibrary.m_pBinding ) );
	ASSERT_TRUE( m_bRegistered ) << m_Reason;

	for ( const SchemaClassInfo_t *pInfo : { &g_SchemaClass_CTestRecord, &g_SchemaClass_CTestHolder, &g_SchemaClass_CTestLibrary } )
	{
		ASSERT_NE( pInfo->m_pBinding, nullptr );
		EXPECT_EQ( Call( *pInfo, SCHEMA_CLASS_OP_BINDING ), reinterpret_cast<intptr_t>( pInfo->m_pBinding ) ) << pInfo->m_pszName;
		// The binding carries the callback too, so asking through it gives the same answer as
		// asking through the description.
		EXPECT_EQ( pInfo->m_pBinding->m_pfnCallback( SCHEMA_CLASS_OP_BINDING, nullptr ), reinterpret_cast<intptr_t>( pInfo->m_pBinding ) );
	}

	CTestShape shape;
	CTestSquare square;
	const SchemaClassInfo_t *pShape = g_SchemaClass_CTestShape.m_pBinding;
	const SchemaClassInfo_t *pSquare = g_SchemaClass_CTestSquare.m_pBinding;
	// The callback receives a bare void pointer and reads it as a CTestShape, so the address is
	// converted to the base before it is passed. The virtual call then answers with the binding of
	// the square, although the shape's callback was asked.
	EXPECT_EQ( Call( g_SchemaClass_CTestShape, SCHEMA_CLASS_OP_BINDING, static_cast<CTestShape *>( &square ) ), reinterpret_cast<intptr_t>( pSquare ) );
	EXPECT_EQ( Call( g_SchemaClass_CTestShape, SCHEMA_CLASS_OP_BINDING, &shape ), reinterpret_cast<intptr_t>( pShape ) );
	// With no object to ask, the callback answers the binding of its own class.
	EXPECT_EQ( Call( g_SchemaClass_CTestShape, SCHEMA_CLASS_OP_BINDING ), reinterpret_cast<intptr_t>( pShape ) );
	// The first argument is the possibly derived class and the second the base. The reverse
	// question must fail, so the relation is not symmetric.
	EXPECT_TRUE( ZeltoSchemaIsDerivedFrom( pSquare, pShape ) );
	EXPECT_FALSE( ZeltoSchemaIsDerivedFrom( pShape, pSquare ) );

	// A derived object comes and goes through its own class callback.
	auto *pNewSquare = reinterpret_cast<CTestShape *>( Call( g_SchemaClass_CTestSquare, SCHEMA_CLASS_OP_NEW ) );
	EXPECT_EQ( pNewSquare->m_nSides, 4 );
	EXPECT_EQ( Call( g_SchemaClass_CTestSquare, SCHEMA_CLASS_OP_DELETE, pNewSquare ), 1 );
}

} // namespace
