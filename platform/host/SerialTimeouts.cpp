#include "host/SerialTimeouts.h"

namespace plat::detail {

namespace {

constexpr DWORD kMaxDword = 0xFFFFFFFF;

// Milliseconds, wide first so that no product overflows; 0 stays 0.
int ClampMs(uint64_t ms) {
    return ms > uint64_t(INT32_MAX) ? INT32_MAX : int(ms);
}

}  // namespace

ReadPlan PlanRead(const CommTimeouts& t, DWORD size) {
    ReadPlan plan;
    if (t.ReadIntervalTimeout == kMaxDword) {
        const uint64_t multiplier =
            t.ReadTotalTimeoutMultiplier == kMaxDword ? 0 : t.ReadTotalTimeoutMultiplier;
        const uint64_t total = multiplier * size + t.ReadTotalTimeoutConstant;
        if (total == 0) {
            plan.atOnce = true;
            plan.totalMs = 0;
            return plan;
        }
        plan.onFirstBytes = true;
        plan.totalMs = ClampMs(total);
        return plan;
    }
    plan.totalMs = TotalTimeoutMs(t.ReadTotalTimeoutMultiplier, t.ReadTotalTimeoutConstant, size);
    if (t.ReadIntervalTimeout != 0) plan.intervalMs = ClampMs(t.ReadIntervalTimeout);
    return plan;
}

int TotalTimeoutMs(DWORD multiplier, DWORD constant, DWORD size) {
    const uint64_t total = uint64_t(multiplier) * size + constant;
    return total == 0 ? kNoLimit : ClampMs(total);
}

uint32_t ByteTimeUs(const Dcb& dcb) {
    if (dcb.BaudRate == 0) return 0;
    const uint64_t stopBits = dcb.StopBits == 0 ? 1 : 2;  // 1.5 rounds up
    const uint64_t bits = 1 + uint64_t(dcb.ByteSize) + (dcb.Parity != 0 ? 1 : 0) + stopBits;
    return uint32_t((bits * 1000000 + dcb.BaudRate - 1) / dcb.BaudRate);
}

}  // namespace plat::detail
