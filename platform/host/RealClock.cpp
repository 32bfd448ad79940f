// The real clock of the host backend: a monotonic millisecond count and the C library's
// local time.
#include "core/RealClock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace plat::detail {

namespace {

LocalTime FromTimeT(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
            tm.tm_min,         tm.tm_sec,     tm.tm_wday};
}

class HostClock final : public IClock {
public:
    uint32_t TickCount() override {
        using namespace std::chrono;
        return uint32_t(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    void Sleep(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    LocalTime Now() override { return FromTimeT(std::time(nullptr)); }
};

}  // namespace

IClock& RealClock() {
    static HostClock clock;
    return clock;
}

}  // namespace plat::detail
