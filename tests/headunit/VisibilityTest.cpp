// The visibility operations and the head-unit requests against a recording trip window:
// the steps in their order, the notifications per series, the "GiNi" state, the auto-hide
// period and the picture-in-picture permission.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "headunit/MessageVocabulary.h"
#include "headunit/Visibility.h"
#include "support/RecordingVisibilityHost.h"

namespace {

using headunit::VisibilityOps;
using testsupport::RecordingVisibilityHost;
using Lines = std::vector<std::string>;

enum class Form { kHidden, kFull, kPip };

const char* Name(Form f) {
    return f == Form::kHidden ? "hidden" : f == Form::kFull ? "full" : "pip";
}

class VisibilityTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(headunit::RegisterMessageVocabulary()); }

    void SetUp() override {
        host.m_settings.nPipPosX = 10;
        host.m_settings.nPipPosY = 20;
    }
    void Start(Form form) {
        host.m_bShown = form != Form::kHidden;
        host.m_bPip = form == Form::kPip;
    }
    Form Now() const {
        return !host.m_bShown ? Form::kHidden : host.m_bPip ? Form::kPip : Form::kFull;
    }
    // Whether some call of `lines` starts with `prefix`.
    static bool Has(const Lines& lines, const std::string& prefix) {
        for (const std::string& l : lines)
            if (l.starts_with(prefix)) return true;
        return false;
    }

    RecordingVisibilityHost host;
    VisibilityOps ops{host};
};

TEST_F(VisibilityTest, FullScreenAndHiddenRunTheirStepsInOrder) {
    ops.ShowTripWindow(1);
    EXPECT_EQ(host.Take(),
              (Lines{"KillTimer 1", "KillTimer 11", "KillTimer 12", "Post 1524 1 -1",
                     "Place 0 0 800 480 show", "SetTimer 1 3000", "Invalidate", "Command 7 1"}));
    EXPECT_EQ(Now(), Form::kFull);

    ops.ShowTripWindow(0);
    EXPECT_EQ(host.Take(),
              (Lines{"KillTimer 1", "KillTimer 11", "KillTimer 12", "KillTimer 9",
                     "Place 0 0 0 0 hide", "Post 1525 1 -1", "Broadcast 15 0 0", "Command 7 2"}));
    EXPECT_EQ(Now(), Form::kHidden);
}

TEST_F(VisibilityTest, HidingTellsGiniBySeriesVendorAndNavigationMode) {
    const struct {
        int32_t series, vendor, forNavi;
        bool bGini;
        Lines afterHidden;  // what follows the hidden notification, before the repaint
    } kCases[] = {
        // Series 7: the hidden notification sends 1325 too, then the hide step again.
        {7, 0, 0, true, {"Gini 1325", "Gini 1325", "SetTimer 12 5000"}},
        {7, 2, 1, true, {"Gini 1325", "Gini 1325"}},
        {7, 0, 0, false, {}},
        {0, 2, 0, true, {"Gini 1326", "PostGini 15 0 0", "SetTimer 11 5000"}},
        {0, 2, 0, false, {}},
        {0, 1, 0, true, {"Gini 1326"}},
        {3, 2, 0, true, {"Gini 1326", "PostGini 15 0 0", "SetTimer 11 5000"}},
    };
    for (const auto& c : kCases) {
        host.m_settings.nHuSeries = c.series;
        host.m_settings.nHuVendor = c.vendor;
        host.m_settings.nForNavi = c.forNavi;
        host.m_bGiniExists = c.bGini;
        Start(Form::kFull);
        ops.ShowTripWindow(0);
        Lines calls = host.Take();
        // Cut the list to the part between the hide placement's notification and the repaint.
        auto from = std::find(calls.begin(), calls.end(), "Place 0 0 0 0 hide") + 1;
        if (from != calls.end() && from->starts_with("Post ")) ++from;
        auto to = std::find(calls.begin(), calls.end(), "Broadcast 15 0 0");
        EXPECT_EQ(Lines(from, to), c.afterHidden)
            << "series " << c.series << " vendor " << c.vendor << " navi " << c.forNavi;
    }
}

