#include "support/VirtualTime.h"

#include "platform/Window.h"

namespace testsupport {

void RunFor(plat::VirtualClock& clock, uint32_t ms) {
    const uint32_t end = clock.TickCount() + ms;
    plat::PumpMessages();
    uint32_t due = 0;
    while (plat::NextTimerDue(due) && plat::TickReached(end, due)) {
        if (!plat::TickReached(clock.TickCount(), due)) clock.SetTick(due);
        plat::PumpMessages();
    }
    // Handlers may have slept past the end; time never runs backwards.
    if (!plat::TickReached(clock.TickCount(), end)) clock.SetTick(end);
    plat::PumpMessages();
}

}  // namespace testsupport
