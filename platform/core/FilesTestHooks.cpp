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

bool ReplaceMayProceed(bool& keepTemporary) {
    switch (g_fault.exchange(AtomicWriteFault::None)) {
        case AtomicWriteFault::FailReplace:
            return false;
        case AtomicWriteFault::CrashBeforeReplace:
            keepTemporary = true;
            return false;
        case AtomicWriteFault::None:
            break;
    }
    return true;
}

}  // namespace plat::detail
