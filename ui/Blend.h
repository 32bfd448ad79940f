// The blend of skin pictures over a surface: a non-premultiplied source-over with 8-bit
// channels. For each of blue, green and red, with a the source's fourth byte (its alpha):
//
//     d = ((255 - a) * d + s * a) / 255     (integer division, truncating)
//
// Alpha 0 leaves the destination pixel as it is, alpha 255 copies the source colour exactly,
// and the destination's fourth byte is never changed. Pixels are 32-bit words with blue in the
// lowest byte (plat::Surface's layout).
//
// BlendRow is the one used for drawing; BlendRowReference is the same blend written as a plain
// loop, kept as the yardstick for tests and benchmarks. Both give identical results for every
// input. Source and destination must not overlap. No allocation; any thread, no shared state.
#pragma once

#include <cstdint>

void BlendRow(uint32_t* dst, const uint32_t* src, int count);
void BlendRowReference(uint32_t* dst, const uint32_t* src, int count);
