// Touch input of the trip window: which button a point hits, what each button sends, the
// press/release sequence with its looks and timers, the picture-in-picture close, auto-hide
// and drag, and the button looks drawn onto the window.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/ButtonLook.h"
#include "ui/SkinLayout.h"
#include "ui/Touch.h"
#include "ui/TouchActions.h"

namespace {

using plat::Point;
using plat::Rect;
using ui::SkinId;
using ui::TouchAction;

// Records every call of the touch code as one line, in call order.
class RecordingTouchHost : public ui::ITouchHost {
public:
    bool m_bBlack = false;
    bool m_bPip = false;
    ui::TouchSettings m_settings;
    Point m_ptWindow{0, 0};  // the window's top-left on the screen
    std::vector<std::string> calls;

    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }

    bool IsBlackScreen() override { return m_bBlack; }
    bool IsPip() override { return m_bPip; }
    void ClearHold() override { Rec("ClearHold"); }
    ui::TouchSettings Settings() override { return m_settings; }
    void SetPipPosition(int32_t x, int32_t y) override { Rec("PipPos", x, y); }
    Point ClientToScreen(Point pt) override { return {pt.x + m_ptWindow.x, pt.y + m_ptWindow.y}; }
    void MoveWindow(int x, int y, int cx, int cy) override {
        Rec("Move " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(cx) + " " +
            std::to_string(cy));
    }
    void StartTimer(uintptr_t id, plat::UINT ms) override { Rec("SetTimer", int(id), int(ms)); }
    void StopTimer(uintptr_t id) override { Rec("KillTimer " + std::to_string(id)); }
    void SendCommand(int32_t c, int32_t v) override { Rec("Command", c, v); }
    void SendDirection(ui::ArrowKey k) override {
        Rec(k == ui::ArrowKey::First ? "Arrow1" : "Arrow2");
    }
    void ShowTripWindow(int show) override { Rec("ShowTrip " + std::to_string(show)); }
    void ShowPip(int mode) override { Rec("ShowPip " + std::to_string(mode)); }
    void ShowPipByTouch() override { Rec("ShowPipByTouch"); }
    void NotifyTripShown(int w, int l) override { Rec("Shown", w, l); }
    void SendGiniState(int code) override { Rec("Gini " + std::to_string(code)); }
    void ScreenOffKey() override { Rec("ScreenOff"); }
    void ToggleBlackScreenByTouch() override { Rec("ToggleBlack"); }
    void CycleTimerType() override { Rec("CycleTimer"); }
    void SaveConfig() override { Rec("Save"); }
    void DrawButtonState(int id, bool pressed) override {
        Rec("Draw " + std::to_string(id) + (pressed ? " down" : " up"));
    }
    void DrawPipButton(bool pressed) override { Rec(pressed ? "PipButton down" : "PipButton up"); }

private:
    void Rec(const std::string& s) { calls.push_back(s); }
    void Rec(const std::string& s, int a, int b) {
        calls.push_back(s + " " + std::to_string(a) + " " + std::to_string(b));
    }
};

using Calls = std::vector<std::string>;

