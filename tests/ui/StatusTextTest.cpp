// The texts that stand in for the mirror: which one the port tries, the clock and the boot
// wait choose, in which rectangle and font, in the full and the picture-in-picture view.
#include <gtest/gtest.h>

#include <string>

#include "platform/Text.h"
#include "ui/StatusText.h"

namespace {

using plat::Rect;
using ui::TextFont;

constexpr Rect kFull{154, 147, 649, 301};
constexpr Rect kPip{63, 8, 342, 132};

struct Expected {
    const char* text;
    Rect rc;
    TextFont font;
};

struct StatusCase {
    int nTries;
    bool bPip;
    int nHour, nMinute;
    Expected lines[2];  // a second line with a null text is absent
};

// clang-format off
const StatusCase kStatusCases[] = {
    // Up to 9 tries the clock: 12-hour, with a leading blank and zero-padded numbers; the full
    // view keeps 30 pixels free at the right.
    {9,  false, 13, 7,  {{" 01 : 07", {154, 147, 619, 301}, TextFont::Clock}}},
    {9,  true,  13, 7,  {{" 01 : 07", kPip, TextFont::Large}}},
    {0,  false, 0,  5,  {{" 12 : 05", {154, 147, 619, 301}, TextFont::Clock}}},
    {-3, false, 12, 5,  {{" 12 : 05", {154, 147, 619, 301}, TextFont::Clock}}},
    {4,  true,  23, 59, {{" 11 : 59", kPip, TextFont::Large}}},
    {9,  false, 11, 0,  {{" 11 : 00", {154, 147, 619, 301}, TextFont::Clock}}},
    // From 10 tries the connecting text with the port in use: tries mod 3 of 0 gives one dot,
    // 1 two and 2 three, so 10 tries (mod 3 = 1) already shows two.
    {10, false, 13, 7,  {{"통신 포트 3 에 연결중..", kFull, TextFont::Large}}},
    {11, false, 13, 7,  {{"통신 포트 3 에 연결중...", kFull, TextFont::Large}}},
    {12, false, 13, 7,  {{"통신 포트 3 에 연결중.", kFull, TextFont::Large}}},
    {13, true,  13, 7,  {{"통신 포트 3 에 연결중..", kPip, TextFont::Medium}}},
    {14, true,  13, 7,  {{"통신 포트 3 에 연결중...", kPip, TextFont::Medium}}},
    // At the try limit (15) and beyond: two lines, each in one half of the rectangle.
    {15, false, 13, 7,  {{"통신 포트 3 에 연결할 수 없습니다.", {154, 147, 649, 224}, TextFont::Failure},
                         {" 통신스위치와 연결선을 확인해주세요.", {154, 224, 649, 301}, TextFont::Failure}}},
    {40, true,  13, 7,  {{"통신 포트 3 에 연결할 수 없습니다.", {63, 8, 342, 70}, TextFont::Small},
                         {" 통신스위치와 연결선을 확인해주세요.", {63, 70, 342, 132}, TextFont::Small}}},
};
// clang-format on

void ExpectLines(const ui::TextLines& got, const Expected (&want)[2]) {
    const int nWant = want[1].text ? 2 : 1;
    ASSERT_EQ(got.nCount, nWant);
    for (int i = 0; i < nWant; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(plat::ToUtf8(got.lines[size_t(i)].text), want[i].text);
        EXPECT_EQ(got.lines[size_t(i)].rc, want[i].rc);
        EXPECT_EQ(got.lines[size_t(i)].font, want[i].font);
    }
}

TEST(StatusText, ChoiceByPortTriesAndClock) {
    for (const StatusCase& c : kStatusCases) {
        SCOPED_TRACE(testing::Message() << "tries " << c.nTries << (c.bPip ? " pip " : " full ")
                                        << c.nHour << ":" << c.nMinute);
        plat::LocalTime now;
        now.hour = c.nHour;
        now.minute = c.nMinute;
        const ui::LinkTextState link{c.nTries, 15, 3};
        ExpectLines(ui::StatusTextLines(link, now, c.bPip, c.bPip ? kPip : kFull), c.lines);
    }
}

TEST(StatusText, ALowerTryLimitEndsTheConnectingTextsSooner) {
    plat::LocalTime now;
    const ui::TextLines lines = ui::StatusTextLines({11, 11, 2}, now, false, kFull);
    ASSERT_EQ(lines.nCount, 2);
    EXPECT_EQ(plat::ToUtf8(lines.lines[0].text), "통신 포트 2 에 연결할 수 없습니다.");
}

struct WaitCase {
    int nBootWaitMs;
    bool bPip;
    Rect rc;
    Expected lines[2];
};

// clang-format off
const WaitCase kWaitCases[] = {
    // Up to 4000 ms the short text in the upper half; longer, two lines with the configured
    // port (7 here, while the port in use is another).
    {0,    false, kFull,             {{"연결 중입니다.", {154, 147, 649, 224}, TextFont::Large}}},
    {4000, false, kFull,             {{"연결 중입니다.", {154, 147, 649, 224}, TextFont::Large}}},
    {4001, false, kFull,             {{"통신스위치와 연결선을 ", {154, 147, 649, 224}, TextFont::Large},
                                      {"다시 확인해주세요7", {154, 224, 649, 301}, TextFont::Large}}},
    {4000, true,  {68, 10, 346, 120}, {{"연결 중입니다.", {68, 10, 346, 65}, TextFont::Medium}}},
    {9999, true,  {68, 10, 346, 120}, {{"통신스위치와 연결선을 ", {68, 10, 346, 65}, TextFont::Medium},
                                      {"다시 확인해주세요7", {68, 65, 346, 120}, TextFont::Medium}}},
};
// clang-format on

TEST(StatusText, UpdateWaitTexts) {
    for (const WaitCase& c : kWaitCases) {
        SCOPED_TRACE(testing::Message() << c.nBootWaitMs << (c.bPip ? " pip" : " full"));
        ExpectLines(ui::UpdateWaitLines(c.nBootWaitMs, 7, c.bPip, c.rc), c.lines);
    }
}

}  // namespace
