// The texts shown instead of the mirrored display: the 12-hour clock while the link is being
// tried, the connecting text with one to three dots, the two-line text that the port cannot
// be opened, and the texts while the firmware update waits for the MCU's bootloader. Each is
// chosen here as lines (text, rectangle, font) that painting draws with format 37 (centred,
// one line) in m_crText.
//
// Pure functions; any thread; nothing blocks.
#pragma once

#include <array>
#include <cstdint>

#include "platform/Clock.h"
#include "platform/Font.h"
#include "platform/Types.h"

namespace ui {

// Centred horizontally and vertically, one line: every status text.
constexpr plat::UINT kStatusTextFormat = plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE;
// Centred horizontally, one line, top-aligned: the media captions.
constexpr plat::UINT kCaptionFormat = plat::DT_CENTER | plat::DT_SINGLELINE;
static_assert(kStatusTextFormat == 37 && kCaptionFormat == 33);

// Up to this many port tries the clock shows; from the try limit on, the failure text.
constexpr int kClockTries = 9;
// Waits for the bootloader up to this long show the short text.
constexpr int kShortBootWaitMs = 4000;
// The full view keeps the clock clear of the status rectangle's right edge by this much.
constexpr int kClockRightInset = 30;

enum class TextFont : uint8_t {
    Clock,    // m_fontClock
    Large,    // m_fontLarge
    Medium,   // m_fontMedium
    Small,    // m_fontSmall
    Failure,  // the full view's own font for the failure text, made for that drawing alone
};

struct TextLine {
    plat::WString text;
    plat::Rect rc;
    TextFont font = TextFont::Large;
};
struct TextLines {
    std::array<TextLine, 2> lines;
    int nCount = 0;
};

// What the link texts depend on.
struct LinkTextState {
    int nPortTries = 0;
    int nPortTryLimit = 15;
    int nPortInUse = 0;  // the port number the serial port opens
};

// " %02d : %02d" with hour mod 12 and minute, " 12 : %02d" at hour 0 and 12.
plat::WString ClockText(const plat::LocalTime& time);

// The clock or link text for (l, t, r, b) = `rc`, in the picture-in-picture view or the full
// view (whose clock leaves kClockRightInset free at the right).
TextLines StatusTextLines(const LinkTextState& link, const plat::LocalTime& now, bool bPip,
                          const plat::Rect& rc);

// The texts while the bootloader has not answered; `nPort` is the configured port.
TextLines UpdateWaitLines(int nBootWaitMs, int nPort, bool bPip, const plat::Rect& rc);

// The halves of a rectangle split at top + height / 2.
plat::Rect UpperHalf(const plat::Rect& rc);
plat::Rect LowerHalf(const plat::Rect& rc);

}  // namespace ui
