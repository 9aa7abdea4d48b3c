// Saving into a table that has to grow while members are added: every member lands in the table with its value,
// in pooled documents (whose tables start in 8-member slots) and free-standing ones alike.
#include <string>

#include "foundation/ov3_member_protocol.h"
#include "ov3_testing.h"
#include "testkit.h"

namespace
{

void SaveManyMembers( Orvane3 *pTable, int nCount )
{
	COV3TransferSaveContext ctx;
	ctx.PushNode( pTable );
	for ( int i = 0; i < nCount; ++i )
		ctx.AddMemberInt32( ov3test::N( "m_n" + std::to_string( i ) ), i * 10 );
	ctx.PopNode();
	EXPECT_TRUE( ctx.IsOk() ) << ctx.GetErrorString();
}

void ExpectManyMembers( const Orvane3 &table, int nCount )
{
	ASSERT_EQ( table.GetMemberCount(), nCount );
	for ( int i = 0; i < nCount; ++i )
	{
		EXPECT_EQ( std::string( table.GetMemberNameText( i ) ), "m_n" + std::to_string( i ) );
		EXPECT_EQ( table.GetMemberNode( i )->GetInt(), i * 10 );
	}
}

TEST( OV3MemberProtocolGrowth, MembersAddedPastTheTablesCapacityKeepTheirValues )
{
	for ( int nCount : { 8, 9, 17, 130 } )
	{
		SCOPED_TRACE( nCount );
		COV3Arena arena;
		arena.Root()->MakeEmptyTable();
		SaveManyMembers( arena.Root(), nCount );
		ExpectManyMembers( *arena.Root(), nCount );

		ov3test::FreeNode free;
		free->MakeEmptyTable();
		SaveManyMembers( free.Get(), nCount );
		ExpectManyMembers( *free.Get(), nCount );
	}
}

} // namespace