TEST_F(VisibilityTest, HiddenFromPictureInPictureSaysSoOnlyInNavigationModeFifty) {
    const struct {
        int32_t forNavi;
        Form from;
        std::string hidden;
    } kCases[] = {
        {50, Form::kPip, "Post 1525 0 -1"},
        {50, Form::kFull, "Post 1525 1 -1"},
        {0, Form::kPip, "Post 1525 1 -1"},
    };
    for (const auto& c : kCases) {
        host.m_settings.nForNavi = c.forNavi;
        Start(c.from);
        ops.ShowTripWindow(0);
        EXPECT_EQ(host.TakeSent(), (Lines{c.hidden, "Broadcast 15 0 0"})) << c.forNavi;
    }
}

TEST_F(VisibilityTest, SeriesSevenPopUpThenHideSendsGiniTwice) {
    host.m_settings.nHuSeries = 7;
    host.m_bGiniExists = true;
    ops.ShowPip(1);
    // The hidden notification (0, -1) of the picture-in-picture step sends nothing.
    EXPECT_EQ(host.TakeSent(), (Lines{"Post WM_TRIP_POPUP 0 1", "Broadcast 15 0 0"}));
    EXPECT_EQ(Now(), Form::kPip);

    // The flag is already cleared when the notification is built, hence (1, 0).
    ops.ShowTripWindow(0);
    EXPECT_EQ(host.TakeSent(),
              (Lines{"Post WM_TRIP_POPUP 1 0", "Gini 1325", "Gini 1325", "Broadcast 15 0 0"}));
}

TEST_F(VisibilityTest, SeriesThreeAndFourShowAndHideWithoutNotifying) {
    for (int32_t series : {3, 4}) {
        host.m_settings.nHuSeries = series;
        ops.ShowTripWindow(1);
        ops.ShowPip(0);
        ops.PopupPip();
        ops.ShowTripWindow(0);
        ops.ShowPipByTouch();
        ops.ToggleTripWindow();
        ops.ShowTripWindow(0);
        EXPECT_EQ(Now(), Form::kHidden);
        for (const std::string& line : host.TakeSent())
            EXPECT_EQ(line, "Broadcast 15 0 0") << "series " << series;
    }
}

TEST_F(VisibilityTest, PictureInPictureStepsAndTheirDifferences) {
    ops.ShowPip(0);
    EXPECT_EQ(host.Take(), (Lines{"KillTimer 1", "Place 10 20 350 140 show", "Broadcast 15 0 0",
                                  "SetTimer 1 3000", "Post 1525 0 -1"}));
    EXPECT_EQ(Now(), Form::kPip);

    // Series 7 is where ShowPip and ShowPipQuiet differ.
    host.m_settings.nHuSeries = 7;
    ops.ShowPipQuiet(0);
    EXPECT_FALSE(Has(host.Take(), "Post WM_TRIP_POPUP"));
    ops.ShowPip(0);
    EXPECT_TRUE(Has(host.Take(), "Post WM_TRIP_POPUP 0 1"));

    // PopupPip keeps the position, announces itself as shown and wakes the MCU display.
    host.m_settings.nHuSeries = 0;
    host.m_nPipPos = 5;
    ops.PopupPip();
    EXPECT_EQ(host.Take(), (Lines{"KillTimer 1", "Place 10 20 350 140 show", "Broadcast 15 0 0",
                                  "SetTimer 1 3000", "Post 1524 0 -1", "Command 7 1"}));
    EXPECT_EQ(host.m_nPipPos, 5);

    host.m_settings.nForNavi = 50;
    ops.ShowPipQuiet(1);
    EXPECT_EQ(host.TakeSent(), (Lines{"Broadcast 15 0 0", "Post 1524 0 1"}));
}

TEST_F(VisibilityTest, ShowPipStoresTheModeRemainderWithItsSign) {
    const struct {
        int mode;
        int32_t pos;
    } kCases[] = {{3, 1}, {-1, -1}, {0, 0}, {2, 0}, {-4, 0}, {-3, -1}};
    for (const auto& c : kCases) {
        ops.ShowPip(c.mode);
        EXPECT_EQ(host.m_nPipPos, c.pos) << c.mode;
    }
}

