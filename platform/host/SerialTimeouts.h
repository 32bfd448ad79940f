// How one read of the host backend waits, from the port's read time-outs and the byte count,
// as the target's ReadFile defines them. Host backend only; pure functions, any thread.
//
//   interval MAXDWORD, both totals 0           take what is there, never wait
//   interval MAXDWORD, a total                 wait within the total for the first bytes, then
//                                              return with them (multiplier MAXDWORD counts 0)
//   otherwise                                  wait for the whole count, bounded by the total
//                                              (multiplier x count + constant; 0: no bound)
//                                              and, once bytes came, by the interval between
//                                              them (0: no bound)
#pragma once

#include <cstdint>

#include "platform/Serial.h"

namespace plat::detail {

constexpr int kNoLimit = -1;

struct ReadPlan {
    bool atOnce = false;        // take what is there and return
    bool onFirstBytes = false;  // return as soon as any bytes were taken
    int totalMs = kNoLimit;     // the whole read's bound
    int intervalMs = kNoLimit;  // the longest pause after a byte before the read ends
};

ReadPlan PlanRead(const CommTimeouts& timeouts, DWORD size);

// Time-out of one call in milliseconds from a multiplier, a constant and the byte count, as
// the target computes it; kNoLimit when both are 0.
int TotalTimeoutMs(DWORD multiplier, DWORD constant, DWORD size);

// Microseconds one byte takes on the line with this configuration (start bit, data bits,
// parity, stop bits), or 0 when the rate is not known.
uint32_t ByteTimeUs(const Dcb& dcb);

}  // namespace plat::detail
