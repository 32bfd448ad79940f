#include "platform/Sync.h"

#include <condition_variable>
#include <map>
#include <mutex>

#include "core/HostState.h"
#include "core/Ipc.h"
#include "platform/Text.h"

namespace plat {

// One named mutex of this process, shared by every handle opened with its name.
struct NamedMutex::Impl {
    WString name;
    std::recursive_mutex mutex;
    std::unique_ptr<detail::IpcMutexToken> crossProcess;
};

namespace {

// Named mutexes of this process by name; an entry lives while any handle holds it.
struct MutexTable {
    std::mutex lock;
    std::map<WString, std::weak_ptr<NamedMutex::Impl>> byName;
};

// Never destroyed: mutex handles with static storage may close after every other static
// object is gone.
MutexTable& Table() {
    static MutexTable* table = new MutexTable;
    return *table;
}

}  // namespace

NamedMutex::~NamedMutex() {
    Close();
}

bool NamedMutex::Create(WStringView name) {
    Close();
    auto& table = Table();
    std::lock_guard lock(table.lock);
    auto& slot = table.byName[WString(name)];
    if (auto existing = slot.lock()) {
        m_pImpl = existing;
        m_bAlreadyExisted = true;
        return true;
    }
    auto impl = std::make_shared<NamedMutex::Impl>();
    impl->name = WString(name);
    bool existedElsewhere = false;
    const std::string& runtimeDir = detail::RuntimeDir();
    if (!runtimeDir.empty() && !name.empty())
        impl->crossProcess = detail::IpcOpenNamedMutex(runtimeDir, name, &existedElsewhere);
    slot = impl;
    m_pImpl = std::move(impl);
    m_bAlreadyExisted = existedElsewhere;
    return true;
}

void NamedMutex::Close() {
    if (!m_pImpl) return;
    auto& table = Table();
    std::lock_guard lock(table.lock);
    const WString name = m_pImpl->name;
    m_pImpl.reset();
    auto it = table.byName.find(name);
    if (it != table.byName.end() && it->second.expired()) table.byName.erase(it);
}

void NamedMutex::Wait() {
    if (m_pImpl) m_pImpl->mutex.lock();
}

bool NamedMutex::TryWait() {
    return m_pImpl && m_pImpl->mutex.try_lock();
}

void NamedMutex::Release() {
    if (m_pImpl) m_pImpl->mutex.unlock();
}

struct Event::Impl {
    std::mutex mutex;
    std::condition_variable cv;
    bool signalled = false;
};

Event::Event(bool initiallySet) : m_pImpl(std::make_unique<Impl>()) {
    m_pImpl->signalled = initiallySet;
}

Event::~Event() = default;

void Event::Set() {
    {
        std::lock_guard lock(m_pImpl->mutex);
        m_pImpl->signalled = true;
    }
    m_pImpl->cv.notify_one();
}

void Event::Reset() {
    std::lock_guard lock(m_pImpl->mutex);
    m_pImpl->signalled = false;
}

bool Event::Wait(uint32_t timeoutMs) {
    std::unique_lock lock(m_pImpl->mutex);
    auto ready = [&] { return m_pImpl->signalled; };
    if (timeoutMs == kInfinite) {
        m_pImpl->cv.wait(lock, ready);
    } else if (!m_pImpl->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
        return false;
    }
    m_pImpl->signalled = false;  // auto-reset: one wait consumes one signal
    return true;
}

ThreadId CurrentThreadId() {
    static std::atomic<ThreadId> next{1};
    thread_local ThreadId id = next.fetch_add(1);
    return id;
}

Thread::~Thread() {
    Join();
}

bool Thread::Start(std::function<void()> body) {
    if (m_thread.joinable()) return false;
    try {
        m_thread = std::thread(std::move(body));
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void Thread::Join() {
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

bool Thread::IsCurrent() const {
    return m_thread.get_id() == std::this_thread::get_id();
}

}  // namespace plat
