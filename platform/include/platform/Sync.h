// Threads, auto-reset events and named mutexes with the target's semantics.
//
// NamedMutex: re-entrant for the owning thread. Opening the same name twice in one process
// gives the same mutex. The name is also visible to other processes on the same machine
// (same runtime folder): AlreadyExisted() tells, as the target does, whether any process held
// a mutex of that name when this one was opened. Waiting is within the process only; no
// system code waits on a mutex of another process.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "platform/Types.h"

namespace plat {

constexpr uint32_t kInfinite = 0xFFFFFFFF;

class NamedMutex {
public:
    NamedMutex() = default;
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Creates or opens the mutex (not initially owned). False only on a system failure.
    bool Create(WStringView name);
    bool AlreadyExisted() const { return m_bAlreadyExisted; }
    bool IsOpen() const { return m_pImpl != nullptr; }
    void Close();

    // Unlimited wait; re-entrant. Each Wait is paired with a Release.
    void Wait();
    // Takes the mutex when no other thread holds it, without waiting (a wait of 0 ms on the
    // target). True when taken; pair it with a Release then.
    bool TryWait();
    void Release();

    struct Impl;

private:
    std::shared_ptr<Impl> m_pImpl;
    bool m_bAlreadyExisted = false;
};

// Holds a NamedMutex for a scope.
class MutexLock {
public:
    explicit MutexLock(NamedMutex& m) : m_mutex(m) { m_mutex.Wait(); }
    ~MutexLock() { m_mutex.Release(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    NamedMutex& m_mutex;
};

// Auto-reset event: Set wakes one waiter (or the next one to wait) and resets itself.
class Event {
public:
    explicit Event(bool initiallySet = false);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    void Set();
    void Reset();
    // True when signalled, false on time-out. Real time, not the virtual clock.
    bool Wait(uint32_t timeoutMs = kInfinite);

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};

using ThreadId = uint64_t;
ThreadId CurrentThreadId();

// A thread of the system. Join waits for it; a Thread that is destroyed while running is
// joined, never detached.
class Thread {
public:
    Thread() = default;
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    bool Start(std::function<void()> body);
    void Join();
    bool Joinable() const { return m_thread.joinable(); }
    bool IsCurrent() const;

private:
    std::thread m_thread;
};

}  // namespace plat
