// What the serial reader thread asks of the window thread (set or stop a timer, save or apply
// the settings, check the firmware, pop up quietly, relay a key, the first bytes while hidden),
// kept in order inside this process in a plat::WakeQueue. Nothing another process sends can
// start a timer, an update or a key through this path: its wake-up finds the queue empty.
#pragma once

#include <cstdint>

#include "platform/WakeQueue.h"

namespace trip {

enum class ReaderRequestKind : uint8_t {
    kSetTimer,    // first: timer id, second: period in ms
    kKillTimer,   // first: timer id
    kSaveConfig,  // the car type changed
    kApplyCarType,
    kCheckFirmware,  // and apply the car type if no update starts
    kShowPipQuiet,   // first: position
    kSendKey,        // first: key, second: value
    kFirstData,      // first bytes while hidden (navigation mode 1)
};

struct ReaderRequest {
    ReaderRequestKind kind;
    int64_t first = 0;
    int64_t second = 0;
};

using CReaderRequestQueue = plat::WakeQueue<ReaderRequest>;

}  // namespace trip
