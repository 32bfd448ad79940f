// The real clock on Win32: GetTickCount, Sleep and GetLocalTime.
#include "core/RealClock.h"

#include "win32/Wide.h"

namespace plat::detail {

namespace {

class Win32Clock final : public IClock {
public:
    uint32_t TickCount() override { return uint32_t(::GetTickCount()); }
    void Sleep(uint32_t ms) override { ::Sleep(ms); }
    LocalTime Now() override {
        SYSTEMTIME st;
        ::GetLocalTime(&st);
        return {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wDayOfWeek};
    }
};

}  // namespace

IClock& RealClock() {
    static Win32Clock clock;
    return clock;
}

}  // namespace plat::detail
