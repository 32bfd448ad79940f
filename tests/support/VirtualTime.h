// Test support: runs the calling thread's windows on the virtual clock. RunFor advances the
// clock from one due timer to the next, dispatching everything due at each step, so timers
// fire in the order and at the ticks they are due.
#pragma once

#include <cstdint>

#include "platform/Clock.h"

namespace testsupport {

// Dispatches what is due now, then steps through `ms` of virtual time.
void RunFor(plat::VirtualClock& clock, uint32_t ms);

}  // namespace testsupport
