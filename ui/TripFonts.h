// The fonts of the trip window: face "굴림", default character set, draft quality, made once
// at start-up after skin set-up (the clock's height comes from the skin).
//
//   m_fontClock   skin's clock height, weight 700  clock in the full view
//   m_fontLarge   30, weight 600   clock in the PIP view; link texts in the full view
//   m_fontMedium  19, weight 600   link texts in the PIP view; captions at 1024 x 600
//   m_fontSmall   14, weight 600   the port failure text in the PIP view; captions at 800 x 480
//   m_fontTiny    12, weight 400   made, but no text of the trip window uses it
//
// Window thread. Creating blocks for the font files the first time a face is used.
#pragma once

#include "platform/Font.h"

namespace ui {

constexpr char16_t kFontFace[] = u"굴림";

struct TripFonts {
    plat::Font m_fontClock;
    plat::Font m_fontLarge;
    plat::Font m_fontMedium;
    plat::Font m_fontSmall;
    plat::Font m_fontTiny;
};

// True when every font was made; a font that cannot be made stays empty and draws nothing.
bool CreateTripFonts(int nClockFontHeight, TripFonts& fonts);

}  // namespace ui
