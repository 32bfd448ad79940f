#include "ui/StatusText.h"

#include "platform/Text.h"

namespace ui {
namespace {

using plat::FormatW;
using plat::Rect;

constexpr char kClock[] = " %02d : %02d";
constexpr char kClockTwelve[] = " 12 : %02d";
// By port tries mod 3.
constexpr const char* kConnecting[3] = {
    "통신 포트 %d 에 연결중.",
    "통신 포트 %d 에 연결중..",
    "통신 포트 %d 에 연결중...",
};
constexpr char kPortFailed[] = "통신 포트 %d 에 연결할 수 없습니다.";
constexpr char kCheckCable[] = " 통신스위치와 연결선을 확인해주세요.";
constexpr char kWaitShort[] = "연결 중입니다.";
constexpr char kWaitLongUpper[] = "통신스위치와 연결선을 ";
constexpr char kWaitLongLower[] = "다시 확인해주세요%d";

TextLines One(plat::WString text, const Rect& rc, TextFont font) {
    TextLines out;
    out.lines[0] = {std::move(text), rc, font};
    out.nCount = 1;
    return out;
}

TextLines Two(plat::WString upper, plat::WString lower, const Rect& rc, TextFont font) {
    TextLines out;
    out.lines[0] = {std::move(upper), UpperHalf(rc), font};
    out.lines[1] = {std::move(lower), LowerHalf(rc), font};
    out.nCount = 2;
    return out;
}

}  // namespace

plat::WString ClockText(const plat::LocalTime& time) {
    const int nHour = ((time.hour % 12) + 12) % 12;
    return nHour != 0 ? FormatW(kClock, nHour, time.minute) : FormatW(kClockTwelve, time.minute);
}

TextLines StatusTextLines(const LinkTextState& link, const plat::LocalTime& now, bool bPip,
                          const Rect& rc) {
    const int nTries = link.nPortTries;
    if (nTries <= kClockTries) {
        const Rect rcClock =
            bPip ? rc : Rect{rc.left, rc.top, rc.right - kClockRightInset, rc.bottom};
        return One(ClockText(now), rcClock, bPip ? TextFont::Large : TextFont::Clock);
    }
    if (nTries < link.nPortTryLimit)
        return One(FormatW(kConnecting[nTries % 3], link.nPortInUse), rc,
                   bPip ? TextFont::Medium : TextFont::Large);
    return Two(FormatW(kPortFailed, link.nPortInUse), plat::FromUtf8(kCheckCable), rc,
               bPip ? TextFont::Small : TextFont::Failure);
}

TextLines UpdateWaitLines(int nBootWaitMs, int nPort, bool bPip, const Rect& rc) {
    const TextFont font = bPip ? TextFont::Medium : TextFont::Large;
    if (nBootWaitMs <= kShortBootWaitMs)
        return One(plat::FromUtf8(kWaitShort), UpperHalf(rc), font);
    return Two(plat::FromUtf8(kWaitLongUpper), FormatW(kWaitLongLower, nPort), rc, font);
}

Rect UpperHalf(const Rect& rc) {
    return {rc.left, rc.top, rc.right, rc.top + rc.Height() / 2};
}

Rect LowerHalf(const Rect& rc) {
    return {rc.left, rc.top + rc.Height() / 2, rc.right, rc.bottom};
}

}  // namespace ui
