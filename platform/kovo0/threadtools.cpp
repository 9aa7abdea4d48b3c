// Thread identity and the slow path of the recursive atomic mutex.
#include <atomic>

#include "kovo0/threadtools.h"

namespace
{
std::atomic<ThreadId_t> s_nNextThreadId{ 1 };
thread_local ThreadId_t t_nThreadId = 0;
} // namespace

extern "C" KOVO0_API ThreadId_t ThreadGetCurrentId()
{
	if ( t_nThreadId == 0 )
		t_nThreadId = s_nNextThreadId.fetch_add( 1, std::memory_order_relaxed );
	return t_nThreadId;
}

extern "C" KOVO0_API void ThreadAtomicNotifyOne( std::atomic<uint32_t> *pWord ) { pWord->notify_one(); }

void CAtomicMutex::AcquireLock( ThreadId_t nThread )
{
	// Count ourselves as a waiter, then take the lock when the held bits are clear, dropping the waiter count.
	uint32_t nWord = m_nLockWord.fetch_add( LOCK_WAITER, std::memory_order_relaxed ) + LOCK_WAITER;
	for ( ;; )
	{
		if ( ( nWord & LOCK_HELD ) == 0 )
		{
			if ( m_nLockWord.compare_exchange_weak( nWord, nWord - LOCK_WAITER + LOCK_HELD, std::memory_order_acquire, std::memory_order_relaxed ) )
				break;
			continue;
		}
		m_nLockWord.wait( nWord, std::memory_order_relaxed );
		nWord = m_nLockWord.load( std::memory_order_relaxed );
	}
	m_nOwnerThread.store( nThread, std::memory_order_relaxed );
	m_nDepth = 1;
}
