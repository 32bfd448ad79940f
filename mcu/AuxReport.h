// Relaying the car's AUX-input state to the head unit's applications, by the head-unit vendor
// code: as a key through SendKey, or as a message to every top-level window.
//
// Reader thread (called from frame handling); uses only the host's calls, never blocks.
#pragma once

#include "mcu/McuHost.h"

namespace mcu {

// Sends the AUX state `bOn` the way the head unit in `state` expects. False when that vendor
// (or that vendor's model) takes no AUX state: nothing was sent.
bool SendAuxState(IMcuHost& host, const McuHostState& state, bool bOn);

}  // namespace mcu
