// The waits of the host serial backend: until a descriptor is ready, Close wakes the call, or
// a point in time passes. Host backend only; any thread.
//
// A wait ends at its deadline to the microsecond, never before it (ppoll's time-out, computed
// from the deadline at each call), so a read whose time-out is nearly over sleeps out the rest
// instead of asking again and again with a time-out rounded down to nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace plat::detail {

using SerialClock = std::chrono::steady_clock;
// When a wait ends; none: only readiness or the wake-up ends it.
using SerialDeadline = std::optional<SerialClock::time_point>;

enum class Wait { Ready, Woken, TimedOut, Failed };

// Waits until `fd` is ready for `events` (or has hung up), `wakeFd` is signalled, or
// `deadline` has passed (a deadline already past only looks). With `fd` below 0 only the
// wake-up and the deadline count. Failed sets `error` to the host errno.
Wait WaitUntil(int fd, short events, int wakeFd, const SerialDeadline& deadline, int* error);

// How many waits (system calls that can block) the serial backend has made in this process:
// what a test counts to see that an idle read sleeps instead of spinning.
uint64_t SerialWaitCount();

}  // namespace plat::detail