TEST_F(VisibilityTest, ForbiddenPictureInPictureWaitsForPermissionExceptByTouch) {
    host.m_settings.nForNavi = 2;
    ops.ShowPip(1);
    ASSERT_TRUE(ops.OnRequest(1527, 12, 0));
    EXPECT_EQ(Now(), Form::kHidden);
    EXPECT_FALSE(host.m_bPipAllowed);
    host.Take();

    ops.ShowPip(1);
    ops.ShowPipQuiet(1);
    ops.PopupPip();
    ops.KeepTripVisible();
    EXPECT_EQ(host.Take(), (Lines(4, "KillTimer 1")));
    EXPECT_EQ(Now(), Form::kHidden);

    ops.ShowTripWindow(1);
    EXPECT_EQ(Now(), Form::kFull);
    ops.ShowTripWindow(0);
    ops.ShowPipByTouch();
    EXPECT_EQ(Now(), Form::kPip);

    ops.ShowTripWindow(0);
    ops.OnRequest(1527, 12, 7);
    EXPECT_TRUE(host.m_bPipAllowed);
    ops.ShowPip(1);
    EXPECT_EQ(Now(), Form::kPip);
}

TEST_F(VisibilityTest, PictureInPictureByTouchGrowsFromOnePixelAndShowsTheWindow) {
    host.m_settings.nHuSeries = 7;
    Start(Form::kHidden);
    ops.ShowPipByTouch();
    EXPECT_EQ(host.Take(), (Lines{"KillTimer 1", "Move 10 20 1 1", "Move 10 20 350 140", "Show",
                                  "Post WM_TRIP_POPUP 0 1", "Broadcast 15 0 0", "SetTimer 1 3000",
                                  "Command 7 1"}));
    EXPECT_EQ(Now(), Form::kPip);
}

TEST_F(VisibilityTest, ToggleByStartingForm) {
    const struct {
        Form from;
        bool bBlack;
        Form to;
        bool bAskDisplay;  // MCU command (5, 2): the window was hidden
        bool bResetTouch;
    } kCases[] = {
        {Form::kHidden, false, Form::kFull, true, false},
        {Form::kPip, false, Form::kFull, false, false},
        {Form::kFull, false, Form::kHidden, false, true},
        {Form::kFull, true, Form::kFull, false, false},
        {Form::kHidden, true, Form::kFull, true, false},
    };
    for (const auto& c : kCases) {
        Start(c.from);
        host.m_bBlackScreen = c.bBlack;
        ops.ToggleTripWindow();
        const Lines calls = host.Take();
        const std::string label = std::string(Name(c.from)) + (c.bBlack ? " black" : "");
        EXPECT_EQ(Now(), c.to) << label;
        EXPECT_FALSE(host.m_bBlackScreen) << label;
        EXPECT_EQ(calls.front(), "ClearDrag") << label;
        EXPECT_EQ(calls.back() == "Command 5 2", c.bAskDisplay) << label;
        EXPECT_EQ(Has(calls, "ResetTouch"), c.bResetTouch) << label;
        EXPECT_EQ(Has(calls, "KillTimer 200"), c.bBlack) << label;
    }
}

TEST_F(VisibilityTest, OpenAndKeepVisibleByStartingForm) {
    Start(Form::kFull);
    host.m_bBlackScreen = true;  // Open does not look at black screen mode
    ops.OpenTripWindow();
    EXPECT_EQ(host.Take(), Lines{});
    host.m_bBlackScreen = false;

    Start(Form::kPip);
    ops.OpenTripWindow();
    EXPECT_EQ(Now(), Form::kFull);
    EXPECT_FALSE(Has(host.Take(), "Command 5 2"));
    Start(Form::kHidden);
    ops.OpenTripWindow();
    EXPECT_EQ(Now(), Form::kFull);
    EXPECT_EQ(host.Take().back(), "Command 5 2");

    // Keep visible: extend the time of a shown window, pop up a hidden one, leave black alone.
    ops.KeepTripVisible();
    EXPECT_EQ(host.Take(), (Lines{"KillTimer 1", "SetTimer 1 3000"}));
    Start(Form::kHidden);
    ops.KeepTripVisible();
    EXPECT_EQ(Now(), Form::kPip);
    EXPECT_TRUE(Has(host.Take(), "Post 1524 0 -1"));
    Start(Form::kHidden);
    host.m_bBlackScreen = true;
    ops.KeepTripVisible();
    EXPECT_EQ(host.Take(), Lines{});
}

