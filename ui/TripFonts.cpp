#include "ui/TripFonts.h"

namespace ui {

bool CreateTripFonts(int nClockFontHeight, TripFonts& fonts) {
    bool bAll = fonts.m_fontClock.Create(nClockFontHeight, plat::FW_BOLD, kFontFace);
    bAll &= fonts.m_fontLarge.Create(30, plat::FW_SEMIBOLD, kFontFace);
    bAll &= fonts.m_fontMedium.Create(19, plat::FW_SEMIBOLD, kFontFace);
    bAll &= fonts.m_fontSmall.Create(14, plat::FW_SEMIBOLD, kFontFace);
    bAll &= fonts.m_fontTiny.Create(12, plat::FW_NORMAL, kFontFace);
    return bAll;
}

}  // namespace ui
