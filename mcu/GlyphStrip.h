// The glyph strip: 256 by 8 pixels, whose column v shows the 8-pixel pattern of a display
// byte of value v (bit 0 is the top pixel, bit 7 the bottom one). Skins bring their own
// strip; this builds a plain two-colour one for use until a skin is loaded.
//
// Runs on any thread on a surface the caller owns; allocates the surface once.
#pragma once

#include "platform/Surface.h"
#include "platform/Types.h"

namespace mcu {

// Makes `strip` a 256 by 8 strip: pixels of set bits in `lit`, the others in `back`.
bool BuildGlyphStrip(plat::Surface& strip, plat::COLORREF back, plat::COLORREF lit);

}  // namespace mcu
