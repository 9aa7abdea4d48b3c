// The document form of a variant: [ type text, value ], the empty variant as [ "ZVAL_VOID" ], and the node shapes that
// load as the empty variant.
#include <string>

#include "document_harness.h"
#include "foundation/documents/ov3_member_protocol.h"
#include "typed_holder.h"
#include "zelto_system/values/value_compare.h"

using namespace values_test;

namespace
{

std::string SaveVariant( Orvane3 *pNode, const CZeltoVariant &value )
{
	COV3TransferSaveContext ctx;
	CZeltoInterfaceHelpers_Save_NoOp noOps( ctx );
	ctx.PushNode( pNode );
	value.SaveToOV3( ctx );
	ctx.PopNode();
	return ctx.GetErrorString();
}

std::string LoadVariant( Orvane3 *pNode, CZeltoVariant &value )
{
	COV3TransferLoadContext ctx;
	CZeltoInterfaceHelpers_Load_NoOp noOps( ctx );
	ctx.PushNode( pNode );
	value.LoadFromOV3( ctx );
	ctx.PopNode();
	return ctx.GetErrorString();
}

TEST( VariantDocument, TypeTextAndValue )
{
	FreeNode node;
	node->SetFloat32Array( 3, std::vector<float>{ 1, 2, 3 }.data() ); // a packed array before: replaced
	CZeltoVariant value;
	value.SetInt( 5 );
	EXPECT_EQ( SaveVariant( node.Get(), value ), "" );
	EXPECT_EQ( node->GetType(), OV3_TYPE_ARRAY );
	EXPECT_EQ( node->GetSubtype(), OV3_SUBTYPE_ARRAY );
	ASSERT_EQ( node->GetArrayCount(), 2 );
	EXPECT_STREQ( node->GetArrayElement( 0 )->GetString(), "ZVAL_INT" );
	EXPECT_EQ( node->GetArrayElement( 0 )->GetSubtype(), OV3_SUBTYPE_STRING );
	EXPECT_EQ( node->GetArrayElement( 1 )->GetType(), OV3_TYPE_INT );
	EXPECT_EQ( node->GetArrayElement( 1 )->GetInt(), 5 );

	CZeltoVariant back;
	back.SetString( "something else" );
	EXPECT_EQ( LoadVariant( node.Get(), back ), "" );
	EXPECT_EQ( back.GetValueType(), ZVAL_INT );
	EXPECT_TRUE( back.Equals( value ) );

	// The empty variant is its type text alone, and loads back empty.
	CZeltoVariant empty;
	EXPECT_EQ( SaveVariant( node.Get(), empty ), "" );
	ASSERT_EQ( node->GetArrayCount(), 1 );
	EXPECT_STREQ( node->GetArrayElement( 0 )->GetString(), "ZVAL_VOID" );
	EXPECT_EQ( LoadVariant( node.Get(), back ), "" );
	EXPECT_TRUE( back.IsEmpty() );

	// The type text alone.
	CZeltoValueFullType handles( ZVAL_TEST_HANDLE, "fake_derived_a" );
	COV3TransferSaveContext ctx;
	ctx.PushNode( node.Get() );
	CZeltoVariant::SaveTypeToOV3( handles, ctx );
	ctx.PopNode();
	ASSERT_EQ( node->GetArrayCount(), 1 );
	EXPECT_STREQ( node->GetArrayElement( 0 )->GetString(), "ZVAL_TEST_HANDLE:fake_derived_a" );
}

TEST( VariantDocument, OtherShapesLoadAsTheEmptyVariant )
{
	struct Case
	{
		const char *m_pWhat;
		void ( *m_pfnMake )( Orvane3 * );
	} cases[] = {
		{ "null", []( Orvane3 *p ) { p->SetNull(); } },
		{ "int", []( Orvane3 *p ) { p->SetInt32( 5 ); } },
		{ "table", []( Orvane3 *p ) { p->MakeEmptyTable(); } },
		{ "one element", []( Orvane3 *p ) { p->ArrayAddToTail()->SetString( "ZVAL_INT" ); } },
		{ "three elements",
			[]( Orvane3 *p ) {
				p->ArrayAddToTail()->SetString( "ZVAL_INT" );
				p->ArrayAddToTail()->SetInt32( 1 );
				p->ArrayAddToTail()->SetInt32( 2 );
			} },
		{ "no type text",
			[]( Orvane3 *p ) {
				p->ArrayAddToTail()->SetString( "ZVAL_NOTHING" );
				p->ArrayAddToTail()->SetInt32( 1 );
			} },
		{ "void with a value",
			[]( Orvane3 *p ) {
				p->ArrayAddToTail()->SetString( "ZVAL_VOID" );
				p->ArrayAddToTail()->SetInt32( 1 );
			} },
		{ "packed pair", []( Orvane3 *p ) { p->SetFloat32Array( 2, std::vector<float>{ 1, 2 }.data() ); } },
	};
	for ( const Case &c : cases )
	{
		FreeNode node;
		c.m_pfnMake( node.Get() );
		CZeltoVariant value;
		value.SetString( "replaced" );
		EXPECT_EQ( LoadVariant( node.Get(), value ), "" ) << c.m_pWhat;
		EXPECT_TRUE( value.IsEmpty() ) << c.m_pWhat;
	}
}

TEST( VariantDocument, AnUnchangedTypeKeepsWhatTheFormDoesNotSet )
{
	FreeNode node;
	node->ArrayAddToTail()->SetString( "ZVAL_OPAQUE_HANDLE" );
	node->ArrayAddToTail(); // null: an opaque handle keeps its value
	CZeltoVariant value;
	value.SetType( CZeltoValueFullType( ZVAL_OPAQUE_HANDLE ) );
	*static_cast<uint32_t *>( value.GetDataPointer() ) = 7;
	LoadVariant( node.Get(), value );
	EXPECT_EQ( *static_cast<uint32_t *>( value.GetDataPointer() ), 7u );
	// Another type starts from its default.
	value.SetInt( 3 );
	LoadVariant( node.Get(), value );
	EXPECT_EQ( value.GetValueType(), ZVAL_OPAQUE_HANDLE );
	EXPECT_EQ( *static_cast<uint32_t *>( value.GetDataPointer() ), 0xFFFFFFFFu );
}

TEST( VariantDocument, VariantsInsideVariantsAndArraysOfVariants )
{
	ResourceWorld world;
	// A variant holding a variant holding an array of variants of assorted types, one of them a heap-held value.
	const CZeltoValueFullType variants = ArrayOf( ZVAL_VARIANT );
	CZeltoVariant outer;
	outer.SetType( CZeltoValueFullType( ZVAL_VARIANT ) );
	CZeltoVariant &middle = *static_cast<CZeltoVariant *>( outer.GetDataPointer() );
	middle.SetType( variants );
	ZeltoTypedArrayHeader_t *pBlock = ZeltoTypedArray_MakeUnique( static_cast<ZeltoTypedArrayHeader_t **>( middle.GetDataPointer() ), variants );
	ZeltoTypedArray_Resize( pBlock, variants, 4 );
	auto element = [ & ]( int i ) { return static_cast<CZeltoVariant *>( ZeltoTypedArray_GetElement( pBlock, variants, i ) ); };
	element( 0 )->SetFloat( 1.25f );
	element( 1 )->SetString( "two" );
	element( 2 )->SetType( CZeltoValueFullType( ZVAL_VEC4 ) );
	const float vec[ 4 ] = { 1, 2, 3, 4 };
	memcpy( element( 2 )->GetDataPointer(), vec, sizeof( vec ) );
	// element 3 stays empty

	FreeNode node;
	EXPECT_EQ( SaveVariant( node.Get(), outer ), "" );
	EXPECT_STREQ( node->GetArrayElement( 0 )->GetString(), "ZVAL_VARIANT" );
	Orvane3 *pMiddle = node->GetArrayElement( 1 );
	EXPECT_STREQ( pMiddle->GetArrayElement( 0 )->GetString(), "ZVAL_ARRAY:ZVAL_VARIANT" );
	Orvane3 *pElements = pMiddle->GetArrayElement( 1 );
	ASSERT_EQ( pElements->GetArrayCount(), 4 );
	EXPECT_STREQ( pElements->GetArrayElement( 2 )->GetArrayElement( 0 )->GetString(), "ZVAL_VEC4" );
	EXPECT_EQ( pElements->GetArrayElement( 3 )->GetArrayCount(), 1 );

	CZeltoVariant back;
	EXPECT_EQ( LoadVariant( node.Get(), back ), "" );
	EXPECT_TRUE( back.Equals( outer ) );
	const CZeltoVariant &backMiddle = *static_cast<const CZeltoVariant *>( back.GetDataPointer() );
	EXPECT_EQ( backMiddle.GetType(), variants );
	EXPECT_EQ( ZeltoTypedArray_GetCount( *static_cast<ZeltoTypedArrayHeader_t *const *>( backMiddle.GetDataPointer() ) ), 4 );
}

// A chain of variants deeper than the nesting limit: the save reports it once and the nested nodes end null; a load
// of a document nested that deep stops there too. Each level takes two nodes, its value element and the nested
// variant entered from it, and only the latter is checked: the first to fail is entered at depth 65.
TEST( VariantDocument, DeepChainsStopAtTheDepthLimit )
{
	CZeltoVariant root;
	CZeltoVariant *pLink = &root;
	for ( int i = 0; i < 40; ++i )
	{
		pLink->SetType( CZeltoValueFullType( ZVAL_VARIANT ) );
		pLink = static_cast<CZeltoVariant *>( pLink->GetDataPointer() );
	}
	pLink->SetInt( 1 );

	FreeNode node;
	EXPECT_EQ( SaveVariant( node.Get(), root ), "Stack depth limit hit (65)" );
	ASSERT_EQ( node->GetArrayCount(), 2 );
	EXPECT_TRUE( node->GetArrayElement( 1 )->IsNull() );

	// The same chain written by hand: 40 levels of [ "ZVAL_VARIANT", ... ] around [ "ZVAL_INT", 1 ].
	Orvane3 *pLevel = node.Get();
	pLevel->SetNull();
	for ( int i = 0; i < 40; ++i )
	{
		pLevel->ArrayAddToTail()->SetString( "ZVAL_VARIANT" );
		pLevel = pLevel->ArrayAddToTail();
	}
	pLevel->ArrayAddToTail()->SetString( "ZVAL_INT" );
	pLevel->ArrayAddToTail()->SetInt32( 1 );
	CZeltoVariant back;
	EXPECT_EQ( LoadVariant( node.Get(), back ), "Stack depth limit hit (65)" );
	EXPECT_EQ( back.GetValueType(), ZVAL_VARIANT );
}

TEST( VariantDocument, TheNestedWriter )
{
	FreeNode node;
	COV3TransferSaveContext ctx;
	node->SetInt32( 3 );
	ZeltoSaveVariantNested( ctx, nullptr, node.Get() );
	EXPECT_TRUE( node->IsNull() );

	CZeltoVariant value;
	value.SetString( "text" );
	ZeltoSaveVariantNested( ctx, &value, node.Get() );
	ASSERT_EQ( node->GetArrayCount(), 2 );
	EXPECT_STREQ( node->GetArrayElement( 1 )->GetString(), "text" );
	EXPECT_EQ( ctx.GetDepth(), 0 );

	// After any error of the same transfer, the nested node ends null.
	ctx.ReportError( "an earlier error" );
	ZeltoSaveVariantNested( ctx, &value, node.Get() );
	EXPECT_TRUE( node->IsNull() );
}

} // namespace
