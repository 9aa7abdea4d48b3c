/*
 * Runs the global new and delete operators and the sized allocation helpers, then checks which
 * calls reached the engine allocator. In most tests an AllocatorSpy records these calls in order,
 * so an extra allocation between the operations and the checks would shift the indices. The
 * early-init test uses no spy and clears g_pMemAlloc itself.
 */
#include <new>

#include "foundation/memory.h"
#include "testkit.h"

namespace
{

using testkit::AllocatorCall;
using testkit::AllocatorSpy;

// Its alignment is above what plain new guarantees on common platforms, so new and delete
// expressions pick the overloads that take std::align_val_t.
struct alignas( 64 ) OverAligned
{
	char m_Bytes[ 64 ];
};

// Keeps the compiler from pairing new and delete away.
template <typename T> T *Launder( T *p )
{
	// The empty asm emits no instruction, but "+r" says that p is read and rewritten, so the
	// optimizer can no longer tie the pointer to its new expression.
	asm volatile( "" : "+r"( p ) );
	return p;
}

TEST( AllocationOperators, EveryFormReachesTheEngineAllocator )
{
	AllocatorSpy spy;

	int *pScalar = Launder( new int( 5 ) );
	ASSERT_EQ( spy.Calls().size(), 1u );
	EXPECT_EQ( spy.Calls()[ 0 ].m_Kind, AllocatorCall::ALLOC );
	EXPECT_EQ( spy.Calls()[ 0 ].m_nSize, sizeof( int ) );
	EXPECT_EQ( spy.Calls()[ 0 ].m_pMem, pScalar );
	delete pScalar;
	ASSERT_EQ( spy.Calls().size(), 2u );
	EXPECT_EQ( spy.Calls()[ 1 ].m_Kind, AllocatorCall::FREE );
	EXPECT_EQ( spy.Calls()[ 1 ].m_pMem, pScalar );

	// Restarts the record, so the indices below count from 0 again.
	spy.Clear();
	char *pArray = Launder( new char[ 33 ] );
	delete[] pArray;
	int *pNothrow = Launder( new ( std::nothrow ) int );
	delete pNothrow;
	ASSERT_EQ( spy.Calls().size(), 4u );
	EXPECT_EQ( spy.Calls()[ 0 ].m_Kind, AllocatorCall::ALLOC );
	EXPECT_EQ( spy.Calls()[ 0 ].m_nSize, 33u );
	EXPECT_EQ( spy.Calls()[ 1 ].m_Kind, AllocatorCall::FREE );
	EXPECT_EQ( spy.Calls()[ 2 ].m_Kind, AllocatorCall::ALLOC );
	EXPECT_EQ( spy.Calls()[ 3 ].m_Kind, AllocatorCall::FREE );
}

TEST( AllocationOperators, AlignedFormsPassTheirTagsAndAlignment )
{
	AllocatorSpy spy;
	OverAligned *pScalar = Launder( new OverAligned );
	OverAligned *pArray = Launder( new OverAligned[ 3 ] );
	EXPECT_EQ( reinterpret_cast<uintptr_t>( pScalar ) % 64, 0u );
	EXPECT_EQ( reinterpret_cast<uintptr_t>( pArray ) % 64, 0u );
	delete pScalar;
	delete[] pArray;
	void *pNothrow = operator new( 16, std::align_val_t( 128 ), std::nothrow );
	operator delete( pNothrow, std::align_val_t( 128 ) );
	void *pNothrowArray = operator new[]( 16, std::align_val_t( 32 ), std::nothrow );
	operator delete[]( pNothrowArray, std::align_val_t( 32 ) );

	const std::vector<AllocatorCall> &calls = spy.Calls();
	ASSERT_EQ( calls.size(), 8u );
	struct Expected
	{
		AllocatorCall::Kind m_Kind;
		int m_nTag;
		size_t m_nAlignment;
	};
	// Scalar forms carry tags 60 and 61, array forms 64 and 65, and the nothrow forms share the
	// tags of the throwing ones. The frees are recorded with alignment 0, although delete was
	// given one.
	const Expected expected[] = {
		{ AllocatorCall::ALLOC_ALIGNED, 60, 64 }, { AllocatorCall::ALLOC_ALIGNED, 64, 64 }, { AllocatorCall::FREE_ALIGNED, 61, 0 },
		{ AllocatorCall::FREE_ALIGNED, 65, 0 },   { AllocatorCall::ALLOC_ALIGNED, 60, 128 }, { AllocatorCall::FREE_ALIGNED, 61, 0 },
		{ AllocatorCall::ALLOC_ALIGNED, 64, 32 }, { AllocatorCall::FREE_ALIGNED, 65, 0 },
	};
	for ( size_t i = 0; i < ARRAYSIZE( expected ); ++i )
	{
		EXPECT_EQ( calls[ i ].m_Kind, expected[ i ].m_Kind ) << i;
		EXPECT_EQ( calls[ i ].m_nTag, expected[ i ].m_nTag ) << i;
		EXPECT_EQ( calls[ i ].m_nAlignment, expected[ i ].m_nAlignment ) << i;
	}
	EXPECT_EQ( calls[ 0 ].m_nSize, sizeof( OverAligned ) );
}

TEST( AllocationOperators, DeleteOfNullReachesFree )
{
	AllocatorSpy spy;
	// A delete expression may skip the call for null; the operators themselves must accept it.
	operator delete( Launder( static_cast<void *>( nullptr ) ) );
	operator delete[]( nullptr );
	ASSERT_EQ( spy.Count( AllocatorCall::FREE ), 2 );
	EXPECT_EQ( spy.Calls()[ 0 ].m_pMem, nullptr );
}

TEST( AllocationOperators, AllocationBeforeTheCoreLibraryStartsRunsEarlyInit )
{
	IMemAlloc *pReal = g_pMemAlloc;
	// With the pointer cleared, the next new has to bring the allocator back before it can
	// allocate; the delete below then goes through the restored pointer.
	g_pMemAlloc = nullptr;
	int *p = Launder( new int( 3 ) );
	EXPECT_EQ( g_pMemAlloc, pReal );
	EXPECT_EQ( *p, 3 );
	delete p;
}

TEST( SizedAllocation, UsableSizeIsNeverBelowTheRequest )
{
	AllocatorSpy spy;
	size_t nUsable = 0;
	void *p = MemAlloc_AllocWithSize( 100, &nUsable );
	EXPECT_EQ( nUsable, 100u );
	// From here the allocator's own answer is too low, so 200 and 8 can only come from raising it
	// to the requested size.
	spy.SetGetSizeShortfall( 40 ); // an allocator that under-reports
	// A reallocation may move the block, so p takes the result.
	p = MemAlloc_ReallocWithSize( p, 200, &nUsable );
	EXPECT_EQ( nUsable, 200u );
	void *q = MemAlloc_AllocWithSize( 8, &nUsable );
	EXPECT_EQ( nUsable, 8u );
	void *r = MemAlloc_AllocWithSize( 8, nullptr );
	g_pMemAlloc->Free( p );
	g_pMemAlloc->Free( q );
	g_pMemAlloc->Free( r );
	EXPECT_EQ( spy.Count( AllocatorCall::GET_SIZE ), 3 ); // not asked when no size is wanted
}

} // namespace
