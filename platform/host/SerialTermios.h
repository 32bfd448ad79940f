// Translation between the target's serial configuration record (Dcb) and the host's termios
// settings. Host backend only; pure functions, callable from any thread, never block.
//
// The line always runs raw: no echo, no line editing, no character translation, receiver on,
// modem lines ignored. What the Dcb chooses is the baud rate, the framing (byte size,
// parity, stop bits), parity checking and the flow control. The Dcb's DSR flow control, null
// stripping and error-character replacement have no termios counterpart and are not
// reproduced.
#pragma once

#include <termios.h>

#include <optional>

#include "platform/Serial.h"

namespace plat::detail {

// The termios speed of a standard baud rate, or nothing for a rate the host does not offer.
std::optional<speed_t> BaudToSpeed(DWORD baud);
// The baud rate of a termios speed, or 0 for one outside the table.
DWORD SpeedToBaud(speed_t speed);

// Raw mode with everything the Dcb chooses, written over `tio`. False, leaving `tio` as it
// was, when the Dcb asks for something the host cannot do (a rate outside the table, a byte
// size outside 5 to 8, a parity code above 4, 1.5 stop bits).
bool DcbToTermios(const Dcb& dcb, termios& tio);

// Fills the fields of `dcb` that termios holds; the others keep their values.
void TermiosToDcb(const termios& tio, Dcb& dcb);

}  // namespace plat::detail