plat::LPARAM At(int x, int y) {
    return plat::MakeLParam(x, y);
}
plat::LPARAM At(const Rect& rc) {
    return At((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}

// ---------------------------------------------------------------------------------------------
// Hit testing

TEST(TouchHitTest, PrimaryAndSecondaryRectanglesLowerIdWins) {
    ui::SkinLayout layout;
    layout.rcButton[3] = {100, 100, 200, 200};
    layout.rcButton[7] = {150, 150, 250, 250};  // overlaps 3
    layout.rcButton[9] = {300, 0, 400, 100};    // primary of a secondary id: not tested
    layout.rcButtonAlt[9] = {300, 50, 350, 100};
    layout.rcButtonAlt[3] = {0, 0, 10, 10};  // secondary of a primary id: not tested
    layout.rcButton[44] = {500, 0, 600, 100};
    layout.hitSecondaryIds = {9};
    struct Case {
        Point pt;
        int nId;
    };
    const Case cases[] = {
        {{160, 160}, 3}, {{210, 210}, 7},  {{200, 200}, 7},  // right/bottom edges are outside
        {{320, 20}, -1}, {{320, 60}, 9},   {{5, 5}, -1},
        {{599, 99}, 44}, {{700, 400}, -1}, {{-5, -5}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::HitTestButton(layout, c.pt), c.nId) << c.pt.x << "," << c.pt.y;
}

TEST(TouchHitTest, RedSkinUsesItsFixedSecondaryList) {
    const ui::SkinLayout layout = ui::MakeSkinLayout(SkinId::Red, ui::Res::W800, 0);
    for (int nId : layout.hitSecondaryIds) {
        const Rect& rc = layout.rcButtonAlt[size_t(nId)];
        if (rc.IsEmpty()) continue;
        const int nHit =
            ui::HitTestButton(layout, {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
        EXPECT_LE(nHit, nId);
        EXPECT_GE(nHit, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Button commands

struct ActionCase {
    int nKind, nVariant, nCar, nYear, nId;
    TouchAction action;
    int nGroup, nCode;
};
constexpr TouchAction kCmd = TouchAction::Command;
constexpr TouchAction kNone = TouchAction::None;

// clang-format off
const ActionCase kActionCases[] = {
    // kind variant car year id   action                    group code
    {1,  0,  5,  0,  0,  kCmd,                      4, 1},
    {1,  0,  5,  0,  35, kCmd,                      1, 5},
    {1,  2,  5,  0,  6,  kCmd,                      3, 7},   // variant > 1
    {1,  1,  5,  0,  6,  kCmd,                      3, 1},
    {1,  0,  5,  0,  10, TouchAction::ArrowFirst,   0, 0},
    {1,  0,  5,  0,  12, TouchAction::CycleTimer,   0, 0},
    {1,  0,  40, 0,  23, kCmd,                      4, 5},
    {1,  0,  31, 0,  23, kCmd,                      4, 4},
    {1,  0,  31, 0,  24, kCmd,                      4, 5},
    {1,  0,  30, 0,  23, kCmd,                      4, 5},   // 30 or less, or 40
    {1,  0,  30, 0,  24, kCmd,                      4, 4},
    {1,  0,  41, 0,  24, kCmd,                      4, 5},
    {1,  0,  -3, 0,  23, kCmd,                      4, 5},   // negative types are "30 or less"
    {1,  0,  -3, 0,  24, kCmd,                      4, 4},
    {4,  0,  -3, 0,  23, kCmd,                      4, 5},   // com_red: through table A
    {1,  0,  INT32_MIN, 0, 23, kCmd,                4, 5},
    {1,  0,  INT32_MAX, 0, 23, kCmd,                4, 4},
    {1,  0,  21, 0,  30, kCmd,                      1, 6},
    {1,  0,  5,  0,  30, kCmd,                      2, 6},
    {1,  0,  5,  0,  26, TouchAction::Hide,         0, 0},
    {1,  0,  5,  0,  28, TouchAction::ScreenOff,    0, 0},
    {1,  0,  5,  0,  29, TouchAction::Close,        0, 0},
    {1,  0,  5,  0,  36, kNone,                     0, 0},
    {1,  0,  5,  0,  45, kNone,                     0, 0},   // out of range
    {1,  0,  5,  0,  -1, kNone,                     0, 0},
    // table B
    {0,  0,  5,  0,  38, kCmd,                      4, 1},
    {0,  0,  5,  0,  35, kNone,                     0, 0},
    {2,  0,  22, 0,  2,  kCmd,                      2, 6},
    {2,  0,  13, 1,  2,  kCmd,                      2, 6},
    {2,  0,  13, 0,  2,  kCmd,                      1, 6},
    {6,  0,  5,  0,  36, kCmd,                      1, 7},
    {0,  0,  22, 1,  33, kCmd,                      3, 1},
    {0,  0,  22, 0,  33, kCmd,                      3, 2},
    {0,  0,  22, 1,  6,  kCmd,                      3, 2},
    {0,  4,  5,  0,  6,  kCmd,                      3, 1},   // variant 4 counts as "0, 1 or 4"
    {0,  3,  5,  0,  6,  kCmd,                      3, 7},
    {0,  0,  2,  0,  6,  kCmd,                      3, 7},
    {0,  0,  5,  0,  34, kNone,                     0, 0},
    {0,  0,  5,  0,  37, kCmd,                      3, 5},
    {0,  0,  22, 0,  30, kCmd,                      1, 7},
    {0,  0,  21, 0,  30, kCmd,                      2, 6},   // table A's car-21 row replaced
    // table C
    {4,  0,  16, 0,  6,  kCmd,                      3, 2},
    {4,  0,  11, 1,  30, kCmd,                      1, 7},
    {4,  0,  5,  0,  33, kCmd,                      3, 1},
    {4,  0,  22, 1,  33, kCmd,                      3, 2},
    {4,  0,  5,  0,  38, kCmd,                      4, 1},   // table B's rows still apply
    // table D
    {13, 0,  25, 0,  10, kCmd,                      3, 4},
    {13, 0,  25, 0,  12, TouchAction::CycleTimer,   0, 0},
    {9,  0,  26, 0,  10, kCmd,                      3, 3},
    {9,  0,  66, 0,  38, kCmd,                      2, 6},
    {16, 0,  60, 0,  42, kCmd,                      1, 7},
    {16, 0,  60, 0,  0,  kNone,                     0, 0},
    {17, 0,  65, 0,  41, kCmd,                      1, 7},
    {18, 0,  68, 1,  32, kCmd,                      1, 9},
    {18, 0,  68, 0,  32, kCmd,                      1, 7},
    {15, 0,  70, 0,  40, kCmd,                      1, 8},
    {14, 0,  23, 0,  10, TouchAction::ArrowFirst,   0, 0},
    {14, 0,  22, 3,  10, kNone,                     0, 0},   // year 3 of car type 22: no row
    {14, 0,  22, 3,  26, TouchAction::Hide,         0, 0},
    {14, 0,  99, 0,  29, TouchAction::Close,        0, 0},
    {14, 0,  99, 0,  13, kNone,                     0, 0},
};
// clang-format on

TEST(TouchActions, ButtonCommandTables) {
    const ui::ModelPairs pairs{};
    for (const ActionCase& c : kActionCases) {
        const ui::ButtonCommand cmd =
            ui::ButtonActionOf({c.nKind, c.nVariant, c.nCar, c.nYear}, c.nId, pairs);
        SCOPED_TRACE("kind " + std::to_string(c.nKind) + " car " + std::to_string(c.nCar) +
                     " year " + std::to_string(c.nYear) + " id " + std::to_string(c.nId));
        EXPECT_EQ(cmd.action, c.action);
        if (c.action == kCmd) {
            EXPECT_EQ(cmd.nGroup, c.nGroup);
            EXPECT_EQ(cmd.nCode, c.nCode);
        }
    }
}

TEST(TouchActions, ModelPairsComeFromTheSkin) {
    ui::ModelPairs pairs{};
    for (size_t i = 0; i < pairs.size(); ++i) pairs[i] = {uint8_t(i + 1), uint8_t(10 + i)};
    struct Case {
        int nId;
        size_t nPair;
    };
    const Case cases[] = {{31, 0}, {30, 1}, {32, 2}, {6, 3}, {19, 4}, {33, 5}, {7, 6}};
    for (const Case& c : cases) {
        const ui::ButtonCommand cmd = ui::ButtonActionOf({14, 0, 24, 0}, c.nId, pairs);
        EXPECT_EQ(cmd.action, kCmd) << c.nId;
        EXPECT_EQ(cmd.nGroup, pairs[c.nPair].nGroup) << c.nId;
        EXPECT_EQ(cmd.nCode, pairs[c.nPair].nCode) << c.nId;
    }
}

// ---------------------------------------------------------------------------------------------
// Full view

class FullViewTouch : public ::testing::Test {
protected:
    void SetUp() override {
        m_skin.m_layout = ui::MakeSkinLayout(SkinId::Starex, ui::Res::W800, 0);
        m_host.m_settings.nCarType = 22;
        m_host.m_settings.nCarYear = 2;
    }
    // A point of button `nId` that hits it.
    plat::LPARAM Button(int nId) {
        const Rect& rc = m_skin.m_layout.rcButton[size_t(nId)];
        EXPECT_FALSE(rc.IsEmpty()) << nId;
        EXPECT_EQ(ui::HitTestButton(m_skin.m_layout,
                                    {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}),
                  nId);
        return At(rc);
    }
    // A point in no button and outside the status rectangle.
    plat::LPARAM Nowhere() {
        for (int y = 0; y < 480; y += 4)
            for (int x = 0; x < 800; x += 4)
                if (ui::HitTestButton(m_skin.m_layout, {x, y}) < 0 &&
                    !m_skin.m_layout.rcStatus.Contains(x, y))
                    return At(x, y);
        ADD_FAILURE() << "no free point";
        return At(0, 0);
    }

    ui::TripSkin m_skin;
    RecordingTouchHost m_host;
    ui::CTouchInput m_touch{m_host, m_skin};
};

TEST_F(FullViewTouch, PressSendsAtOnceAndReleaseCommandFollowsFromTimer4) {
    m_touch.OnTouchDown(Button(13));
    EXPECT_EQ(m_host.Take(), (Calls{"KillTimer 1", "Draw 13 down", "Command 1 2"}));
    m_touch.OnTouchUp(Button(13));
    EXPECT_EQ(m_host.Take(), (Calls{"Draw 13 up", "SetTimer 1 3000", "SetTimer 4 10"}));
    EXPECT_FALSE(m_touch.TouchReady());

    // A second press before timer 4 fired does nothing but stop the auto-hide timer.
    m_touch.OnTouchDown(Button(14));
    m_touch.OnTouchUp(Button(14));
    EXPECT_EQ(m_host.Take(), (Calls{"KillTimer 1", "SetTimer 1 3000"}));

    m_touch.OnReleaseTimer();
    EXPECT_EQ(m_host.Take(), (Calls{"KillTimer 4", "Command 5 3"}));
    m_touch.OnTouchDown(Button(14));
    EXPECT_EQ(m_host.Take(), (Calls{"KillTimer 1", "Draw 14 down", "Command 1 3"}));
}

TEST_F(FullViewTouch, AutoHideRestartFollowsTimerType) {
    struct Case {
        int nType;
        Calls release;
    };
    const Case cases[] = {
        {0, {"Draw 13 up", "SetTimer 4 10"}},
        {2, {"Draw 13 up", "SetTimer 1 5000", "SetTimer 4 10"}},
        {3, {"Draw 13 up", "SetTimer 1 7000", "SetTimer 4 10"}},
        {9, {"Draw 13 up", "SetTimer 4 10"}},
    };
    for (const Case& c : cases) {
        m_host.m_settings.nTimerType = c.nType;
        m_touch.ResetTouchState();
        m_touch.OnTouchDown(Button(13));
        m_host.Take();
        m_touch.OnTouchUp(Button(13));
        EXPECT_EQ(m_host.Take(), c.release) << c.nType;
    }
}

TEST_F(FullViewTouch, PressOutsideEveryButtonOnlyStopsAndRestartsAutoHide) {
    const plat::LPARAM pt = Nowhere();
    m_touch.OnTouchDown(pt);
    m_touch.OnTouchUp(pt);
    EXPECT_EQ(m_host.Take(), (Calls{"KillTimer 1", "SetTimer 1 3000"}));
    EXPECT_TRUE(m_touch.TouchReady());
}

TEST_F(FullViewTouch, HideButtonLeavesTheReleaseIdle) {
    // The starex pictures have no hide button; give it one where nothing else is.
    const plat::LPARAM free = Nowhere();
    const int x = plat::LoWordSigned(free), y = plat::HiWordSigned(free);
    m_skin.m_layout.rcButton[26] = {x, y, x + 2, y + 2};
    m_touch.OnTouchDown(Button(26));
    EXPECT_EQ(m_host.Take(), (Calls{"KillTimer 1", "Draw 26 down", "ShowTrip 0"}));
    m_touch.OnTouchUp(Button(26));
    EXPECT_TRUE(m_host.Take().empty());
    EXPECT_TRUE(m_touch.TouchReady());
    EXPECT_EQ(m_touch.PressedButton(), -1);
}

// Id 29 lets go of the hold and hides; like every hide by touch, its release does nothing (no
// release command to the MCU, no auto-hide timer for a window that is gone).
TEST_F(FullViewTouch, HideAndLetGoButtonClearsTheHoldAndLeavesTheReleaseIdle) {
    const plat::LPARAM free = Nowhere();
    const int x = plat::LoWordSigned(free), y = plat::HiWordSigned(free);
    m_skin.m_layout.rcButton[29] = {x, y, x + 2, y + 2};
    m_touch.OnTouchDown(Button(29));
    EXPECT_EQ(m_host.Take(), (Calls{"KillTimer 1", "Draw 29 down", "ClearHold", "ShowTrip 0"}));
    m_touch.OnTouchUp(Button(29));
    EXPECT_EQ(m_host.Take(), Calls{});
    EXPECT_TRUE(m_touch.TouchReady());
    EXPECT_EQ(m_touch.PressedButton(), -1);
}

TEST_F(FullViewTouch, TapOnTheMirrorShrinksToPictureInPicture) {
    m_touch.OnTouchDown(At(m_skin.m_layout.rcStatus));
    m_host.Take();
    m_touch.OnTouchUp(At(m_skin.m_layout.rcStatus));
    const Calls calls = m_host.Take();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ((Calls{calls.end() - 2, calls.end()}), (Calls{"ShowTrip 0", "ShowPipByTouch"}));
}

TEST_F(FullViewTouch, BlackScreenTouchOnlyLeavesTheBlackView) {
    m_host.m_bBlack = true;
    m_touch.OnTouchDown(At(m_skin.m_layout.rcStatus));
    m_host.m_bBlack = false;
    EXPECT_EQ(m_host.Take(), (Calls{"ToggleBlack"}));
    // The release is not a tap on the mirror of the view now shown.
    m_touch.OnTouchUp(At(m_skin.m_layout.rcStatus));
    EXPECT_EQ(m_host.Take(), Calls{});
}

TEST_F(FullViewTouch, DoubleTouchDoesNothing) {
    m_touch.OnDoubleTouch(Button(13));
    EXPECT_TRUE(m_host.Take().empty());
}

TEST(TouchScreenOff, PressAndReleaseRules) {
    struct Case {
        int nCar, nYear, nSeries, nLcdOff;
        Calls press;    // after "KillTimer 1", "Draw 28 down"
        Calls release;  // with timer type 0
    };
    const Calls kIdleRelease{"Draw 28 up", "SetTimer 4 10"};
    const Case cases[] = {
        {5, 0, 0, 0, {"Draw 28 up", "ScreenOff"}, {}},  // acts at the press; release idle
        {22, 1, 0, 0, {}, kIdleRelease},                // refused by the car
        {5, 0, 7, 0, {}, kIdleRelease},                 // refused by the head unit
        {5, 0, 0, 1, {}, kIdleRelease},                 // LCD_OFF set
    };
    for (const Case& c : cases) {
        ui::TripSkin skin;
        skin.m_layout.nLayoutKind = ui::kKindComBlue;
        skin.m_layout.rcButton[28] = {10, 10, 50, 50};
        skin.m_layout.rcStatus = {200, 200, 300, 300};
        RecordingTouchHost host;
        host.m_settings = {0, c.nCar, c.nYear, c.nSeries, c.nLcdOff};
        ui::CTouchInput touch(host, skin);
        const plat::LPARAM pt = At(skin.m_layout.rcButton[28]);
        ASSERT_EQ(
            ui::HitTestButton(skin.m_layout, {plat::LoWordSigned(pt), plat::HiWordSigned(pt)}), 28);
        touch.OnTouchDown(pt);
        Calls press{"KillTimer 1", "Draw 28 down"};
        press.insert(press.end(), c.press.begin(), c.press.end());
        EXPECT_EQ(host.Take(), press) << c.nCar << " " << c.nSeries << " " << c.nLcdOff;
        touch.OnTouchUp(pt);
        EXPECT_EQ(host.Take(), c.release) << c.nCar << " " << c.nSeries << " " << c.nLcdOff;
    }
}

TEST(TouchScreenOff, PerModelCarsSwitchOffAtTheRelease) {
    ui::SkinLayout layout;
    layout.nLayoutKind = ui::kKindSportageQl;
    layout.rcButton[28] = {10, 10, 50, 50};
    layout.rcStatus = {200, 200, 300, 300};
    struct Case {
        int nCar, nYear;
        bool bScreenOff;
    };
    const Case cases[] = {
        {28, 1, true}, {28, 0, false}, {29, 0, true}, {68, 3, true}, {26, 0, false}};
    for (const Case& c : cases) {
        ui::TripSkin skin;
        skin.m_layout = layout;
        RecordingTouchHost host;
        host.m_settings = {0, c.nCar, c.nYear, 0, 0};
        ui::CTouchInput touch(host, skin);
        touch.OnTouchDown(At(20, 20));
        host.Take();
        touch.OnTouchUp(At(20, 20));
        const Calls expected = c.bScreenOff ? Calls{"Draw 28 up", "ScreenOff", "SetTimer 4 10"}
                                            : Calls{"Draw 28 up", "SetTimer 4 10"};
        EXPECT_EQ(host.Take(), expected) << c.nCar << " " << c.nYear;
    }
}

// ---------------------------------------------------------------------------------------------
// Picture-in-picture view

class PipTouch : public ::testing::Test {
protected:
    void SetUp() override {
        m_skin.m_layout = ui::MakeSkinLayout(SkinId::ComRed, ui::Res::W800, 0);
        m_host.m_bPip = true;
        m_host.m_ptWindow = {100, 200};
    }
    // A point of the box in neither the close nor the auto-hide button.
    Point Free() {
        for (int y = 0; y < 140; ++y)
            for (int x = 0; x < 350; ++x)
                if (!m_skin.m_layout.rcPip[2].Contains(x, y) &&
                    !m_skin.m_layout.rcPip[3].Contains(x, y))
                    return {x, y};
        ADD_FAILURE();
        return {};
    }
    ui::TripSkin m_skin;
    RecordingTouchHost m_host;
    ui::CTouchInput m_touch{m_host, m_skin};
};

TEST_F(PipTouch, ShortDragIsATapThatShowsTheFullView) {
    const Point p = Free();
    m_touch.OnTouchDown(At(p.x, p.y));
    EXPECT_TRUE(m_touch.Dragging());
    m_touch.OnTouchMove(At(p.x + 6, p.y + 8));  // 10 pixels
    m_touch.OnTouchUp(At(p.x + 6, p.y + 8));
    EXPECT_EQ(m_host.Take(), (Calls{"KillTimer 1", "ShowTrip 1", "Command 5 2"}));
    EXPECT_FALSE(m_touch.Dragging());
}

TEST_F(PipTouch, LongDragMovesTheBoxAndSavesItsPlace) {
    const Point p = Free();
    m_touch.OnTouchDown(At(p.x, p.y));
    m_host.Take();
    m_touch.OnTouchMove(At(p.x + 18, p.y + 24));  // 30 pixels: box to (118, 224)
    EXPECT_EQ(m_host.Take(),
              (Calls{"PipPos 118 224", "Shown 1 -1", "Move 118 224 350 140", "Shown 0 -1"}));
    m_touch.OnTouchUp(At(p.x + 18, p.y + 24));
    EXPECT_EQ(m_host.Take(), (Calls{"ShowPip 1", "Save", "Gini 1326", "Command 5 2"}));
}

TEST_F(PipTouch, TapThatEndsBlackScreenModeIsNoDragOnRelease) {
    const Point p = Free();
    m_touch.OnTouchDown(At(p.x, p.y));  // an earlier press leaves its point behind
    m_touch.OnTouchUp(At(p.x, p.y));
    m_host.m_bBlack = true;
    m_host.Take();
    // 30 pixels from the old press: measured against it, this would be a drag.
    m_touch.OnTouchDown(At(p.x + 18, p.y + 24));
    m_host.m_bBlack = false;  // the toggle left the black view; the box shows again
    EXPECT_EQ(m_host.Take(), (Calls{"ToggleBlack"}));
    m_touch.OnTouchMove(At(p.x + 18, p.y + 24));
    m_touch.OnTouchUp(At(p.x + 18, p.y + 24));
    EXPECT_EQ(m_host.Take(), Calls{});  // no PIP_POS rewrite, no (5, 2)
}

TEST_F(PipTouch, DragStopsFlushWithTheScreenEdges) {
    struct Case {
        int dx, dy, nLeft, nTop;
    };
    const Case cases[] = {
        {-500, -500, 0, 0}, {900, 900, 450, 340}, {-150, 500, 0, 340},
        {20, 0, 120, 200},  {19, 0, -1, -1},  // below the threshold: no move
    };
    for (const Case& c : cases) {
        const Point p = Free();
        m_touch.OnTouchDown(At(p.x, p.y));
        m_host.Take();
        m_touch.OnTouchMove(At(p.x + c.dx, p.y + c.dy));
        const Calls calls = m_host.Take();
        if (c.nLeft < 0) {
            EXPECT_TRUE(calls.empty()) << c.dx;
        } else {
            ASSERT_FALSE(calls.empty()) << c.dx;
            EXPECT_EQ(calls[0], "PipPos " + std::to_string(c.nLeft) + " " + std::to_string(c.nTop));
        }
        m_touch.ClearPipDrag();
    }
}

TEST_F(PipTouch, MoveWithoutADragDoesNothing) {
    m_touch.OnTouchMove(At(300, 100));
    EXPECT_TRUE(m_host.Take().empty());
}

TEST_F(PipTouch, CloseHidesAndTheReleaseDoesNothing) {
    const Rect rc = m_skin.m_layout.rcPip[3];
    ASSERT_FALSE(rc.IsEmpty());
    m_touch.OnTouchDown(At(rc));
    EXPECT_EQ(m_host.Take(), (Calls{"KillTimer 1", "ClearHold", "ShowTrip 0"}));
    m_host.m_bPip = false;  // the hide left the picture-in-picture view
    m_touch.OnTouchUp(At(rc));
    EXPECT_TRUE(m_host.Take().empty());
}

TEST_F(PipTouch, AutoHideButtonCyclesAndRestartsTheTimer) {
    const Rect rc = m_skin.m_layout.rcPip[2];
    ASSERT_FALSE(rc.IsEmpty());
    m_touch.OnTouchDown(At(rc));
    EXPECT_EQ(m_host.Take(), (Calls{"KillTimer 1", "PipButton down", "CycleTimer"}));
    EXPECT_FALSE(m_touch.Dragging());
    m_host.m_settings.nTimerType = 2;  // what the cycle stored
    m_touch.OnTouchUp(At(rc));
    EXPECT_EQ(m_host.Take(), (Calls{"PipButton up", "SetTimer 1 5000", "Command 5 2"}));

    m_host.m_settings.nTimerType = 0;
    m_touch.OnTouchDown(At(rc));
    m_host.Take();
    m_touch.OnTouchUp(At(rc));
    EXPECT_EQ(m_host.Take(), (Calls{"PipButton up", "Command 5 2"}));
}

TEST_F(PipTouch, NegativeClientCoordinatesAreKept) {
    const Point p = Free();
    m_touch.OnTouchDown(At(p.x, p.y));
    m_host.Take();
    m_touch.OnTouchMove(At(p.x - 40, p.y));  // left of the box: client x may be negative
    EXPECT_EQ(m_host.Take().at(0), "PipPos 60 200");
}

// ---------------------------------------------------------------------------------------------
// Button looks

class ButtonLookTest : public ::testing::Test {
protected:
    static constexpr plat::COLORREF kBase = 0x101010, kAlt = 0x202020, kThird = 0x303030;
    void Make(SkinId id) {
        m_skin.m_layout = ui::MakeSkinLayout(id, ui::Res::W800, 0);
        m_skin.m_base.Create(800, 480, kBase);
        m_skin.m_alternate.Create(800, 480, m_skin.m_layout.rcButton, kAlt);
        m_skin.m_pressed.Create(800, 480, kThird);
        m_window.Create(800, 480, 0);
    }
    plat::COLORREF Draw(int nId, bool bPressed) {
        m_window.FillRect(m_window.Bounds(), 0);
        ui::CPaintTarget dc(m_window, m_window.Bounds());
        ui::DrawButtonLook(dc, m_skin, m_images, m_fonts, {}, nId, bPressed);
        const Rect& rc = m_skin.m_layout.rcButton[size_t(nId)];
        return m_window.PixelAt((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2) & 0xFFFFFF;
    }
    ui::TripSkin m_skin;
    CSkinImageSet m_images;
    ui::TripFonts m_fonts;
    plat::Surface m_window;
};

TEST_F(ButtonLookTest, PressedFromAlternateReleasedFromBaseSilentIdsDrawNothing) {
    struct Case {
        SkinId skin;
        int nId;
        bool bPressed;
        plat::COLORREF color;
    };
    const Case cases[] = {
        {SkinId::Starex, 13, true, kAlt},
        {SkinId::Starex, 13, false, kBase},
        {SkinId::Starex, 26, true, 0},
        {SkinId::RextonSports, 20, true, kThird},
        {SkinId::RextonSports, 20, false, kBase},
        {SkinId::RextonSports, 21, true, kAlt},
    };
    for (const Case& c : cases) {
        Make(c.skin);
        if (m_skin.m_layout.rcButton[size_t(c.nId)].IsEmpty()) continue;
        EXPECT_EQ(Draw(c.nId, c.bPressed), c.color) << int(c.skin) << " " << c.nId;
    }
}

TEST_F(ButtonLookTest, OutOfRangeIdDrawsNothing) {
    Make(SkinId::Starex);
    ui::CPaintTarget dc(m_window, m_window.Bounds());
    ui::DrawButtonLook(dc, m_skin, m_images, m_fonts, {}, 45, true);
    ui::DrawButtonLook(dc, m_skin, m_images, m_fonts, {}, -1, true);
    for (int y = 0; y < 480; y += 16)
        for (int x = 0; x < 800; x += 16) ASSERT_EQ(m_window.PixelAt(x, y) & 0xFFFFFF, 0u);
}

}  // namespace
