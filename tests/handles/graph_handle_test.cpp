/*
 * Checks how graph handles are written to and read from OV3 documents, directly into the current
 * node or nested under a member. The host can register an interface on the transfer context that
 * remaps ids; here saving adds 1000 and loading subtracts 1000, so a remapped id is easy to tell
 * from a plain one. The save tests inspect the nodes, the load test feeds nodes of several shapes,
 * and the last test joins both directions.
 */
#include <vector>

#include <gtest/gtest.h>

#include "foundation/documents/ov3_member_protocol.h"
#include "zelto_system/handles/graph_handle.h"

namespace
{

constexpr COV3MemberName k_GraphID = OV3_MEMBER_NAME( "m_nGraphID" );

// The offset shows in the written value: 42 becomes 1042, so a skipped or doubled remap fails the
// comparison.
class CTestInstanceSaveAPI : public IZeltoInstanceSaveAPI
{
public:
	uint32_t RemapGraphInstanceID( uint32_t nGraphID ) override { return nGraphID + 1000; }
};

// Refuses whatever it is asked about. A handle that is still written with this filter set shows
// that saving a handle does not consult it.
class CVetoEverything : public COV3SaveFilter
{
public:
	bool VetoSave() override { return true; }
};

TEST( GraphHandle, SavesTheIdAsAThirtyTwoBitUnsignedRemappedWhenTheHostAsks )
{
	struct Case
	{
		const char *m_pWhat;
		bool m_bRemap;
		uint32_t m_nID;
		uint64_t m_nWritten;
	} cases[] = {
		{ "no interface: the id unchanged, and no error", false, 42, 42 },
		{ "no instance", false, 0, 0 },
		{ "the largest id", false, 0xFFFFFFFFu, 0xFFFFFFFFu },
		{ "remapped", true, 42, 1042 },
	};
	for ( const Case &c : cases )
	{
		SCOPED_TRACE( c.m_pWhat );
		CTestInstanceSaveAPI api;
		CVetoEverything veto;
		COV3Arena arena;
		COV3TransferSaveContext save;
		save.SetSaveFilter( &veto ); // not asked
		// Without the interface the id must go out as it is, still without an error. The cast
		// registers a pointer to the interface rather than to the test class.
		if ( c.m_bRemap )
			save.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_INSTANCE_SAVE ), static_cast<IZeltoInstanceSaveAPI *>( &api ) );
		save.PushNode( arena.Root() );
		ZeltoSaveGraphHandle( ZeltoGraphHandle_t{ c.m_nID }, save );
		save.PopNode();
		EXPECT_TRUE( save.IsOk() ) << save.GetErrorString();
		// Asserted rather than expected, as is the null check below, because the later lines
		// dereference the member that is found.
		ASSERT_EQ( arena.Root()->GetMemberCount(), 1 );
		const Orvane3 *pMember = arena.Root()->FindMember( k_GraphID );
		ASSERT_NE( pMember, nullptr );
		EXPECT_EQ( pMember->GetType(), OV3_TYPE_UINT );
		EXPECT_EQ( pMember->GetSubtype(), OV3_SUBTYPE_UINT32 );
		EXPECT_EQ( pMember->GetPayload(), c.m_nWritten );
	}
}

// The second save reuses the existing member instead of adding another: the count stays 1 and the
// later id, 2, is what remains, while the context is left in error.
TEST( GraphHandle, ADoubleSaveIsReportedAndOverwritten )
{
	COV3Arena arena;
	COV3TransferSaveContext save;
	save.PushNode( arena.Root() );
	ZeltoSaveGraphHandle( ZeltoGraphHandle_t{ 1 }, save );
	ZeltoSaveGraphHandle( ZeltoGraphHandle_t{ 2 }, save );
	save.PopNode();
	EXPECT_FALSE( save.IsOk() );
	EXPECT_STREQ( save.GetErrorString(), "Double-save to Member 'm_nGraphID'" );
	EXPECT_EQ( arena.Root()->GetMemberCount(), 1 );
	EXPECT_EQ( arena.Root()->FindMember( k_GraphID )->GetPayload(), 2u );
}

