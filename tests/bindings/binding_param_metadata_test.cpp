/*
 * Runs both metadata writers on a table that already holds one member: the empty writer must leave
 * the count alone, and the polymorphic one must add a single true bool member however often it
 * runs.
 */
#include "foundation/documents/ov3.h"
#include "testkit.h"
#include "zelto_system/bindings/binding_param_metadata.h"

namespace
{

TEST( BindingParamMetadata, PolymorphicWriterAddsOneTrueBoolAndTheEmptyWriterNothing )
{
	COV3Arena arena;
	Orvane3 *pTable = arena.Root();
	pTable->MakeEmptyTable();
	// Inserted first, so the member the writer adds lands at index 1.
	pTable->InsertMember( OV3_MEMBER_NAME( "editor_hint" ) )->SetInt32( 3 );

	ZeltoBindingParamMetadata_None( pTable );
	EXPECT_EQ( pTable->GetMemberCount(), 1 );

	ZeltoBindingParamMetadata_PolymorphicArg( pTable );
	ZeltoBindingParamMetadata_PolymorphicArg( pTable ); // a second run finds the member again
	ASSERT_EQ( pTable->GetMemberCount(), 2 );
	EXPECT_STREQ( pTable->GetMemberNameText( 1 ), "polymorphic_arg" );
	EXPECT_EQ( pTable->GetMemberToken( 1 ), 0x57a0ac4cu );
	const Orvane3 *pFlag = pTable->GetMemberNode( 1 );
	EXPECT_EQ( pFlag->GetBasicType(), OV3_BASIC_BOOL );
	EXPECT_EQ( pFlag->GetSubtype(), 13 );
	EXPECT_TRUE( pFlag->GetBool() );
}

} // namespace
