// Thread identity and the recursive atomic mutex.
#pragma once

#include <atomic>

#include "kovo0/kovo0_base.h"

typedef uint64_t ThreadId_t;

// A non-zero id of the calling thread, stable for its lifetime.
extern "C" KOVO0_API ThreadId_t ThreadGetCurrentId();

// Wakes one thread blocked on the 32-bit word (see CAtomicMutex::AcquireLock).
extern "C" KOVO0_API void ThreadAtomicNotifyOne( std::atomic<uint32_t> *pWord );

// Recursive mutex on one 32-bit lock word: 0 free, 3 held; each waiter adds 4 while it sleeps, so a release that
// finds anything but 3 knows there are waiters and wakes one.
class CAtomicMutex
{
public:
	static constexpr uint32_t LOCK_HELD = 3;
	static constexpr uint32_t LOCK_WAITER = 4;

	void Lock()
	{
		ThreadId_t nThread = ThreadGetCurrentId();
		if ( m_nOwnerThread.load( std::memory_order_relaxed ) == nThread )
		{
			++m_nDepth;
			return;
		}
		uint32_t nExpected = 0;
		if ( !m_nLockWord.compare_exchange_strong( nExpected, LOCK_HELD, std::memory_order_acquire ) )
		{
			AcquireLock( nThread );
			return;
		}
		m_nOwnerThread.store( nThread, std::memory_order_relaxed );
		m_nDepth = 1;
	}

	void Unlock()
	{
		if ( --m_nDepth != 0 )
			return;
		m_nOwnerThread.store( 0, std::memory_order_relaxed );
		uint32_t nBefore = m_nLockWord.fetch_sub( LOCK_HELD, std::memory_order_release );
		if ( nBefore != LOCK_HELD )
			ThreadAtomicNotifyOne( &m_nLockWord );
	}

	bool IsOwnedByCurrentThread() const { return m_nOwnerThread.load( std::memory_order_relaxed ) == ThreadGetCurrentId(); }
	uint16_t GetDepth() const { return m_nDepth; }

	// Slow path: waits until the lock is free and takes it with depth 1.
	KOVO0_API void AcquireLock( ThreadId_t nThread );

private:
	std::atomic<uint32_t> m_nLockWord{ 0 };
	uint16_t m_nDepth = 0;
	std::atomic<ThreadId_t> m_nOwnerThread{ 0 };
};

class CAutoLock
{
public:
	explicit CAutoLock( CAtomicMutex &mutex ) : m_Mutex( mutex ) { m_Mutex.Lock(); }
	~CAutoLock() { m_Mutex.Unlock(); }
	CAutoLock( const CAutoLock & ) = delete;
	CAutoLock &operator=( const CAutoLock & ) = delete;

private:
	CAtomicMutex &m_Mutex;
};
