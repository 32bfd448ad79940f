// The trip window's paint over flat skins: the order of the looks (black before PIP before
// full), what the status area shows and which timer-9 actions come back, the empty and the
// oversized crops, a paint of an invalid rectangle against a paint of the whole window, and
// golden pictures of a few whole views.
//
// Goldens live in tests/ui/golden/. To write them again on purpose (after a deliberate change
// to what the window looks like), run
//     TRIP_UPDATE_GOLDENS=1 build/default/tests/ui_tests --gtest_filter='PainterGolden.*'
// and look at the new pictures before committing them.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "PaintFixture.h"
#include "mcusim/PixelFont.h"
#include "platform/Clock.h"
#include "platform/Font.h"
#include "platform/Text.h"
#include "ui/ButtonTables.h"
#include "ui/TripPainter.h"

namespace {

using painttest::PaintRig;
using plat::Rect;
using ui::PaintState;
using ui::SkinId;

constexpr plat::COLORREF kMirrorInk = plat::Rgb(250, 240, 5);

class PainterTest : public testing::Test {
protected:
    PainterTest() : clock(1000), scoped(clock) {
        plat::LocalTime now;
        now.hour = 13;
        now.minute = 7;
        clock.SetLocalTime(now);
    }
    testsupport::TempDeviceRoot root;
    plat::VirtualClock clock;
    plat::ScopedClock scoped;
};

// The black test comes first: black in the full view and in the PIP view alike, and no timer
// is touched.
TEST_F(PainterTest, BlackViewWinsOverEverything) {
    painttest::WriteFlatSkin(root, SkinId::Starex, ui::Res::W800);
    PaintRig rig(49, 0, 0);
    for (bool bPip : {false, true}) {
        SCOPED_TRACE(bPip ? "pip" : "full");
        PaintState state = painttest::MirrorState(49);
        state.m_bBlackScreen = true;
        state.m_bPip = bPip;
        state.m_bPortChecked = false;  // would otherwise ask for timer 9
        plat::Surface window = rig.Window(bPip);
        const ui::PaintResult result = rig.PaintAll(state, window);
        EXPECT_EQ(painttest::CountNot(window, window.Bounds(), 0), 0);
        EXPECT_FALSE(result.bStopRefreshTimer || result.bStartRefreshTimer || result.bRaisePip);
    }
}

enum class Shows { Mirror, Text, WaitText };

struct StatusCase {
    const char* name;
    bool bWaiting;
    int nReset;
    bool bBlank, bIdle, bShowPortStatus, bPortChecked;
    Shows full;
    bool bStop, bStart;
};

// clang-format off
const StatusCase kStatusCases[] = {
    // name                         wait reset blank idle  show  checked shows          stop   start
    {"mirror",                      false, 1, false, false, false, true,  Shows::Mirror,   true,  false},
    {"blank, port status shown",    false, 1, true,  false, true,  true,  Shows::Text,     true,  true},
    {"idle, port status shown",     false, 1, false, true,  true,  true,  Shows::Text,     true,  true},
    {"blank, port status hidden",   false, 1, true,  true,  false, true,  Shows::Mirror,   true,  false},
    {"port not checked",            false, 1, false, false, false, false, Shows::Text,     true,  true},
    {"waiting for the bootloader",  true,  0, true,  false, true,  false, Shows::WaitText, false, false},
    {"waiting, but RESET is 1",     true,  1, false, false, false, true,  Shows::Mirror,   true,  false},
};
// clang-format on

// What the status area shows (probed at the inner top-left corner, where no text reaches) and
// what comes back for timer 9, in the full view and in the PIP view. The full view fills the
// status rectangle before a link text; the update-wait texts and the PIP texts are drawn
// over the background.
TEST_F(PainterTest, StatusAreaAndRefreshTimer) {
    painttest::WriteFlatSkin(root, SkinId::Starex, ui::Res::W800);
    PaintRig rig(49, 0, 0);
    const ui::SkinLayout& layout = rig.skin.m_layout;
    // All lit: the box's shrunken mirror shows m_crText as the enlarged one does.
    rig.canvas.FillRect(rig.canvas.Bounds(), layout.crText);
    for (const StatusCase& c : kStatusCases) {
        for (bool bPip : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (bPip ? ", pip" : ", full"));
            PaintState state = painttest::MirrorState(49);
            state.m_bPip = bPip;
            state.m_bWaitingForBootloader = c.bWaiting;
            state.m_nReset = c.nReset;
            state.m_bBlank = c.bBlank;
            state.m_bIdle = c.bIdle;
            state.m_bShowPortStatus = c.bShowPortStatus;
            state.m_bPortChecked = c.bPortChecked;
            plat::Surface window = rig.Window(bPip);
            const ui::PaintResult result = rig.PaintAll(state, window);
            EXPECT_EQ(result.bStopRefreshTimer, c.bStop);
            EXPECT_EQ(result.bStartRefreshTimer, c.bStart);
            EXPECT_EQ(result.bRaisePip, bPip);
            const Rect& rc = bPip ? layout.rcPip[1] : layout.rcStatus;
            const uint32_t probe = window.PixelAt(rc.left + 1, rc.top + 1);
            plat::COLORREF want = layout.crText;
            if (c.full != Shows::Mirror)
                want = bPip                    ? painttest::FlatColor(layout.nPipImage)
                       : c.full == Shows::Text ? layout.crBack
                                               : painttest::FlatColor(layout.nBaseImage);
            EXPECT_TRUE(painttest::SameRgb(probe, plat::PixelFromColor(want)))
                << std::hex << probe << " want " << want;
        }
    }
}

