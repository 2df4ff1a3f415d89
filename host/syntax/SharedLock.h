// A slim reader/writer lock: a tree is built by one writer and then read by
// many threads at once, which should not queue behind each other.
#pragma once
#include <windows.h>

class SharedLock
{
public:
    SharedLock() noexcept = default;
    SharedLock(const SharedLock&) = delete;
    SharedLock& operator=(const SharedLock&) = delete;

    void LockShared() noexcept { ::AcquireSRWLockShared(&m_lock); }
    void UnlockShared() noexcept { ::ReleaseSRWLockShared(&m_lock); }
    void LockExclusive() noexcept { ::AcquireSRWLockExclusive(&m_lock); }
    void UnlockExclusive() noexcept { ::ReleaseSRWLockExclusive(&m_lock); }

private:
    SRWLOCK m_lock = SRWLOCK_INIT;
};

class [[nodiscard]] SharedLockReader
{
public:
    explicit SharedLockReader(SharedLock& lock) noexcept : m_lock(lock) { m_lock.LockShared(); }
    ~SharedLockReader() { m_lock.UnlockShared(); }
    SharedLockReader(const SharedLockReader&) = delete;
    SharedLockReader& operator=(const SharedLockReader&) = delete;

private:
    SharedLock& m_lock;
};

class [[nodiscard]] SharedLockWriter
{
public:
    explicit SharedLockWriter(SharedLock& lock) noexcept : m_lock(lock) { m_lock.LockExclusive(); }
    ~SharedLockWriter() { m_lock.UnlockExclusive(); }
    SharedLockWriter(const SharedLockWriter&) = delete;
    SharedLockWriter& operator=(const SharedLockWriter&) = delete;

private:
    SharedLock& m_lock;
};
