// What the trip window tells the head unit from its own timers and lifecycle, on the virtual
// clock: a recording window of this process stands in for the process manager, so every post
// the program makes is seen. Auto-hide in each of its states, the second start's branches, the
// start-up and destruction notices, the process manager's title per model, the status pacing
// of car type 16, and icon 128.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/TripDlg.h"
#include "platform/Clock.h"
#include "platform/Imaging.h"
#include "platform/Resources.h"
#include "platform/Trace.h"
#include "platform/Window.h"
#include "support/BuiltSkins.h"
#include "support/TempDeviceRoot.h"
#include "support/VirtualTime.h"

using namespace plat;
using Posts = std::vector<std::string>;

namespace {

// A head-unit window that records "NUMBER W L" for every message but paints and its own.
class HeadUnitWindow : public Window {
public:
    Posts posts;
    int paints = 0;
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
        if (message == WM_PAINT && GetUpdateRect(GetSafeHwnd()).IsEmpty())
            ++paints;
        else if (message != WM_CREATE && message != WM_DESTROY && message != WM_PAINT)
            posts.push_back(std::to_string(message) + " " + std::to_string(w) + " " +
                            std::to_string(int64_t(l)));
        return DefWindowProc(message, w, l);
    }
    Posts Take() {
        PumpMessages();  // what was posted to this window so far
        Posts out;
        out.swap(posts);
        return out;
    }
};

class TripConversationTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(testsupport::InstallBuiltSkins(m_root.HostPath("Trip"))); }
    void TearDown() override {
        m_dlg.reset();
        for (auto& w : m_windows) w->Destroy();
    }
    HeadUnitWindow& Window(const char16_t* title) {
        m_windows.push_back(std::make_unique<HeadUnitWindow>());
        EXPECT_TRUE(m_windows.back()->Create({title, Rect{}, false, false, Hwnd{}}));
        return *m_windows.back();
    }
    void Start(const std::string& settings) {
        m_root.WriteHostFile("Trip/Q9info.txt", "RESET=0\nPORT=7\n" + settings);
        m_dlg = std::make_unique<CTripDlg>();
        ASSERT_TRUE(m_dlg->CreateModeless(Hwnd{}));
        KillTimer(m_dlg->GetSafeHwnd(), trip::kTimerCheckPort);  // no port here
        PumpMessages();
    }
    Hwnd Trip() const { return m_dlg->GetSafeHwnd(); }
    bool Running(uintptr_t timer) const { return IsTimerRunning(Trip(), timer); }

    VirtualClock m_clock{5000};
    ScopedClock m_scoped{m_clock};
    testsupport::TempDeviceRoot m_root;
    std::vector<std::unique_ptr<HeadUnitWindow>> m_windows;
    std::unique_ptr<CTripDlg> m_dlg;
};