// The blank and idle flags are read while the paint holds "BUFFER_MUTEX" (a probe from
// another thread finds it taken), and what is read there wins over the caller's snapshot.
TEST_F(PainterTest, MirrorFlagsAreReadUnderTheBufferMutex) {
    painttest::WriteFlatSkin(root, SkinId::Starex, ui::Res::W800);
    PaintRig rig(49, 0, 0);
    int nReads = 0, nReadsUnlocked = 0;
    ui::CTripPainter painter(rig.skin, *rig.pImages, rig.fonts, rig.mutex, rig.canvas, [&] {
        ++nReads;
        bool bFree = false;
        std::thread probe([&] {
            bFree = rig.mutex.TryWait();
            if (bFree) rig.mutex.Release();
        });
        probe.join();
        nReadsUnlocked += bFree;
        return ui::MirrorFlags{true, false};
    });
    for (bool bPip : {false, true}) {
        SCOPED_TRACE(bPip ? "pip" : "full");
        PaintState state = painttest::MirrorState(49);
        state.m_bPip = bPip;
        state.m_bShowPortStatus = true;  // a blank display then shows the link text
        plat::Surface window = rig.Window(bPip);
        EXPECT_TRUE(painter.Paint(state, window, window.Bounds()).bStartRefreshTimer);
    }
    EXPECT_EQ(nReads, 2);
    EXPECT_EQ(nReadsUnlocked, 0);
}