TEST_F(VisibilityTest, AutoHidePeriodByTimerTypeAndCarType) {
    const struct {
        int32_t timerType, carType;
        bool bPopup;
        std::string timer;  // empty: no auto-hide timer is started
    } kCases[] = {
        {0, 13, false, ""},
        {1, 13, false, "SetTimer 1 3000"},
        {2, 13, false, "SetTimer 1 5000"},
        {3, 13, false, "SetTimer 1 7000"},
        {4, 13, false, ""},
        {-1, 13, false, ""},
        {1, 60, false, "SetTimer 1 3000"},
        {1, 60, true, "SetTimer 1 4000"},
        {2, 60, true, "SetTimer 1 5000"},
        {0, 60, true, ""},
        {1, 59, true, "SetTimer 1 3000"},
    };
    for (const auto& c : kCases) {
        host.m_settings.nTimerType = c.timerType;
        host.m_settings.nCarType = c.carType;
        Start(Form::kHidden);
        if (c.bPopup)
            ops.PopupPip();
        else
            ops.ShowTripWindow(1);
        const Lines calls = host.Take();
        EXPECT_EQ(Has(calls, "SetTimer 1 "), !c.timer.empty())
            << c.timerType << " " << c.carType << " " << c.bPopup;
        if (!c.timer.empty()) {
            EXPECT_TRUE(Has(calls, c.timer)) << c.timerType << " " << c.carType;
        }
    }
}

TEST_F(VisibilityTest, RepeatTimersActOnlyWhileHidden) {
    host.m_bGiniExists = true;
    host.m_settings.nHuSeries = 7;
    Start(Form::kHidden);
    ops.OnGiniStateTimer();
    ops.OnPopupNotifyTimer();
    EXPECT_EQ(host.Take(),
              (Lines{"KillTimer 11", "Gini 1326", "KillTimer 12", "Post WM_TRIP_POPUP 0 1"}));

    host.m_settings.nHuSeries = 0;
    ops.OnPopupNotifyTimer();
    EXPECT_EQ(host.Take(), Lines{"KillTimer 12"});

    host.m_settings.nHuSeries = 7;
    Start(Form::kPip);
    ops.OnGiniStateTimer();
    ops.OnPopupNotifyTimer();
    EXPECT_EQ(host.Take(), (Lines{"KillTimer 11", "KillTimer 12"}));
}

// One request in given settings and a starting form, and the form it leaves.
struct RequestCase {
    plat::UINT fixed;  // or 0 for the registered name `name`
    int name;
    plat::WPARAM w;
    plat::LPARAM l;
    int32_t series, forNavi;
    Form from, to;
    bool bAllowedAfter = true;
};

