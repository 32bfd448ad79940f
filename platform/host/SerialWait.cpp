#include "host/SerialWait.h"

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

namespace plat::detail {

namespace {

std::atomic<uint64_t> g_nWaits{0};

timespec TimeLeft(SerialClock::time_point deadline) {
    const auto left = std::max(deadline - SerialClock::now(), SerialClock::duration::zero());
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    return timespec{time_t(ns / 1000000000), long(ns % 1000000000)};
}

}  // namespace

Wait WaitUntil(int fd, short events, int wakeFd, const SerialDeadline& deadline, int* error) {
    for (;;) {
        pollfd fds[2] = {{wakeFd, POLLIN, 0}, {fd, events, 0}};
        timespec left{};
        if (deadline) left = TimeLeft(*deadline);
        g_nWaits.fetch_add(1, std::memory_order_relaxed);
        const int n = ::ppoll(fds, fd >= 0 ? 2 : 1, deadline ? &left : nullptr, nullptr);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *error = errno;
            return Wait::Failed;
        }
        if (fds[0].revents) return Wait::Woken;
        return n == 0 ? Wait::TimedOut : Wait::Ready;
    }
}

uint64_t SerialWaitCount() {
    return g_nWaits.load(std::memory_order_relaxed);
}

}  // namespace plat::detail