// The clock in the full view: the window's local time (here the virtual clock), in the clock
// font and m_crText, centred in the status rectangle less 30 pixels at the right, over
// m_crBack.
TEST_F(PainterTest, ClockShowsTheLocalTime) {
    painttest::WriteFlatSkin(root, SkinId::Starex, ui::Res::W800);
    PaintRig rig(49, 0, 0);
    const ui::SkinLayout& layout = rig.skin.m_layout;
    const Rect& rc = layout.rcStatus;
    struct Case {
        int nHour, nMinute;
        uint32_t nAdvanceMs;
        const char16_t* text;
    } cases[] = {{0, 5, 0, u" 12 : 05"},
                 {12, 5, 0, u" 12 : 05"},
                 {13, 7, 0, u" 01 : 07"},
                 {13, 7, 60000, u" 01 : 08"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(plat::ToUtf8(c.text));
        plat::LocalTime now;
        now.hour = c.nHour;
        now.minute = c.nMinute;
        clock.SetLocalTime(now);
        clock.Advance(c.nAdvanceMs);
        PaintState state = painttest::MirrorState(49);
        state.m_bPortChecked = false;
        state.m_nPortTries = 4;
        plat::Surface window = rig.Window(false);
        rig.PaintAll(state, window);
        plat::Surface want(layout.nScreenWidth, layout.nScreenHeight, layout.crBack);
        plat::DrawText(want, rig.fonts.m_fontClock, c.text,
                       {rc.left, rc.top, rc.right - 30, rc.bottom}, 37, layout.crText);
        EXPECT_EQ(painttest::CountDiffering(window, want, rc), 0);
        EXPECT_GT(painttest::CountNot(window, rc, layout.crBack), 200);  // ink is there
    }
}

// Car type 17 has an empty crop: the stretch draws nothing and the status rectangle keeps the
// base surface, in the full view and in the box.
TEST_F(PainterTest, EmptyCropLeavesTheBackground) {
    painttest::WriteFlatSkin(root, SkinId::ComRed, ui::Res::W800);
    PaintRig rig(17, 0, 0);
    ASSERT_TRUE(rig.skin.Crop(17).IsEmpty());
    rig.canvas.FillRect(rig.canvas.Bounds(), kMirrorInk);
    plat::Surface window = rig.Window(false);
    rig.PaintAll(painttest::MirrorState(17), window);
    EXPECT_EQ(painttest::CountDiffering(window, rig.skin.m_base, rig.skin.m_layout.rcStatus), 0);

    PaintState pip = painttest::MirrorState(17);
    pip.m_bPip = true;
    plat::Surface box = rig.Window(true);
    rig.PaintAll(pip, box);
    EXPECT_EQ(painttest::CountNot(box, rig.skin.m_layout.rcPip[1],
                                  painttest::FlatColor(rig.skin.m_layout.nPipImage)),
              0);
}

// Car types 48, 50 and 51 crop up to column 325 of the 320-column canvas: the scale is kept
// and the columns past the canvas show m_crBack.
TEST_F(PainterTest, CropPastTheCanvasShowsTheBackgroundColour) {
    painttest::WriteFlatSkin(root, SkinId::ComBlue, ui::Res::W800);
    PaintRig rig(48, 0, 0);
    rig.canvas.FillRect(rig.canvas.Bounds(), kMirrorInk);
    plat::Surface window = rig.Window(false);
    rig.PaintAll(painttest::MirrorState(48), window);
    const Rect crop = rig.skin.Crop(48);
    const Rect& rc = rig.skin.m_layout.rcStatus;
    int nPast = 0;
    for (int x = rc.left; x < rc.right; ++x) {
        const int nSource = crop.left + (x - rc.left) * crop.Width() / rc.Width();
        const plat::COLORREF want = nSource < 320 ? kMirrorInk : rig.skin.m_layout.crBack;
        nPast += nSource >= 320;
        ASSERT_EQ(painttest::CountNot(window, {x, rc.top, x + 1, rc.bottom}, want), 0) << x;
    }
    EXPECT_GT(nPast, 0);
}

struct PartialCase {
    const char* name;
    SkinId skin;
    ui::Res res;
    int nCarType, nCarYear;
    bool bPip, bBlack;
    bool bPortChecked;
    int nPortTries;
    Rect rcClip;  // empty: the status rectangle
};

// clang-format off
const PartialCase kPartialCases[] = {
    // name                              skin             res            type year pip    black  checked tries  clip
    {"mirror update",                    SkinId::Starex,  ui::Res::W800,  49, 0, false, false, true,  0,  {}},
    {"clock cut by the clip",            SkinId::Starex,  ui::Res::W800,  49, 0, false, false, false, 3,  {300, 200, 500, 240}},
    {"connecting text inside the clip",  SkinId::Starex,  ui::Res::W800,  49, 0, false, false, false, 11, {}},
    {"failure text cut",                 SkinId::Starex,  ui::Res::W800,  49, 0, false, false, false, 15, {154, 147, 400, 230}},
    {"captions and auto-hide cut",       SkinId::ComBlue, ui::Res::W1024, 4,  0, false, false, true,  0,  {250, 440, 500, 580}},
    {"box cut through the mirror",       SkinId::ComBlue, ui::Res::W1024, 4,  0, true,  false, true,  0,  {100, 50, 200, 90}},
    {"box cut through a link text",      SkinId::ComBlue, ui::Res::W1024, 4,  0, true,  false, false, 11, {150, 60, 250, 75}},
    {"box cut through its button",       SkinId::ComBlue, ui::Res::W1024, 4,  0, true,  false, true,  0,  {30, 100, 90, 120}},
    {"black view cut",                   SkinId::Starex,  ui::Res::W800,  49, 0, false, true,  true,  0,  {10, 10, 100, 100}},
};
// clang-format on

// A paint of an invalid rectangle gives exactly the pixels of a paint of the whole window
// inside it, leaves the rest alone, and asks for the same timer actions.
TEST_F(PainterTest, PartialPaintEqualsFullPaintInsideTheRectangle) {
    for (const PartialCase& c : kPartialCases) {
        SCOPED_TRACE(c.name);
        painttest::WriteFlatSkin(root, c.skin, c.res);
        const int nResType = c.res == ui::Res::W1024 ? 1 : 0;
        PaintRig full(c.nCarType, c.nCarYear, nResType), part(c.nCarType, c.nCarYear, nResType);
        PaintState state = painttest::MirrorState(c.nCarType);
        state.m_bPip = c.bPip;
        state.m_bBlackScreen = c.bBlack;
        state.m_bPortChecked = c.bPortChecked;
        state.m_nPortTries = c.nPortTries;
        const Rect rcClip = c.rcClip.IsEmpty() ? full.skin.m_layout.rcStatus : c.rcClip;
        plat::Surface whole = full.Window(c.bPip), cut = part.Window(c.bPip);
        const ui::PaintResult a = full.PaintAll(state, whole);
        const ui::PaintResult b = part.pPainter->Paint(state, cut, rcClip);
        EXPECT_EQ(a.bStopRefreshTimer, b.bStopRefreshTimer);
        EXPECT_EQ(a.bStartRefreshTimer, b.bStartRefreshTimer);
        EXPECT_EQ(a.bRaisePip, b.bRaisePip);
        int nInside = 0, nOutside = 0;
        for (int y = 0; y < cut.Height(); ++y)
            for (int x = 0; x < cut.Width(); ++x) {
                const uint32_t want = rcClip.Contains(x, y)
                                          ? whole.PixelAt(x, y)
                                          : plat::PixelFromColor(PaintRig::kUnpainted);
                (rcClip.Contains(x, y) ? nInside : nOutside) +=
                    !painttest::SameRgb(cut.PixelAt(x, y), want);
            }
        EXPECT_EQ(nInside, 0);
        EXPECT_EQ(nOutside, 0);
        // The full paint really drew something different from the background there.
        EXPECT_GT(painttest::CountNot(whole, plat::Intersect(rcClip, whole.Bounds()),
                                      PaintRig::kUnpainted),
                  0);
    }
}

// Golden pictures of whole views.
class PainterGolden : public PainterTest {};

TEST_F(PainterGolden, StarexFullViewWithMirror) {
    painttest::WriteFlatSkin(root, SkinId::Starex, ui::Res::W800);
    PaintRig rig(49, 0, 0);
    PaintState state = painttest::MirrorState(49);
    state.m_nTimerType = 2;
    plat::Surface window = rig.Window(false);
    rig.PaintAll(state, window);
    EXPECT_TRUE(painttest::MatchesGolden(window, "starex_800_full"));
}

// The connecting text names the port in use (3), not the configured one (7).
TEST_F(PainterGolden, StarexConnectingText) {
    painttest::WriteFlatSkin(root, SkinId::Starex, ui::Res::W800);
    PaintRig rig(49, 0, 0);
    const ui::SkinLayout& layout = rig.skin.m_layout;
    PaintState state = painttest::MirrorState(49);
    state.m_bPortChecked = false;
    state.m_nPortTries = 11;
    plat::Surface window = rig.Window(false);
    rig.PaintAll(state, window);
    plat::Surface under = rig.skin.m_base;
    under.FillRect(layout.rcStatus, layout.crBack);
    EXPECT_TRUE(painttest::MatchesGolden(
        window, "starex_800_connecting",
        {{&rig.fonts.m_fontLarge, u"통신 포트 3 에 연결중...", layout.rcStatus, 37, layout.crText}},
        &under));
}

// While the firmware link waits, the box names the configured port (7), not the one in use.
TEST_F(PainterGolden, StarexPipUpdateWaitText) {
    painttest::WriteFlatSkin(root, SkinId::Starex, ui::Res::W800);
    PaintRig rig(49, 0, 0);
    const ui::SkinLayout& layout = rig.skin.m_layout;
    PaintState state = painttest::MirrorState(49);
    state.m_bPip = true;
    state.m_nReset = 0;
    state.m_bWaitingForBootloader = true;
    state.m_nBootWaitMs = 4001;
    plat::Surface window = rig.Window(true);
    rig.PaintAll(state, window);
    const Rect& rc = layout.rcPip[1];
    const int nMiddle = rc.top + rc.Height() / 2;
    EXPECT_TRUE(painttest::MatchesGolden(window, "starex_pip_update_wait",
                                         {{&rig.fonts.m_fontMedium,
                                           u"통신스위치와 연결선을 ",
                                           {rc.left, rc.top, rc.right, nMiddle},
                                           37,
                                           layout.crText},
                                          {&rig.fonts.m_fontMedium,
                                           u"다시 확인해주세요7",
                                           {rc.left, nMiddle, rc.right, rc.bottom},
                                           37,
                                           layout.crText}},
                                         &rig.skin.m_pip));
}

TEST_F(PainterGolden, ComBlueFullViewWithCaptions) {
    painttest::WriteFlatSkin(root, SkinId::ComBlue, ui::Res::W1024);
    PaintRig rig(4, 0, 1);
    plat::Surface window = rig.Window(false);
    rig.PaintAll(painttest::MirrorState(4), window);
    const plat::Font* font = &rig.fonts.m_fontMedium;
    EXPECT_TRUE(painttest::MatchesGolden(window, "com_blue_1024_full",
                                         {{font, u"RPT", {219, 434, 300, 464}, 33, 0xFFFFFF},
                                          {font, u"RDM", {300, 434, 404, 464}, 33, 0xFFFFFF}},
                                         &rig.skin.m_base));
}

TEST_F(PainterGolden, ComBluePictureInPicture) {
    painttest::WriteFlatSkin(root, SkinId::ComBlue, ui::Res::W1024);
    PaintRig rig(4, 0, 1);
    PaintState state = painttest::MirrorState(4);
    state.m_bPip = true;
    plat::Surface window = rig.Window(true);
    rig.PaintAll(state, window);
    EXPECT_TRUE(painttest::MatchesGolden(window, "com_blue_1024_pip"));
}

// morningC's box shows a 267-column crop in a 200-column frame: the trip computer's 5 x 7 text
// must stay legible (look at the golden), which a nearest-neighbour shrink does not give.
TEST_F(PainterGolden, MorningCPictureInPictureText) {
    painttest::WriteFlatSkin(root, SkinId::MorningC, ui::Res::W800);
    PaintRig rig(24, 0, 0);
    mcusim::CPagePicture picture;
    mcusim::DrawText(picture, 10, 12, "STAREX2013_2G");
    mcusim::DrawText(picture, 10, 30, "RANGE 512 KM", 2);
    mcusim::DrawText(picture, 10, 60, "ODO 048213 TRIP 1093");
    mcusim::DrawText(picture, 10, 80, "AVG 11 KM/L 57 KM/H", 2);
    painttest::DrawPagePicture(rig.canvas, rig.skin.m_glyphStrip, picture);
    PaintState state = painttest::MirrorState(24);
    state.m_bPip = true;
    plat::Surface window = rig.Window(true);
    rig.PaintAll(state, window);
    EXPECT_TRUE(painttest::MatchesGolden(window, "morningc_800_pip"));
}

TEST_F(PainterGolden, BlackView) {
    painttest::WriteFlatSkin(root, SkinId::Starex, ui::Res::W800);
    PaintRig rig(49, 0, 0);
    PaintState state = painttest::MirrorState(49);
    state.m_bBlackScreen = true;
    plat::Surface window = rig.Window(false);
    rig.PaintAll(state, window);
    EXPECT_TRUE(painttest::MatchesGolden(window, "black_800"));
}

}  // namespace

