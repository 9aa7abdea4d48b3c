/*
 * Takes typed values through their life in raw slots: default, write, copy, compare and destroy,
 * each step chosen by a type id or a full type. A slot has no live value until
 * ZeltoInitDefaultValue has run; sample writes and copies then go onto that live value. A value
 * that may own memory is finally passed to ZeltoDestroyTypedValue under the type it was created
 * with. Ownership is checked from outside, through block counts, reference counts and pointer
 * comparisons.
 */
#include <vector>

#include "value_samples.h"

using namespace values_test;

namespace
{

// Kinds without a value and ids outside the enumeration, such as -2 and 1000, must answer size 0
// with alignment 1.
TEST( TypedValue, SizesAndAlignments )
{
	struct Case
	{
		// A plain int32_t takes -2 and 1000 as well as the enumerators without a cast.
		int32_t m_nType;
		int32_t m_nSize;
		int32_t m_nAlignment;
	};
	const Case cases[] = {
		{ ZVAL_VOID, 0, 1 }, { ZVAL_BOOL, 1, 1 }, { ZVAL_INT, 4, 4 }, { ZVAL_FLOAT, 4, 4 }, { ZVAL_STRING, 8, 8 },
		{ ZVAL_VEC2, 8, 4 }, { ZVAL_VEC3, 12, 4 }, { ZVAL_QANGLE, 12, 4 }, { ZVAL_VEC3_WORLDSPACE, 12, 4 }, { ZVAL_VEC4, 16, 4 },
		{ ZVAL_TRANSFORM, 32, 16 }, { ZVAL_TRANSFORM_WORLDSPACE, 32, 16 }, { ZVAL_COLOR_RGB, 4, 1 }, { ZVAL_GAMETIME, 4, 4 },
		{ ZVAL_EHANDLE, 4, 4 }, { ZVAL_RESOURCE, 8, 8 }, { ZVAL_RESOURCE_NAME, 224, 8 }, { ZVAL_SNDEVT_GUID, 20, 4 },
		{ ZVAL_SNDEVT_NAME, 16, 8 }, { ZVAL_ENTITY_NAME, 8, 8 }, { ZVAL_OPAQUE_HANDLE, 4, 4 }, { ZVAL_TYPESAFE_INT, 4, 4 },
		{ ZVAL_MODEL_MATERIAL_GROUP, 8, 8 }, { ZVAL_CURSOR_FLOW, 0, 1 }, { ZVAL_VARIANT, 32, 16 }, { ZVAL_UNKNOWN, 0, 1 },
		{ ZVAL_SCHEMA_ENUM, 8, 8 }, { ZVAL_LUMORA_PANEL_HANDLE, 8, 8 }, { ZVAL_TEST_HANDLE, 4, 4 }, { ZVAL_ARRAY, 8, 8 },
		{ ZVAL_TYPESAFE_INT64, 8, 8 }, { ZVAL_PARTICLE_EHANDLE, 8, 8 }, { ZVAL_COUNT, 0, 1 }, { -2, 0, 1 }, { 1000, 0, 1 },
	};
	for ( const Case &c : cases )
	{
		ZeltoValueSizeAndAlignment_t got = ZeltoGetValueTypeSizeAndAlignment( c.m_nType );
		EXPECT_EQ( got.m_nSize, c.m_nSize ) << c.m_nType;
		EXPECT_EQ( got.m_nAlignment, c.m_nAlignment ) << c.m_nType;
	}
}

// The length of an expected list is also the number of bytes the default may write. For
// ZVAL_EHANDLE bytes 0 to 3 must be 0xff and byte 4 must still hold the fill; for an empty list
// byte 0 must still hold it.
TEST( TypedValue, DefaultValues )
{
	struct Case
	{
		int32_t m_nType;
		std::vector<uint8_t> m_Bytes; // expected bytes of the default
	};
	const std::vector<uint8_t> ff4 = { 0xff, 0xff, 0xff, 0xff };
	const Case cases[] = {
		{ ZVAL_BOOL, { 0 } },
		{ ZVAL_INT, std::vector<uint8_t>( 4, 0 ) },
		{ ZVAL_VEC3, std::vector<uint8_t>( 12, 0 ) },
		{ ZVAL_TRANSFORM, std::vector<uint8_t>( 32, 0 ) },
		{ ZVAL_COLOR_RGB, std::vector<uint8_t>( 4, 0 ) },
		{ ZVAL_EHANDLE, ff4 },
		{ ZVAL_OPAQUE_HANDLE, ff4 },
		{ ZVAL_TEST_HANDLE, ff4 },
		{ ZVAL_LUMORA_PANEL_HANDLE, { 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff } },
		{ ZVAL_SNDEVT_GUID, { 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
		{ ZVAL_STRING, std::vector<uint8_t>( 8, 0 ) },
		{ ZVAL_ARRAY, std::vector<uint8_t>( 8, 0 ) },
		{ ZVAL_ENTITY_NAME, std::vector<uint8_t>( 8, 0 ) },
		{ ZVAL_PARTICLE_EHANDLE, std::vector<uint8_t>( 8, 0 ) },
		// Kinds that hold nothing leave their storage alone.
		{ ZVAL_VOID, {} },
		{ ZVAL_CURSOR_FLOW, {} },
		{ ZVAL_UNKNOWN, {} },
		{ ZVAL_COUNT, {} },
	};
	for ( const Case &c : cases )
	{
		Slot slot;
		// The fill is neither 0 nor 0xff, so a byte that was skipped shows up just as one written
		// too many does.
		memset( slot.m_Bytes, 0xab, sizeof( slot.m_Bytes ) );
		ZeltoInitDefaultValue( c.m_nType, slot.Get() );
		std::vector<uint8_t> got( slot.m_Bytes, slot.m_Bytes + c.m_Bytes.size() );
		EXPECT_EQ( got, c.m_Bytes ) << c.m_nType;
		EXPECT_EQ( slot.m_Bytes[ c.m_Bytes.size() ], 0xab ) << "wrote past the value of type " << c.m_nType;
	}

	// A resource name is checked through its members: an empty text with inline room for 200 and
	// no heap block.
	Slot name;
	ZeltoInitDefaultValue( ZVAL_RESOURCE_NAME, name.Get() );
	CResourceNameBuffer &resourceName = name.As<CResourceNameBuffer>();
	EXPECT_EQ( resourceName.m_Name.Length(), 0 );
	EXPECT_EQ( resourceName.m_Name.GetCapacity(), 200 );
	EXPECT_FALSE( resourceName.m_Name.IsHeapAllocated() );
	EXPECT_EQ( resourceName.m_nNameHash, 0u );
	EXPECT_EQ( resourceName.m_nTypeCode, 0u );
	ZeltoDestroyTypedValue( CZeltoValueFullType( ZVAL_RESOURCE_NAME ), name.Get() );

	Slot variant;
	ZeltoInitDefaultValue( ZVAL_VARIANT, variant.Get() );
	EXPECT_TRUE( variant.As<CZeltoVariant>().IsEmpty() );
	ZeltoDestroyTypedValue( CZeltoValueFullType( ZVAL_VARIANT ), variant.Get() );
}

// Every type: default, sample, copy onto a default, copy onto a live sample, destroy all; nothing stays behind.
TEST( TypedValue, CreateCopyDestroyCycleOfEveryTypeLeaksNothing )
{
	// Made before the first block count, so what the world itself holds belongs to the baseline.
	SampleWorld world;
	// Starts one below ZVAL_VOID and ends one above ZVAL_COUNT, so ids outside the enumeration
	// pass through the same calls.
	for ( int32_t nType = ZVAL_VOID - 1; nType <= ZVAL_COUNT + 1; ++nType )
	{
		CZeltoValueFullType type = SampleType( nType );
		// The results wait here until the slots are destroyed, so that no expectation runs between
		// the two block counts.
		bool bEqualAfterCopy = false, bSourceKept = false;
		int64_t nBefore = LiveBlocks();
		{
			Slot a, b, c;
			ZeltoInitDefaultValue( nType, a.Get() );
			ZeltoInitDefaultValue( nType, b.Get() );
			ZeltoInitDefaultValue( nType, c.Get() );
			world.Write( type, a.Get() );
			world.Write( type, c.Get() );
			ZeltoCopyTypedValue( type, a.Get(), b.Get() );
			// c already holds a sample, so this copy must release the old content or the block
			// count rises.
			ZeltoCopyTypedValue( type, b.Get(), c.Get() );
			// A self copy must keep the value. Releasing the target before taking hold of the
			// source would lose it.
			ZeltoCopyTypedValue( type, c.Get(), c.Get() );
			bEqualAfterCopy = ZeltoDefaultTypedValuesEqual( type, a.Get(), c.Get() );
			// With b gone, a and c must still compare equal; a copy that borrowed memory instead
			// of owning its share would break them here.
			ZeltoDestroyTypedValue( type, b.Get() );
			bSourceKept = ZeltoDefaultTypedValuesEqual( type, a.Get(), c.Get() );
			ZeltoDestroyTypedValue( type, a.Get() );
			ZeltoDestroyTypedValue( type, c.Get() );
		}
		EXPECT_EQ( LiveBlocks(), nBefore ) << "type " << nType;
		// Cursor flow and ids outside the enumeration compare unequal even to a faithful copy, so
		// false is the right result for them.
		bool bComparable = nType != ZVAL_CURSOR_FLOW && nType >= ZVAL_VOID && nType < ZVAL_COUNT;
		EXPECT_EQ( bEqualAfterCopy, bComparable ) << "type " << nType;
		EXPECT_EQ( bSourceKept, bComparable ) << "type " << nType;
	}
	EXPECT_EQ( world.Binding()->m_nRefCount.load(), 1u ); // only the world's own reference is left
}

TEST( TypedValue, CopiesOwnTheirMemory )
{
	SampleWorld world;

	// The two slots serve three types in turn. Each value is destroyed before the next default is
	// written, as the default overwrites the bytes without releasing anything.
	Slot a, b;
	ZeltoInitDefaultValue( ZVAL_STRING, a.Get() );
	ZeltoInitDefaultValue( ZVAL_STRING, b.Get() );
	a.As<CUtlString>().Set( "text" );
	ZeltoCopyTypedValue( CZeltoValueFullType( ZVAL_STRING ), a.Get(), b.Get() );
	EXPECT_STREQ( b.As<CUtlString>().Get(), "text" );
	// Different addresses show that the text was duplicated, so a later change to a cannot reach
	// b.
	EXPECT_NE( b.As<CUtlString>().Get(), a.As<CUtlString>().Get() );
	a.As<CUtlString>().Set( nullptr ); // a null source text copies as the empty text
	ZeltoCopyTypedValue( CZeltoValueFullType( ZVAL_STRING ), a.Get(), b.Get() );
	EXPECT_TRUE( b.As<CUtlString>().IsEmpty() );
	ZeltoDestroyTypedValue( CZeltoValueFullType( ZVAL_STRING ), a.Get() );
	ZeltoDestroyTypedValue( CZeltoValueFullType( ZVAL_STRING ), b.Get() );

	const CZeltoValueFullType resource( ZVAL_RESOURCE, "model" );
	ZeltoInitDefaultValue( ZVAL_RESOURCE, a.Get() );
	ZeltoInitDefaultValue( ZVAL_RESOURCE, b.Get() );
	world.Write( resource, a.Get() );
	ZeltoCopyTypedValue( resource, a.Get(), b.Get() );
	EXPECT_EQ( b.As<CStrongHandle>().GetBinding(), world.Binding() );
	// One reference belongs to the world, one to a and one to b; destroying the two values brings
	// the count back to 1.
	EXPECT_EQ( world.Binding()->m_nRefCount.load(), 3u );
	ZeltoDestroyTypedValue( resource, a.Get() );
	ZeltoDestroyTypedValue( resource, b.Get() );
	EXPECT_EQ( world.Binding()->m_nRefCount.load(), 1u );

	// A resource name carries its hash and type code along; the target keeps its own inline storage.
	const CZeltoValueFullType resourceName( ZVAL_RESOURCE_NAME, "vmdl" );
	ZeltoInitDefaultValue( ZVAL_RESOURCE_NAME, a.Get() );
	ZeltoInitDefaultValue( ZVAL_RESOURCE_NAME, b.Get() );
	a.As<CResourceNameBuffer>().m_Name.Set( "models/a.vmdl" );
	// Fills in the hash and the type code from the text. Without it both hashes would stay at the
	// default 0 and comparing them would prove nothing.
	FixupResourceName( a.As<CResourceNameBuffer>(), 0 );
	ZeltoCopyTypedValue( resourceName, a.Get(), b.Get() );
	EXPECT_STREQ( b.As<CResourceNameBuffer>().Get(), "models/a.vmdl" );
	EXPECT_EQ( b.As<CResourceNameBuffer>().m_nNameHash, a.As<CResourceNameBuffer>().m_nNameHash );
	EXPECT_NE( b.As<CResourceNameBuffer>().m_nNameHash, 0u );
	EXPECT_EQ( b.As<CResourceNameBuffer>().m_nTypeCode, MakeResourceTypeCode( "vmdl" ) );
	// The 13 characters fit the inline capacity of 200, so the copy needs no heap block.
	EXPECT_FALSE( b.As<CResourceNameBuffer>().m_Name.IsHeapAllocated() );
	ZeltoDestroyTypedValue( resourceName, a.Get() );
	ZeltoDestroyTypedValue( resourceName, b.Get() );
}

TEST( TypedValue, ArrayCopySharesTheBlock )
{
	const CZeltoValueFullType type = ArrayOf( ZVAL_INT );
	Slot a, b, c;
	ZeltoInitDefaultValue( ZVAL_ARRAY, a.Get() );
	ZeltoInitDefaultValue( ZVAL_ARRAY, b.Get() );
	ZeltoInitDefaultValue( ZVAL_ARRAY, c.Get() );
	FillInts( a.Get(), type, { 1, 2, 3 } );
	FillInts( b.Get(), type, { 9 } );
	// Kept to compare by address later; a alone refers to this block so far.
	ZeltoTypedArrayHeader_t *pShared = ArrayValue( a.Get() );

	ZeltoCopyTypedValue( type, a.Get(), b.Get() ); // b's own block goes
	EXPECT_EQ( ArrayValue( b.Get() ), pShared );
	EXPECT_EQ( pShared->m_nRefCount, 2u );
	ZeltoCopyTypedValue( type, a.Get(), b.Get() ); // already shared: nothing changes
	// Taking another reference without dropping the old one would read 3 here.
	EXPECT_EQ( pShared->m_nRefCount, 2u );

	// A null source makes the target the array without block.
	ZeltoCopyTypedValue( type, c.Get(), b.Get() );
	EXPECT_EQ( ArrayValue( b.Get() ), nullptr );
	// b has dropped its reference, 2 to 1, and the elements that a still uses are untouched.
	EXPECT_EQ( pShared->m_nRefCount, 1u );
	EXPECT_EQ( IntsOf( pShared ), "1,2,3" );

	ZeltoDestroyTypedValue( type, a.Get() );
	ZeltoDestroyTypedValue( type, b.Get() );
	ZeltoDestroyTypedValue( type, c.Get() );
}

// An array value assigned from an array that lives inside its own block (through a variant element): the source
// must outlive the release of the target's old block.
TEST( TypedValue, ArrayCopiedFromInsideItsOwnBlock )
{
	// Variant elements let an array hold another array of this same type, which can then be
	// assigned to the outer value.
	const CZeltoValueFullType type = ArrayOf( ZVAL_VARIANT );
	Slot value;
	ZeltoInitDefaultValue( ZVAL_ARRAY, value.Get() );
	ZeltoTypedArrayHeader_t *pOuter = ZeltoTypedArray_MakeUnique( &ArrayValue( value.Get() ), type );
	ZeltoTypedArray_Resize( pOuter, type, 1 );
	CZeltoVariant &element = *static_cast<CZeltoVariant *>( ZeltoTypedArray_GetElement( pOuter, type, 0 ) );
	// Turns the element into an array value, so its data pointer can be used as an array slot
	// below.
	element.SetType( type );
	ZeltoTypedArrayHeader_t *pInner = ZeltoTypedArray_MakeUnique( &ArrayValue( element.GetDataPointer() ), type );
	ZeltoTypedArray_Resize( pInner, type, 2 );
	static_cast<CZeltoVariant *>( ZeltoTypedArray_GetElement( pInner, type, 1 ) )->SetInt( 7 );

	ZeltoCopyTypedValue( type, element.GetDataPointer(), value.Get() ); // frees the outer block and the variant
	// The copy has to take its reference first, 1 to 2. Freeing the outer block then destroys the
	// variant and drops the count back to 1. From here on element dangles, so the checks go
	// through pInner.
	ASSERT_EQ( ArrayValue( value.Get() ), pInner );
	EXPECT_EQ( pInner->m_nRefCount, 1u );
	EXPECT_EQ( pInner->m_nCount, 2 );
	EXPECT_EQ( *static_cast<int32_t *>( static_cast<CZeltoVariant *>( ZeltoTypedArray_GetElement( pInner, type, 1 ) )->GetDataPointer() ), 7 );
	ZeltoDestroyTypedValue( type, value.Get() );
}

} // namespace
