// What each command frame of the head unit means to the MCU, for the simulator's log: one row
// per command and value the head unit sends. Commands 1 to 4 carry a panel key code; 30, 31
// and their complements carry a setting; the rest have fixed values.
//
// Pure functions over a constant table; callable from any thread.
#pragma once

#include <cstdint>

namespace mcusim {

// The meaning of (command, value); "unknown command" for pairs the head unit never sends.
const char* CommandMeaning(uint8_t command, uint8_t value);

}  // namespace mcusim