using namespace headunit;
const RequestCase kRequests[] = {
    // 1527: hide unless navigation mode 4 or 6.
    {1527, 0, 10, 0, 0, 0, Form::kFull, Form::kHidden},
    {1527, 0, 10, 5, 3, 1, Form::kPip, Form::kHidden},
    {1527, 0, 10, 0, 0, 4, Form::kFull, Form::kFull},
    {1527, 0, 10, 0, 0, 6, Form::kFull, Form::kFull},
    // 1527 (11, x), series 0: toggle, or picture-in-picture at PIP_POS.
    {1527, 0, 11, 1, 0, 0, Form::kHidden, Form::kFull},
    {1527, 0, 11, 0, 0, 0, Form::kHidden, Form::kPip},
    {1527, 0, 11, 1, 1, 0, Form::kHidden, Form::kHidden},
    // 1527 (12, x) in navigation modes 2, 3, 4, 6, 7, 9: permit or forbid picture-in-picture.
    {1527, 0, 12, 0, 0, 9, Form::kFull, Form::kHidden, false},
    {1527, 0, 12, 0, 0, 3, Form::kHidden, Form::kHidden, false},
    {1527, 0, 12, 0, 0, 5, Form::kFull, Form::kFull, true},
    {1527, 0, 12, 1, 0, 4, Form::kFull, Form::kFull, true},
    {1527, 0, 13, 0, 0, 2, Form::kFull, Form::kFull, true},
    // 1439, series 1.
    {1439, 0, 11, 0, 1, 0, Form::kFull, Form::kHidden},
    {1439, 0, 11, 0, 0, 0, Form::kFull, Form::kFull},
    {1439, 0, 10, 0, 1, 0, Form::kFull, Form::kFull},
    // 20897, any series: (1, 0) hides, (1, 1) toggles.
    {20897, 0, 1, 0, 5, 0, Form::kPip, Form::kHidden},
    {20897, 0, 1, 1, 5, 0, Form::kPip, Form::kFull},
    {20897, 0, 1, 2, 2, 0, Form::kPip, Form::kPip},
    {20897, 0, 0, 0, 2, 0, Form::kPip, Form::kPip},
    // Series 5 opens (never hides); series 6 and 7 toggle.
    {0, kTripMsg5, 11, 0, 5, 0, Form::kPip, Form::kFull},
    {0, kTripMsg5, 11, 0, 5, 0, Form::kFull, Form::kFull},
    {0, kTripMsg5, 11, 0, 6, 0, Form::kPip, Form::kPip},
    {0, kTripMsg6, 11, 0, 6, 0, Form::kFull, Form::kHidden},
    {0, kTripMsg6, 11, 0, 5, 0, Form::kFull, Form::kFull},
    {0, kShTripShow, 1, 0, 7, 0, Form::kHidden, Form::kFull},
    {0, kShTripShow, 11, 0, 7, 0, Form::kHidden, Form::kHidden},
    // "WM_TRIP_MSG": navigation mode 50, else series 8.
    {0, kTripMsg, 10, 0, 0, 50, Form::kFull, Form::kHidden},
    {0, kTripMsg, 10, 0, 8, 0, Form::kFull, Form::kFull},
    {0, kTripMsg, 11, 1, 0, 50, Form::kPip, Form::kFull},
    {0, kTripMsg, 11, 2, 0, 50, Form::kHidden, Form::kPip},
    {0, kTripMsg, 11, 3, 8, 50, Form::kHidden, Form::kHidden},
    {0, kTripMsg, 11, 0, 8, 0, Form::kHidden, Form::kFull},
    {0, kTripMsg, 11, 0, 0, 0, Form::kHidden, Form::kHidden},
    // "TRIP_MSG_BROADCAST" in navigation mode 10.
    {0, kTripMsgBroadcast, 2000, 0, 9, 10, Form::kFull, Form::kHidden},
    {0, kTripMsgBroadcast, 2001, 0, 9, 10, Form::kHidden, Form::kFull},
    {0, kTripMsgBroadcast, 2001, 0, 9, 0, Form::kHidden, Form::kHidden},
    {0, kTripMsgBroadcast, 2002, 0, 9, 10, Form::kHidden, Form::kHidden},
};

TEST_F(VisibilityTest, RequestTable) {
    for (const RequestCase& c : kRequests) {
        const plat::UINT message = c.fixed ? c.fixed : RegisteredMessage(c.name);
        const std::string label = std::to_string(message) + " (" + std::to_string(c.w) + ", " +
                                  std::to_string(c.l) + ") series " + std::to_string(c.series) +
                                  " navi " + std::to_string(c.forNavi) + " from " + Name(c.from);
        host.m_settings.nHuSeries = c.series;
        host.m_settings.nForNavi = c.forNavi;
        host.m_bPipAllowed = true;
        Start(c.from);
        host.Take();
        EXPECT_TRUE(ops.OnRequest(message, c.w, c.l)) << label;
        EXPECT_EQ(Now(), c.to) << label;
        EXPECT_EQ(host.m_bPipAllowed, c.bAllowedAfter) << label;
        // A request that asks for nothing does nothing at all.
        if (c.from == c.to && c.bAllowedAfter) {
            EXPECT_EQ(host.Take(), Lines{}) << label;
        }
    }
}

TEST_F(VisibilityTest, OnlyRequestMessagesAreClaimed) {
    EXPECT_TRUE(VisibilityOps::IsRequestMessage(RegisteredMessage(kShTripShow)));
    EXPECT_TRUE(VisibilityOps::IsRequestMessage(20897));
    for (plat::UINT other :
         {0u, 1524u, 2026u, RegisteredMessage(kTripPopup), RegisteredMessage(kTaillightStatus)}) {
        EXPECT_FALSE(VisibilityOps::IsRequestMessage(other)) << other;
        EXPECT_FALSE(ops.OnRequest(other, 11, 1)) << other;
    }
    EXPECT_EQ(host.Take(), Lines{});
}

}  // namespace