TEST( GraphHandle, NestedHandlesAreTablesAndANullHandleANullNode )
{
	const ZeltoGraphHandle_t handle = { 7 };
	COV3Arena arena;
	COV3TransferSaveContext save;
	save.PushNode( arena.Root() );
	ZeltoSaveGraphHandleNested( save, &handle, save.AddMember( OV3_MEMBER_NAME( "m_hInstance" ) ) );
	// A null handle still gets its member. The node under that name reads as null, so it can be
	// told from a handle whose id is 0, which would be a table.
	ZeltoSaveGraphHandleNested( save, nullptr, save.AddMember( OV3_MEMBER_NAME( "m_hListener" ) ) );
	save.PopNode();
	EXPECT_TRUE( save.IsOk() );
	const Orvane3 *pInstance = arena.Root()->FindMember( OV3_MEMBER_NAME( "m_hInstance" ) );
	ASSERT_TRUE( pInstance->IsTable() );
	EXPECT_EQ( pInstance->GetSubtype(), OV3_SUBTYPE_TABLE );
	EXPECT_EQ( pInstance->GetMemberCount(), 1 );
	EXPECT_EQ( pInstance->FindMember( k_GraphID )->GetPayload(), 7u );
	EXPECT_TRUE( arena.Root()->FindMember( OV3_MEMBER_NAME( "m_hListener" ) )->IsNull() );
}

// Undoes the offset of the save side and records each id it is asked about, so the tests can check
// both the result and the number of calls.
class CTestInstanceLoadAPI : public IZeltoInstanceLoadAPI
{
public:
	uint32_t RemapGraphInstanceID( uint32_t nGraphID ) override
	{
		m_Asked.push_back( nGraphID );
		return nGraphID - 1000;
	}
	std::vector<uint32_t> m_Asked;
};

// The handle starts at 7, so an expected 0 proves that the load overwrote it. Remapping also
// applies when there is no id to read: 0 is passed on and 0 - 1000 wraps around to 4294966296 in
// 32 bits.
TEST( GraphHandle, LoadsTheIdRemappedBackAndReadsWhatIsNotAHandleAsZero )
{
	struct Case
	{
		const char *m_pWhat;
		bool m_bRemap;
		int m_nNodeKind; // 0 a table with the id, 1 an empty table, 2 null, 3 an int (not a table)
		uint32_t m_nExpected;
		bool m_bError;
	} cases[] = {
		{ "the id as written", false, 0, 1042, false },
		{ "remapped back", true, 0, 42, false },
		{ "a table without the member: 0", false, 1, 0, false },
		{ "the null node: 0, still remapped", true, 2, 0u - 1000u, false },
		{ "not a table: reported, 0", false, 3, 0, true },
	};
	for ( const Case &c : cases )
	{
		SCOPED_TRACE( c.m_pWhat );
		Orvane3 node;
		node.InitNull();
		if ( c.m_nNodeKind == 0 )
			node.InsertMember( k_GraphID )->SetUInt64( 1042, OV3_SUBTYPE_UINT32 );
		else if ( c.m_nNodeKind == 1 )
			node.MakeEmptyTable();
		else if ( c.m_nNodeKind == 3 )
			node.SetInt32( 5 );
		CTestInstanceLoadAPI api;
		COV3TransferLoadContext ctx;
		if ( c.m_bRemap )
			ctx.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_INSTANCE_LOAD ), static_cast<IZeltoInstanceLoadAPI *>( &api ) );
		ZeltoGraphHandle_t handle = { 7 };
		// Kind 2 passes a null pointer, not the address of a node that holds null.
		ZeltoLoadGraphHandleNested( ctx, c.m_nNodeKind == 2 ? nullptr : &node, handle );
		EXPECT_EQ( handle.m_nGraphID, c.m_nExpected );
		EXPECT_EQ( !ctx.IsOk(), c.m_bError ) << ctx.GetErrorString();
		EXPECT_EQ( api.m_Asked.size(), c.m_bRemap ? 1u : 0u );
		// The node is a plain local outside any arena, so its value is released by hand at the end
		// of each pass.
		node.ReleaseValue();
	}
}

TEST( GraphHandle, ASavedIdRemappedOnBothSidesComesBack )
{
	CTestInstanceSaveAPI saveAPI;
	CTestInstanceLoadAPI loadAPI;
	Orvane3 node;
	node.InitNull();
	COV3TransferSaveContext save;
	save.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_INSTANCE_SAVE ), static_cast<IZeltoInstanceSaveAPI *>( &saveAPI ) );
	const ZeltoGraphHandle_t original = { 5 };
	ZeltoSaveGraphHandleNested( save, &original, &node );
	COV3TransferLoadContext load;
	load.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_INSTANCE_LOAD ), static_cast<IZeltoInstanceLoadAPI *>( &loadAPI ) );
	ZeltoGraphHandle_t loaded = { 0 };
	ZeltoLoadGraphHandleNested( load, &node, loaded );
	EXPECT_EQ( loaded.m_nGraphID, 5u );
	// Shows that the document held 1005. Comparing the loaded id alone would also succeed if
	// neither side had remapped.
	EXPECT_EQ( loadAPI.m_Asked, std::vector<uint32_t>{ 1005u } );
	node.ReleaseValue();
}

} // namespace
