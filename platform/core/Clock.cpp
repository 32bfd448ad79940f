#include "platform/Clock.h"

#include "core/RealClock.h"

namespace plat {

namespace {

std::atomic<IClock*> g_pClock{nullptr};

}  // namespace

IClock& Clock() {
    IClock* c = g_pClock.load(std::memory_order_acquire);
    return c ? *c : detail::RealClock();
}

bool IsRealClock() {
    return g_pClock.load(std::memory_order_acquire) == nullptr;
}

void SetClock(IClock* clock) {
    g_pClock.store(clock, std::memory_order_release);
}

void VirtualClock::Sleep(uint32_t ms) {
    m_nSlept.fetch_add(ms);
    m_nTick.fetch_add(ms);
}

void VirtualClock::SetLocalTime(const LocalTime& time) {
    std::lock_guard lock(m_mutex);
    m_baseTime = time;
    m_nBaseTick = m_nTick.load();
}

LocalTime VirtualClock::Now() {
    std::lock_guard lock(m_mutex);
    // Whole seconds elapsed since the base time was set, carried into the clock fields.
    uint64_t secs = TicksSince(m_nTick.load(), m_nBaseTick) / 1000;
    LocalTime t = m_baseTime;
    secs += uint64_t(t.hour) * 3600 + uint64_t(t.minute) * 60 + uint64_t(t.second);
    const uint64_t days = secs / 86400;
    secs %= 86400;
    t.hour = int(secs / 3600);
    t.minute = int(secs / 60 % 60);
    t.second = int(secs % 60);
    t.dayOfWeek = int((uint64_t(t.dayOfWeek) + days) % 7);
    t.day += int(days);  // the virtual clock does not roll months; tests stay within a day
    return t;
}

}  // namespace plat
