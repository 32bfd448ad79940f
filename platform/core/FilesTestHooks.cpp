// The fault injected into the next atomic write, for tests.
#include "core/FilesTestHooks.h"

#include <atomic>

namespace plat::detail {

namespace {

std::atomic<AtomicWriteFault> g_fault{AtomicWriteFault::None};

}  // namespace

void SetAtomicWriteFault(AtomicWriteFault fault) {
    g_fault.store(fault);
}

AtomicWriteFault TakeAtomicWriteFault() {
    return g_fault.exchange(AtomicWriteFault::None);
}

}  // namespace plat::detail
