// Run decoding of a screen frame: the pairs (value, count) from byte 18 of the payload on,
// written into a display plane inside the frame's rectangle. A count byte of 255 is followed
// by one more byte e and the count is 255 + e.
//
// Pure function on caller-owned memory; no locking (the caller holds "BUFFER_MUTEX" when the
// plane is shared), never blocks, never allocates.
#pragma once

#include <cstdint>
#include <span>

#include "mcu/ScreenGeometry.h"

namespace mcu {

constexpr int kRunsOffset = 18;  // first run byte of a screen frame payload

// Writes the runs of `payload` into `plane`, row by row from (left, top). Returns the number
// of bytes written, or -1 when the runs do not fit: a pair cut short by the end of the
// payload, a run passing the right edge, a run after the bottom page, or a rectangle that is
// not inside the plane. On failure, bytes of the runs before the faulty one stay written, all
// inside the rectangle; nothing outside the rectangle is ever touched.
int DecodeRuns(std::span<const uint8_t> payload, const ScreenRect& rect,
               std::span<uint8_t, kPlaneBytes> plane);

}  // namespace mcu