namespace {

// A change of the canvas between two mirror paints of the PIP box or of the full view's status
// rectangle (what a screen frame invalidates there): pixels turned over (lit and dark) in a
// band of rows and columns, or the car type (its crop), or the link text or a touch's drawing
// coming between the two paints.
struct MirrorChange {
    const char* name;
    SkinId skin;
    ui::Res res;
    int nCarType;
    int nTop, nRows;    // canvas rows turned over; none when nRows is 0
    int nLeft, nRight;  // and their columns [nLeft, nRight)
    int nNextCarType;   // the second paint's car type
    bool bTextBetween;
    bool bTouchBetween;  // a pressed look drawn over the status area between the paints
};

// clang-format off
const MirrorChange kMirrorChanges[] = {
    // name                        skin              res              type top rows left right next text  touch
    {"one row at the top",         SkinId::ComBlue,  ui::Res::W1024,  4,   0,   1,   0,   320,  4,   false, false},
    {"a few rows in the middle",   SkinId::ComBlue,  ui::Res::W1024,  4,   57,  3,   0,   320,  4,   false, false},
    {"the last row",               SkinId::ComBlue,  ui::Res::W1024,  4,   119, 1,   0,   320,  4,   false, false},
    {"one column, every row",      SkinId::ComBlue,  ui::Res::W1024,  4,   0,   120, 100, 101,  4,   false, false},
    {"the first and last columns", SkinId::ComBlue,  ui::Res::W1024,  4,   8,   16,  0,   1,    4,   false, false},
    {"the last column",            SkinId::MorningC, ui::Res::W1024,  24,  8,   16,  319, 320,  24,  false, false},
    {"rows of another scale",      SkinId::Starex,   ui::Res::W800,   49,  30,  2,   0,   320,  49,  false, false},
    {"rows of a third scale",      SkinId::MorningC, ui::Res::W1024,  24,  70,  4,   0,   320,  24,  false, false},
    {"a block of a third scale",   SkinId::MorningC, ui::Res::W1024,  24,  64,  8,   136, 144,  24,  false, false},
    {"nothing changed",            SkinId::Starex,   ui::Res::W800,   49,  0,   0,   0,   320,  49,  false, false},
    {"another crop",               SkinId::ComBlue,  ui::Res::W1024,  4,   40,  2,   0,   320,  32,  false, false},
    {"the link text between",      SkinId::ComBlue,  ui::Res::W1024,  4,   40,  2,   0,   320,  4,   true,  false},
    {"a touch's drawing between",  SkinId::ComBlue,  ui::Res::W1024,  4,   40,  2,   0,   320,  4,   false, true},
};
// clang-format on

// Where the test drew into the canvas, told to the painter as the mirror display tells it:
// everything at the first look, then what changed since the look before.
struct CanvasChanges {
    uint64_t nNow = 1;
    Rect changed;
    void Drew(const Rect& rc) { ++nNow, changed = rc; }
    Rect Since(uint64_t& stamp) {
        const Rect since = stamp == 0 ? Rect{0, 0, 320, 120} : stamp == nNow ? Rect{} : changed;
        stamp = nNow;
        return since;
    }
};

}  // namespace

