// Internal to the Win32 backend: the read time-outs given to the port for the ones the system
// asks for. OS-free, so that tests check the rule itself.
//
// With the target's form (no interval time-out, a total one) ReadFile waits out the whole
// total time-out even when a few bytes came at once, on Windows and under Wine alike, and Wine
// ignores the "return at once" form (MAXDWORD, MAXDWORD, n). An interval time-out returns a
// burst soon after its last byte on both, so every blocking form gets one (measured under
// Wine: 5 bytes of a 245-byte read in 4.1 ms instead of 100.2 ms); the total time-out still
// bounds a read that gets nothing. The pure poll (MAXDWORD, 0, 0) stays as it is.
#pragma once

#include "platform/Serial.h"

namespace plat::detail {

// Gap after the last byte of a burst that ends a read: about 11 bytes at 115,200 baud. A frame
// that arrives in pieces takes more than one read, which the readers' parsers expect; every
// bootloader round trip waits this long once, so it is kept as short as the API allows
// (under Wine the largest image paced at the wire's speed: 1.29 times the wire's time with
// 4 ms, 1.14 times with 1 ms).
constexpr DWORD kReadIntervalMs = 1;
constexpr DWORD kMaxDword = 0xFFFFFFFF;

constexpr CommTimeouts ReadReturnsSoon(CommTimeouts t) {
    const bool pollOnly = t.ReadIntervalTimeout == kMaxDword && t.ReadTotalTimeoutMultiplier == 0 &&
                          t.ReadTotalTimeoutConstant == 0;
    if (pollOnly) return t;
    if (t.ReadIntervalTimeout == kMaxDword || t.ReadIntervalTimeout == 0 ||
        t.ReadIntervalTimeout > kReadIntervalMs)
        t.ReadIntervalTimeout = kReadIntervalMs;
    if (t.ReadTotalTimeoutMultiplier == kMaxDword) t.ReadTotalTimeoutMultiplier = 0;
    return t;
}

}  // namespace plat::detail