TEST_F(TripConversationTest, IconOneTwentyEightIsTheBigAndTheSmallIcon) {
    Start("");
    const HICON big = GetWindowIcon(Trip(), true);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(GetWindowIcon(Trip(), false), big);
    EXPECT_EQ(big, LoadIcon(128));
    EXPECT_EQ(big->width, 32);
    EXPECT_EQ(big->pixels.size(), size_t(32 * 32));
    // The picture in resources/ is the one source: compiled in on the host, the resource
    // script's icon file on Windows; either way the same pixels.
    std::ifstream file(std::string(TRIP_SOURCE_DIR) + "/resources/trip_icon_128.png",
                       std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    DecodedImage source;
    ASSERT_TRUE(DecodeImage(png.data(), png.size(), source));
    EXPECT_EQ(big->pixels, source.pixels);
}

// The title of the process manager by model; the start-up notice reaches that window only.
TEST_F(TripConversationTest, ProcessManagerIsFoundByTheTitleOfTheModel) {
    struct Case {
        int model;
        int index;  // of the window that must receive
    };
    const char16_t* titles[] = {u"CONTROLLER", u"MA_SystemManager", u"ProcessManager",
                                u"MnsProcMgr"};
    for (const Case c : {Case{4, 0}, Case{5, 1}, Case{6, 2}, Case{0, 3}, Case{9, 3}}) {
        std::vector<HeadUnitWindow*> windows;
        for (const char16_t* t : titles) windows.push_back(&Window(t));
        // Vendor 1, series 0, model c.model (PRODUCT_TYPE 1xx: never 0, never 670).
        Start("PRODUCT_TYPE=" + std::to_string(100 + c.model) + "\n");
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(windows[size_t(i)]->Take(), i == c.index ? Posts{"1525 0 -1"} : Posts{})
                << "model " << c.model << " window " << i;
        TearDown();
        m_windows.clear();
    }
}

TEST_F(TripConversationTest, NavigationModeFiftyTellsShownTwiceAtStartUp) {
    HeadUnitWindow& pm = Window(u"MnsProcMgr");
    Start("PRODUCT_TYPE=100\nFORNAVI=50\n");
    EXPECT_EQ(pm.Take(), (Posts{"1524 0 1", "1524 0 1"}));
}

// Auto-hide (timer 1) in each state the window can be in when it fires.
TEST_F(TripConversationTest, AutoHideOfTheBox) {
    HeadUnitWindow& pm = Window(u"MnsProcMgr");
    Start("PRODUCT_TYPE=100\nTIMER_TYPE=1\n");
    pm.Take();
    // Held: nothing happens, and nothing is re-armed.
    m_dlg->m_vis.m_bHold = true;
    testsupport::RunFor(m_clock, 3000);
    EXPECT_TRUE(m_dlg->m_vis.m_bShown);
    EXPECT_FALSE(Running(trip::kTimerAutoHide));
    EXPECT_EQ(pm.Take(), Posts{});

    // The media screen holds the box up, re-arming every 500 ms; it goes within 500 ms after.
    m_dlg->m_vis.m_bHold = false;
    m_dlg->m_vehicle.m_bMediaScreen = true;
    int rearms = 0;
    SetTraceSink([&](std::string_view line) { rearms += line == "m_IsMadiaReading=true\n"; });
    const uint32_t shownAt = GetTickCount();
    m_dlg->ShowPip(1);
    pm.Take();
    testsupport::RunFor(m_clock, shownAt + 3000 + 4 * 500 - GetTickCount());
    SetTraceSink(nullptr);
    EXPECT_EQ(rearms, 5);  // at 3 s, then every 500 ms
    EXPECT_TRUE(m_dlg->m_vis.m_bShown);
    EXPECT_TRUE(Running(trip::kTimerAutoHide));
    EXPECT_EQ(pm.Take(), Posts{});
    m_dlg->m_vehicle.m_bMediaScreen = false;
    testsupport::RunFor(m_clock, 500);
    EXPECT_FALSE(m_dlg->m_vis.m_bShown);
    EXPECT_FALSE(IsWindowVisible(Trip()));
    EXPECT_EQ(pm.Take(), Posts{"1525 1 -1"});
}

TEST_F(TripConversationTest, AutoHideInBlackScreenModeOnlyForgetsTheView) {
    HeadUnitWindow& pm = Window(u"MnsProcMgr");
    Start("PRODUCT_TYPE=100\nTIMER_TYPE=1\n");
    for (bool pip : {true, false}) {
        if (!pip) m_dlg->ShowTripWindow(1);
        m_dlg->m_vis.m_bBlackScreen = true;
        pm.Take();
        testsupport::RunFor(m_clock, 3000);
        EXPECT_FALSE(m_dlg->m_vis.m_bShown);
        EXPECT_FALSE(m_dlg->m_vis.m_bPip);
        EXPECT_TRUE(IsWindowVisible(Trip())) << "the black view stays";
        // The full view still tells that it went away; the box says nothing.
        EXPECT_EQ(pm.Take(), pip ? Posts{} : Posts{"1525 1 -1"}) << (pip ? "box" : "full");
        m_dlg->m_vis.m_bBlackScreen = false;
    }
}

TEST_F(TripConversationTest, AutoHideOfTheFullView) {
    HeadUnitWindow& pm = Window(u"MnsProcMgr");
    Start("PRODUCT_TYPE=100\nTIMER_TYPE=2\n");
    // The command to the MCU finds no port and retries on the clock: count from the show.
    const uint32_t shownAt = GetTickCount();
    m_dlg->ShowTripWindow(1);
    pm.Take();
    const int paintsBefore = pm.paints;
    testsupport::RunFor(m_clock, shownAt + 4999 - GetTickCount());
    EXPECT_TRUE(m_dlg->m_vis.m_bShown);
    testsupport::RunFor(m_clock, 1);
    EXPECT_FALSE(m_dlg->m_vis.m_bShown);
    EXPECT_FALSE(IsWindowVisible(Trip()));
    EXPECT_TRUE(Running(trip::kTimerAfterHide));
    // Hidden by the hide, and once more for the full view; the windows below repaint.
    EXPECT_EQ(pm.Take(), (Posts{"1525 1 -1", "1525 1 -1"}));
    EXPECT_GE(pm.paints - paintsBefore, 2);
    EXPECT_TRUE(m_dlg->m_touch.TouchReady());
    testsupport::RunFor(m_clock, 1000);
    EXPECT_FALSE(Running(trip::kTimerAfterHide));
}

// 2026, a second copy started: full screen, also out of black screen mode; nothing with
// FORNAVI 7 on series 6 or with FORNAVI 10.
TEST_F(TripConversationTest, SecondStartBranches) {
    struct Case {
        std::string settings;
        bool black;
        bool full;  // the window comes up full screen
    };
    const Case cases[] = {
        {"PRODUCT_TYPE=100\n", false, true},
        {"PRODUCT_TYPE=100\n", true, true},
        {"PRODUCT_TYPE=160\nFORNAVI=7\n", false, false},
        {"PRODUCT_TYPE=150\nFORNAVI=7\n", false, true},
        {"PRODUCT_TYPE=100\nFORNAVI=10\n", false, false},
    };
    for (const Case& c : cases) {
        Start("TIMER_TYPE=1\n" + c.settings);
        if (c.black) {
            m_dlg->m_vis.m_bBlackScreen = true;
            SetTimer(Trip(), trip::kTimerBlackScreen, 1000);
        }
        PostMessage(Trip(), trip::kMsgSecondInstance, 0, 0);
        PumpMessages();
        EXPECT_EQ(m_dlg->m_vis.m_bShown && !m_dlg->m_vis.m_bPip, c.full) << c.settings;
        EXPECT_EQ(GetWindowRect(Trip()) == (Rect{0, 0, 800, 480}), c.full) << c.settings;
        if (c.black) {
            EXPECT_FALSE(m_dlg->m_vis.m_bBlackScreen);
            EXPECT_FALSE(Running(trip::kTimerBlackScreen));
        }
        // The full view's own auto-hide runs; no older one.
        EXPECT_EQ(Running(trip::kTimerAutoHide), true) << c.settings;
        m_dlg.reset();
    }
}

TEST_F(TripConversationTest, DestructionSavesAndTellsTheEnd) {
    HeadUnitWindow& pm = Window(u"MnsProcMgr");
    m_root.WriteHostFile("Trip/Q9info.txt", "RESET=1\nPORT=7\nPRODUCT_TYPE=100\nTIMER_TYPE=1\n");
    m_dlg = std::make_unique<CTripDlg>();
    ASSERT_TRUE(m_dlg->CreateModeless(Hwnd{}));
    PumpMessages();
    pm.Take();
    m_dlg->m_cfg.m_nTimerType = 3;
    m_dlg.reset();
    PumpMessages();
    EXPECT_EQ(pm.Take(), Posts{"1526 0 0"});
    EXPECT_NE(m_root.ReadHostFile("Trip/Q9info.txt").find("TIMER_TYPE=3\n"), std::string::npos);
}

// Status pacing: timer 100 re-arms 10 ms after the route, 500 ms for car type 16 with code 7.
TEST_F(TripConversationTest, StatusRearmWaitsLongerForCarSixteenCodeSeven) {
    struct Case {
        int carType, code;
        uint32_t rearmMs;
    };
    for (const Case c : {Case{16, 7, 500}, Case{16, 8, 10}, Case{13, 7, 10}}) {
        Start("CAR_TYPE=" + std::to_string(c.carType) + "\nTIMER_TYPE=0\n");
        m_dlg->m_vehicle.m_nStatusCode = c.code;
        m_dlg->m_vehicle.m_bStatusArmed = false;
        SetTimer(Trip(), trip::kTimerRouteStatus, 80);
        testsupport::RunFor(m_clock, 80 + c.rearmMs - 1);
        EXPECT_FALSE(m_dlg->m_vehicle.m_bStatusArmed) << c.carType << " " << c.code;
        testsupport::RunFor(m_clock, 1);
        EXPECT_TRUE(m_dlg->m_vehicle.m_bStatusArmed) << c.carType << " " << c.code;
        m_dlg.reset();
    }
}

}  // namespace