// A mirror paint after the canvas changed in a few rows or columns redraws only what those
// reach through the scaling, and gives exactly the window a painter that never painted before
// gives.
TEST_F(PainterTest, MirrorPaintAfterAChangeEqualsAFreshPaint) {
    for (const MirrorChange& c : kMirrorChanges) {
        painttest::WriteFlatSkin(root, c.skin, c.res);
        PaintRig rig(c.nCarType, 0, c.res == ui::Res::W1024 ? 1 : 0);
        CanvasChanges changes;
        rig.pPainter = std::make_unique<ui::CTripPainter>(
            rig.skin, *rig.pImages, rig.fonts, rig.mutex, rig.canvas, ui::MirrorFlagsSource{},
            [&](uint64_t& stamp) { return changes.Since(stamp); });
        for (bool bPip : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (bPip ? ", pip" : ", full"));
            const plat::Surface canvas = rig.canvas;
            PaintState state = painttest::MirrorState(c.nCarType);
            state.m_bPip = bPip;
            plat::Surface window = rig.Window(bPip);
            rig.PaintAll(state, window);
            const Rect rcFrame = bPip ? window.Bounds() : rig.skin.m_layout.rcStatus;
            if (c.bTextBetween) {
                PaintState text = state;
                text.m_bPortChecked = false;
                text.m_nPortTries = 11;
                rig.pPainter->Paint(text, window, rcFrame);
            }
            if (c.bTouchBetween)
                rig.pPainter->Target(window, window.Bounds())
                    .Fill(rig.skin.m_layout.rcStatus, plat::Rgb(1, 2, 3));
            // Every pixel of the rows turns: lit ones go dark and dark ones lit.
            const uint32_t back = plat::PixelFromColor(rig.skin.m_layout.crBack);
            const uint32_t lit = plat::PixelFromColor(rig.skin.m_layout.crText);
            for (int y = c.nTop; y < c.nTop + c.nRows; ++y)
                for (int x = c.nLeft; x < c.nRight; ++x)
                    rig.canvas.Row(y)[x] =
                        painttest::SameRgb(rig.canvas.Row(y)[x], back) ? lit : back;
            if (c.nRows > 0) changes.Drew({c.nLeft, c.nTop, c.nRight, c.nTop + c.nRows});
            // A mirror pixel far from the change, which a paint of the change alone leaves.
            const Rect& rcMirror = bPip ? rig.skin.m_layout.rcPip[1] : rig.skin.m_layout.rcStatus;
            const plat::Point far{c.nLeft < 160 ? rcMirror.right - 1 : rcMirror.left,
                                  c.nTop < 60 ? rcMirror.bottom - 1 : rcMirror.top};
            const bool bOnlyTheChange =
                !c.bTextBetween && !c.bTouchBetween && c.nNextCarType == c.nCarType;
            constexpr uint32_t kMarker = 0x123456;
            if (bOnlyTheChange) window.Row(far.y)[far.x] = kMarker;
            state.m_nCarType = c.nNextCarType;
            rig.pPainter->Paint(state, window, rcFrame);
            ui::CTripPainter fresh(rig.skin, *rig.pImages, rig.fonts, rig.mutex, rig.canvas);
            plat::Surface want = rig.Window(bPip);
            fresh.Paint(state, want, want.Bounds());
            // What the second paint covers (outside it the full view keeps the first car's
            // captions).
            int nDiffer = 0;
            for (int y = rcFrame.top; y < rcFrame.bottom; ++y)
                for (int x = rcFrame.left; x < rcFrame.right; ++x)
                    if (!bOnlyTheChange || plat::Point{x, y} != far)
                        nDiffer += !painttest::SameRgb(window.PixelAt(x, y), want.PixelAt(x, y));
            EXPECT_EQ(nDiffer, 0);
            if (bOnlyTheChange) {
                EXPECT_EQ(window.PixelAt(far.x, far.y), kMarker);
            }
            rig.canvas = canvas;
            changes.Drew(canvas.Bounds());
        }
    }
}

