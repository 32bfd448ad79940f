// Time: the tick count in milliseconds, sleeping and local time, read through one clock
// interface so that tests can run on a virtual clock. The tick count is 32 bits and wraps
// after about 49.7 days; compare ticks only through TicksSince / TickReached.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace plat {

struct LocalTime {
    int year = 2000, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
    int dayOfWeek = 0;  // 0 = Sunday
};

class IClock {
public:
    virtual ~IClock() = default;
    virtual uint32_t TickCount() = 0;
    virtual void Sleep(uint32_t ms) = 0;
    virtual LocalTime Now() = 0;
};

// The clock every part of the system reads. Defaults to the real clock.
IClock& Clock();
// Installs another clock (tests); nullptr restores the real clock.
void SetClock(IClock* clock);
bool IsRealClock();

inline uint32_t GetTickCount() {
    return Clock().TickCount();
}
inline void Sleep(uint32_t ms) {
    Clock().Sleep(ms);
}
inline LocalTime GetLocalTime() {
    return Clock().Now();
}

// Milliseconds from `then` to `now`, correct across a wrap of the tick count.
constexpr uint32_t TicksSince(uint32_t now, uint32_t then) {
    return now - then;
}
// Whether `due` has been reached at `now`, for due times less than 2^31 ms apart.
constexpr bool TickReached(uint32_t now, uint32_t due) {
    return int32_t(now - due) >= 0;
}

// A clock whose time moves only when told to. Sleep advances it by the time asked, so code
// that waits (command retries, confirmation pauses) runs instantly and deterministically.
// Thread-safe. Window timers (Window.h) fire from it when a test pumps messages.
class VirtualClock final : public IClock {
public:
    explicit VirtualClock(uint32_t startTick = 0) : m_nTick(startTick) {}
    uint32_t TickCount() override { return m_nTick.load(); }
    void Sleep(uint32_t ms) override;
    LocalTime Now() override;

    void Advance(uint32_t ms) { m_nTick.fetch_add(ms); }
    void SetTick(uint32_t tick) { m_nTick.store(tick); }
    // Local time at the current tick: the base plus the ticks elapsed since it was set.
    void SetLocalTime(const LocalTime& time);
    uint32_t TotalSlept() const { return m_nSlept.load(); }

private:
    std::atomic<uint32_t> m_nTick;
    std::atomic<uint32_t> m_nSlept{0};
    std::mutex m_mutex;
    LocalTime m_baseTime{};
    uint32_t m_nBaseTick = 0;
};

// Installs a clock for the lifetime of the object (tests).
class ScopedClock {
public:
    explicit ScopedClock(IClock& clock) { SetClock(&clock); }
    ~ScopedClock() { SetClock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace plat
