// The weak handle table's own bookkeeping: handles made from slot index and serial, freed slots handed out again
// oldest first with their serial advanced, a full table that takes nothing, and retired slots.
#include <vector>

#include <gtest/gtest.h>

#include "zelto_system/values/weak_handle_table.h"

namespace
{

const CZeltoValueFullType kType( ZVAL_TEST_HANDLE );

struct Object_t
{
	uint32_t m_nHandle = ZELTO_WEAK_HANDLE_INVALID;
};

// The slot index each new handle takes.
std::vector<uint32_t> AllocateIndices( CZeltoWeakHandleTable &table, std::vector<Object_t> &objects, size_t nFirst, size_t nCount )
{
	std::vector<uint32_t> indices;
	for ( size_t i = nFirst; i < nFirst + nCount; ++i )
		indices.push_back( ZeltoWeakHandleIndex( table.AllocateHandle( &objects[ i ].m_nHandle, &objects[ i ], kType ) ) );
	return indices;
}

TEST( WeakHandleTable, FreedSlotsComeBackOldestFirstWithTheirSerialAdvanced )
{
	CZeltoWeakHandleTable table;
	std::vector<Object_t> objects( 12 );
	for ( uint32_t i = 0; i < 3; ++i )
		EXPECT_EQ( table.AllocateHandle( &objects[ i ].m_nHandle, &objects[ i ], kType ), i );
	EXPECT_EQ( objects[ 2 ].m_nHandle, 2u ) << "written into the object's handle field too";
	const ZeltoWeakHandleRecord_t *pRecord = table.FindRecord( 1 );
	ASSERT_NE( pRecord, nullptr );
	EXPECT_EQ( pRecord->m_pObject, &objects[ 1 ] );
	EXPECT_EQ( pRecord->m_pObjectHandle, &objects[ 1 ].m_nHandle );

	for ( uint32_t h : { 0u, 1u, 2u } )
		table.FreeHandle( h );
	EXPECT_FALSE( table.AnyHandlesAllocated() );
	table.FreeHandle( 1 ); // stale: nothing happens
	EXPECT_EQ( table.FindRecord( 1 ), nullptr );
	for ( uint32_t i = 3; i < 6; ++i )
		EXPECT_EQ( table.AllocateHandle( &objects[ i ].m_nHandle, &objects[ i ], kType ), 1024 + i - 3 );
	EXPECT_EQ( table.FindRecord( 0 ), nullptr ) << "the old handle of a reused slot names nothing";
	EXPECT_EQ( table.FindRecord( 1024 )->m_pObject, &objects[ 3 ] );

	// The queue keeps its order while it wraps round and grows.
	EXPECT_EQ( AllocateIndices( table, objects, 6, 3 ), ( std::vector<uint32_t>{ 3, 4, 5 } ) );
	table.FreeHandle( objects[ 7 ].m_nHandle ); // index 4
	table.FreeHandle( objects[ 3 ].m_nHandle ); // index 0
	table.FreeHandle( objects[ 5 ].m_nHandle ); // index 2
	EXPECT_EQ( AllocateIndices( table, objects, 9, 1 ), ( std::vector<uint32_t>{ 4 } ) );
	table.FreeHandle( objects[ 8 ].m_nHandle ); // index 5
	table.FreeHandle( objects[ 4 ].m_nHandle ); // index 1
	table.FreeHandle( objects[ 9 ].m_nHandle ); // index 4 again
	// Objects 0 to 4 hold no handle any more.
	EXPECT_EQ( AllocateIndices( table, objects, 0, 5 ), ( std::vector<uint32_t>{ 0, 2, 5, 1, 4 } ) );
	table.ReleaseAllHandles();
	EXPECT_FALSE( table.AnyHandlesAllocated() );
}

// A table with every index taken hands out the invalid handle and takes nothing for it: no record, no slot, no
// count, so freeing the others leaves it empty.
TEST( WeakHandleTable, AFullTableTakesNothing )
{
	CZeltoWeakHandleTable table;
	std::vector<Object_t> objects( ZELTO_WEAK_HANDLE_MAX_SLOTS + 1 );
	for ( uint32_t i = 0; i < ZELTO_WEAK_HANDLE_MAX_SLOTS; ++i )
		ASSERT_EQ( table.AllocateHandle( &objects[ i ].m_nHandle, &objects[ i ], kType ), i );
	Object_t &extra = objects.back();
	extra.m_nHandle = 12345;
	EXPECT_EQ( table.AllocateHandle( &extra.m_nHandle, &extra, kType ), ZELTO_WEAK_HANDLE_INVALID );
	EXPECT_EQ( extra.m_nHandle, ZELTO_WEAK_HANDLE_INVALID );
	EXPECT_EQ( table.m_nLiveCount, ZELTO_WEAK_HANDLE_MAX_SLOTS );
	EXPECT_EQ( uint32_t( table.m_Slots.Count() ), ZELTO_WEAK_HANDLE_MAX_SLOTS );

	table.FreeHandle( 700 );
	EXPECT_EQ( table.AllocateHandle( &extra.m_nHandle, &extra, kType ), ( 1u << 10 ) | 700 );
	table.ReleaseAllHandles();
	EXPECT_FALSE( table.AnyHandlesAllocated() );
}

TEST( WeakHandleTable, ASlotPastTheLastSerialIsRetired )
{
	CZeltoWeakHandleTable table;
	Object_t a, b;
	ASSERT_EQ( table.AllocateHandle( &a.m_nHandle, &a, kType ), 0u );
	// Slot 0 at the last serial that can still be handed out.
	table.m_Slots[ 0 ].m_nSerialAndFlags = ZELTO_WEAK_HANDLE_MAX_SERIAL;
	const uint32_t nLast = ZeltoMakeWeakHandle( ZELTO_WEAK_HANDLE_MAX_SERIAL, 0 );
	EXPECT_NE( table.FindRecord( nLast ), nullptr );
	table.FreeHandle( nLast );
	EXPECT_TRUE( table.m_Slots[ 0 ].IsFree() );
	EXPECT_EQ( table.AllocateHandle( &b.m_nHandle, &b, kType ), 1u ) << "slot 0 is never handed out again";
	table.ReleaseAllHandles();
}

} // namespace