namespace {

// A window surface made again between two paints (the window was resized, or its surface
// freed and made anew) holds none of the first paint: the second paint draws it whole, even
// with the canvas unchanged and the same surface object at the same size; and so it does when
// the view's background surface was made again.
TEST_F(PainterTest, AWindowSurfaceMadeAgainIsPaintedWhole) {
    painttest::WriteFlatSkin(root, SkinId::ComBlue, ui::Res::W1024);
    PaintRig rig(4, 0, 1);
    CanvasChanges changes;
    rig.pPainter = std::make_unique<ui::CTripPainter>(
        rig.skin, *rig.pImages, rig.fonts, rig.mutex, rig.canvas, ui::MirrorFlagsSource{},
        [&](uint64_t& stamp) { return changes.Since(stamp); });
    for (bool bPip : {true, false}) {
        SCOPED_TRACE(bPip ? "pip" : "full");
        PaintState state = painttest::MirrorState(4);
        state.m_bPip = bPip;
        plat::Surface window = rig.Window(bPip);
        rig.PaintAll(state, window);
        plat::Surface want = window;
        window.Create(window.Width(), window.Height(), PaintRig::kUnpainted);
        const Rect rcFrame = bPip ? window.Bounds() : rig.skin.m_layout.rcStatus;
        rig.pPainter->Paint(state, window, rcFrame);
        EXPECT_EQ(painttest::CountDiffering(window, want, rcFrame), 0);
    }
    // The same for the box's background surface made again (a skin set up anew).
    PaintState state = painttest::MirrorState(4);
    state.m_bPip = true;
    plat::Surface window = rig.Window(true);
    rig.PaintAll(state, window);
    rig.skin.m_pip.Create(rig.skin.m_pip.Width(), rig.skin.m_pip.Height(), plat::Rgb(9, 99, 199));
    rig.PaintAll(state, window);
    ui::CTripPainter fresh(rig.skin, *rig.pImages, rig.fonts, rig.mutex, rig.canvas);
    plat::Surface want = rig.Window(true);
    fresh.Paint(state, want, want.Bounds());
    EXPECT_EQ(painttest::CountDiffering(window, want, window.Bounds()), 0);
}

}  // namespace
