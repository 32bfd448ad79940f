// The two operations that change settings on the user's or the MCU link's behalf:
//   CycleTimerType        the timer button steps the auto-hide time 0 -> 1 -> 2 -> 3 -> 0;
//   ApplySelectedCarType  makes the car type chosen at installation current, tells the MCU
//                         (centre-key type and car type with their confirmations), marks the
//                         installation done (RESET 1) and saves.
// Window work (timers, the status dialog, placing the window) stays with the trip window:
// CycleTimerType returns what the caller must do, ApplySelectedCarType calls its host.
//
// Threads: the window thread. ApplySelectedCarType blocks for about 400 ms while the command
// frames go out, and on the file system while it saves.
#pragma once

#include <cstdint>

#include "headunit/Config.h"
#include "mcu/McuCommands.h"
#include "platform/Types.h"

namespace headunit {

// What the caller of CycleTimerType carries out.
struct TimerTypeStep {
    bool bStopAutoHide = false;  // stop timer 1; it is not restarted
    bool bSave = false;          // save the settings (only while RESET is non-zero)
};

// Nothing changes while the pop-up is held open (`hold`). A TIMER_TYPE outside 0..3 is left
// as it is, though the auto-hide timer is still stopped.
TimerTypeStep CycleTimerType(Config& config, bool hold);

// The trip window's part of applying the car type, called after the settings were saved.
class ICarTypeApplyHost {
public:
    // Give the car type dialog the car type and year it shows, switch it to "car type set,
    // please restart" (its state 1) and show it.
    virtual void ShowCarTypeSet(int32_t carType, int32_t carYear) = 0;
    // Place the trip window at (0, 0) with the full screen size and show it, so the dialog
    // is seen.
    virtual void ShowTripWindowForDialog() = 0;

protected:
    ~ICarTypeApplyHost() = default;
};

void ApplySelectedCarType(Config& config, mcu::IByteWriter& writer, plat::WStringView path,
                          ICarTypeApplyHost& host);

}  // namespace headunit
