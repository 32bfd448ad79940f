#include "mcu/GlyphStrip.h"

#include "mcu/ScreenGeometry.h"

namespace mcu {

bool BuildGlyphStrip(plat::Surface& strip, plat::COLORREF back, plat::COLORREF lit) {
    if (!strip.Create(kGlyphStripWidth, kGlyphStripHeight, back)) return false;
    const uint32_t litPixel = plat::PixelFromColor(lit);
    for (int row = 0; row < kGlyphStripHeight; ++row) {
        uint32_t* pixels = strip.Row(row);
        for (int value = 0; value < kGlyphStripWidth; ++value)
            if (value & (1 << row)) pixels[value] = litPixel;
    }
    return true;
}

}  // namespace mcu
