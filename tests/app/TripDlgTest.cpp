// The trip window's start-up order and its handling of the reader thread's requests, on the
// virtual clock with a temporary device root and no serial device.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/TripDlg.h"
#include "mcu/FrameBuilders.h"
#include "platform/Clock.h"
#include "platform/Serial.h"
#include "platform/Trace.h"
#include "platform/Window.h"
#include "support/BuiltSkins.h"
#include "support/PtyPair.h"
#include "support/TempDeviceRoot.h"
#include "support/VirtualTime.h"

using namespace plat;

namespace {

class TripDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::InstallBuiltSkins(m_root.HostPath("Trip")));
        SetTraceSink([this](std::string_view line) { m_traces.emplace_back(line); });
    }
    void TearDown() override {
        m_dlg.reset();
        SetTraceSink(nullptr);
    }
    void WriteSettings(const std::string& text) { m_root.WriteHostFile("Trip/Q9info.txt", text); }
    void Start() {
        m_dlg = std::make_unique<CTripDlg>();
        ASSERT_TRUE(m_dlg->CreateModeless(Hwnd{}));
    }
    bool Traced(std::string_view line) const {
        for (const auto& t : m_traces)
            if (t == line) return true;
        return false;
    }

    VirtualClock m_clock{5000};
    ScopedClock m_scoped{m_clock};
    testsupport::TempDeviceRoot m_root;
    std::vector<std::string> m_traces;
    std::unique_ptr<CTripDlg> m_dlg;
};

TEST_F(TripDlgTest, FreshInstallationChecksThePortOneSecondAfterStartUp) {
    WriteSettings("RESET=0\nPORT=7\n");
    Start();
    EXPECT_FALSE(m_dlg->m_Serial.IsOpen());
    EXPECT_TRUE(IsTimerRunning(m_dlg->GetSafeHwnd(), trip::kTimerCheckPort));
    testsupport::RunFor(m_clock, 999);
    EXPECT_FALSE(Traced("TIMER_CHECK_PORT....."));
    testsupport::RunFor(m_clock, 1);
    EXPECT_TRUE(Traced("TIMER_CHECK_PORT....."));
    EXPECT_TRUE(Traced("port open 1 fail"));  // COM7 maps to nothing here
}

TEST_F(TripDlgTest, StartsAsPictureInPictureAtTheStoredPosition) {
    WriteSettings("RESET=0\nPIP_POS_X=400\nPIP_POS_Y=300\nPIP_POS=3\n");
    Start();
    EXPECT_TRUE(m_dlg->m_vis.m_bShown);
    EXPECT_TRUE(m_dlg->m_vis.m_bPip);
    EXPECT_EQ(GetWindowRect(m_dlg->GetSafeHwnd()), (Rect{400, 300, 750, 440}));
    EXPECT_TRUE(IsTopMost(m_dlg->GetSafeHwnd()));
    EXPECT_EQ(m_dlg->m_cfg.m_nPipPos, 1);  // kept modulo 2
    EXPECT_EQ(GetWindowText(m_dlg->GetSafeHwnd()), u"TRIP");
}

TEST_F(TripDlgTest, StoredPositionsAtTheEndsOfTheRangeStillPlaceTheBox) {
    for (const char* file : {"RESET=0\nPIP_POS_X=2147483647\nPIP_POS_Y=2147483647\n",
                             "RESET=0\nPIP_POS_X=-2147483648\nPIP_POS_Y=-2147483648\n"}) {
        SCOPED_TRACE(file);
        WriteSettings(file);
        Start();
        const Rect placed = GetWindowRect(m_dlg->GetSafeHwnd());
        EXPECT_EQ(placed.Width(), 350);
        EXPECT_EQ(placed.Height(), 140);
        m_dlg.reset();
    }
}

// A file that exists but gives no setting is kept aside and starts no installation: the port
// is opened at once, as after an installation, instead of the port check that installs.
TEST_F(TripDlgTest, DamagedSettingsFileIsKeptAsideAndStartsNoInstallation) {
    const std::string damaged = std::string("\x00\x7f\xff garbage\n", 12) + "CAR TYPE 5\n";
    WriteSettings(damaged);
    Start();
    EXPECT_FALSE(IsTimerRunning(m_dlg->GetSafeHwnd(), trip::kTimerCheckPort));
    EXPECT_EQ(m_dlg->m_cfg.m_nReset, 1);
    EXPECT_EQ(m_root.ReadHostFile("Trip/Q9info.txt.bad"), damaged);
    EXPECT_TRUE(
        Traced("Q9info.txt holds no setting: kept as Q9info.txt.bad; defaults used, "
               "no firmware installation"));
    m_dlg.reset();
    EXPECT_EQ(m_root.ReadHostFile("Trip/Q9info.txt.bad"), damaged);
}

TEST_F(TripDlgTest, NavigationModeOneStartsHidden) {
    WriteSettings("RESET=0\nFORNAVI=1\n");
    Start();
    EXPECT_FALSE(m_dlg->m_vis.m_bShown);
    EXPECT_FALSE(IsWindowVisible(m_dlg->GetSafeHwnd()));
}

TEST_F(TripDlgTest, ReaderRequestsRunOnTheWindowThreadInOrder) {
    WriteSettings("RESET=0\n");
    Start();
    // The reader thread asks for a timer, then for it to stop, then for another one.
    std::thread reader([&] {
        m_dlg->m_link.RequestSetTimer(mcu::kRouteStatusTimer, 80);
        m_dlg->m_link.RequestKillTimer(mcu::kRouteStatusTimer);
        m_dlg->m_link.RequestSetTimer(mcu::kRearmStatusTimer, 100);
    });
    reader.join();
    PumpMessages();
    EXPECT_FALSE(IsTimerRunning(m_dlg->GetSafeHwnd(), trip::kTimerRouteStatus));
    EXPECT_TRUE(IsTimerRunning(m_dlg->GetSafeHwnd(), trip::kTimerRearmStatus));
}

TEST_F(TripDlgTest, StatusEventIsRoutedAfterEightyMsAndRearmedTenMsLater) {
    WriteSettings("RESET=0\n");
    Start();
    // Status code 6 holds the window up and toggles the picture-in-picture box to full screen.
    ASSERT_TRUE(m_dlg->m_vis.m_bPip);
    m_dlg->m_vehicle.m_nStatusCode = 6;
    m_dlg->m_link.RequestSetTimer(mcu::kRouteStatusTimer, 80);
    testsupport::RunFor(m_clock, 79);
    EXPECT_FALSE(m_dlg->m_vis.m_bHold);
    testsupport::RunFor(m_clock, 1);
    EXPECT_TRUE(m_dlg->m_vis.m_bHold);
    EXPECT_FALSE(m_dlg->m_vis.m_bPip);
    EXPECT_FALSE(m_dlg->m_vehicle.m_bStatusArmed);
    testsupport::RunFor(m_clock, 10);
    EXPECT_TRUE(m_dlg->m_vehicle.m_bStatusArmed);
}

TEST_F(TripDlgTest, CarTypeReportedByTheMcuIsSavedOnTheWindowThread) {
    WriteSettings("RESET=1\nCAR_TYPE=13\nPORT=9\n");
    Start();
    m_dlg->m_link.SetCarType(4);
    m_dlg->m_link.RequestSaveConfig();
    PumpMessages();
    const std::string saved = m_root.ReadHostFile("Trip/Q9info.txt");
    EXPECT_EQ(saved.rfind("CAR_TYPE=4\n", 0), 0u) << saved;
    EXPECT_NE(saved.find("RESET=1\n"), std::string::npos);
}

TEST_F(TripDlgTest, DestructionSavesTheSettingsOnlyWhileResetIsSet) {
    WriteSettings("RESET=0\nTIMER_TYPE=2\n");
    Start();
    m_dlg->m_cfg.m_nTimerType = 3;
    m_dlg.reset();
    EXPECT_EQ(m_root.ReadHostFile("Trip/Q9info.txt"), "RESET=0\nTIMER_TYPE=2\n");
    EXPECT_TRUE(Traced("trip window destroyed"));
}

// A head-unit request through the message map: 20897 (1, 1) toggles the picture-in-picture box
// to full screen, (1, 0) hides it.
TEST_F(TripDlgTest, HeadUnitRequestsReachTheVisibilityOperations) {
    WriteSettings("RESET=0\n");
    Start();
    ASSERT_TRUE(m_dlg->m_vis.m_bPip);
    PostMessage(m_dlg->GetSafeHwnd(), trip::kMsgHuRequestSeries2, 1, 1);
    PumpMessages();
    EXPECT_TRUE(m_dlg->m_vis.m_bShown);
    EXPECT_FALSE(m_dlg->m_vis.m_bPip);
    EXPECT_EQ(GetWindowRect(m_dlg->GetSafeHwnd()), (Rect{0, 0, 800, 480}));
    PostMessage(m_dlg->GetSafeHwnd(), trip::kMsgHuRequestSeries2, 1, 0);
    PumpMessages();
    EXPECT_FALSE(m_dlg->m_vis.m_bShown);
    EXPECT_FALSE(IsWindowVisible(m_dlg->GetSafeHwnd()));
}

// After a firmware download: the car type is applied (RESET 1 saved), the port is started
// again and the port check verifies the new firmware a second later.
TEST_F(TripDlgTest, DownloadDoneAppliesTheCarTypeAndChecksThePortAgain) {
    WriteSettings("RESET=0\nCAR_TYPE=22\n");
    Start();
    KillTimer(m_dlg->GetSafeHwnd(), trip::kTimerCheckPort);
    SetTimer(m_dlg->GetSafeHwnd(), trip::kTimerBootDownloadDone, 2000);
    testsupport::RunFor(m_clock, 2000);
    EXPECT_TRUE(Traced("TIMER_BOOT_DOWNLOAD_DONE"));
    EXPECT_FALSE(IsTimerRunning(m_dlg->GetSafeHwnd(), trip::kTimerBootDownloadDone));
    EXPECT_TRUE(IsTimerRunning(m_dlg->GetSafeHwnd(), trip::kTimerCheckPort));
    const std::string saved = m_root.ReadHostFile("Trip/Q9info.txt");
    EXPECT_NE(saved.find("RESET=1\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.rfind("CAR_TYPE=22\n", 0), 0u) << saved;
}

// The hidden "bit" button: 20 bytes continuing a running counter, written as 20 writes of
// 1 to 20 bytes; a second press continues where the first stopped.
TEST_F(TripDlgTest, SerialWriteTestContinuesItsCounter) {
    testsupport::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    SetSerialOverride(3, pty.SlavePath());
    WriteSettings("RESET=1\nPORT=3\n");
    Start();
    ASSERT_TRUE(m_dlg->m_Serial.IsOpen());
    EXPECT_EQ(pty.Read(4, std::chrono::seconds(2)), std::string("\xCA\x06\x00\xCF", 4));  // start
    m_dlg->m_Serial.SetSink(nullptr);  // nothing here reads frames
    for (int press = 0; press < 2; ++press) {
        SendMessage(m_dlg->GetSafeHwnd(), WM_COMMAND, trip::kIdBit, 0);
        const std::string got = pty.Read(210, std::chrono::seconds(2));
        ASSERT_EQ(got.size(), 210u);
        size_t at = 0;
        for (int n = 1; n <= 20; ++n)
            for (int k = 0; k < n; ++k, ++at)
                EXPECT_EQ(uint8_t(got[at]), uint8_t(press * 20 + k)) << "write " << n;
    }
    SetSerialOverride(3, "");
}

// The window thread's side of what the reader thread asks for: each request is made from a
// thread of its own, through the reader's entry points, and its effect is looked for after
// the window thread has run its messages.
void FromReader(const std::function<void()>& request) {
    std::thread reader(request);
    reader.join();
    PumpMessages();
}

TEST_F(TripDlgTest, FirmwareCheckAskedByAFrameClearsItsPendingFlagWhenDone) {
    WriteSettings("RESET=0\nCAR_TYPE=13\n");
    Start();
    KillTimer(m_dlg->GetSafeHwnd(), trip::kTimerCheckPort);
    const auto frame = mcutest::Cat({mcutest::kStart,
                                     mcutest::ScreenFrame({.version = 1}, 10, 2, 10, 2, {0x11, 1}),
                                     mcutest::kEnd});
    std::thread reader([&] { m_dlg->m_link.OnSerialData(frame.data(), int(frame.size())); });
    reader.join();
    ASSERT_TRUE(m_dlg->m_vehicle.m_bFirmwareCheckPending);  // asked, not run yet
    PumpMessages();
    EXPECT_FALSE(m_dlg->m_vehicle.m_bFirmwareCheckPending);  // so the next frame may ask again
}

TEST_F(TripDlgTest, ShowAskedByTheReaderShowsTheBox) {
    WriteSettings("RESET=0\nFORNAVI=1\nPIP_POS_X=40\nPIP_POS_Y=30\n");
    Start();
    ASSERT_FALSE(m_dlg->m_vis.m_bShown);
    FromReader([&] { m_dlg->m_link.RequestShowPipQuiet(0); });
    EXPECT_TRUE(m_dlg->m_vis.m_bShown);
    EXPECT_TRUE(m_dlg->m_vis.m_bPip);
    EXPECT_TRUE(IsWindowVisible(m_dlg->GetSafeHwnd()));
    EXPECT_EQ(GetWindowRect(m_dlg->GetSafeHwnd()), (Rect{40, 30, 390, 170}));
}

TEST_F(TripDlgTest, FirstBytesWhileHiddenInNavigationModeOneStartTheStatusTimer) {
    WriteSettings("RESET=0\nFORNAVI=1\n");
    Start();
    ASSERT_FALSE(IsTimerRunning(m_dlg->GetSafeHwnd(), trip::kTimerRouteStatus));
    const uint8_t byte = 0x55;
    FromReader([&] { m_dlg->m_link.OnSerialData(&byte, 1); });
    EXPECT_TRUE(IsTimerRunning(m_dlg->GetSafeHwnd(), trip::kTimerRouteStatus));
}

// A top-level window standing for the head unit's applications: no process-manager window
// exists here, so keys go to every top-level window.
class KeyRecorder : public Window {
public:
    std::vector<WPARAM> keys;  // of the series 0 key message
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
        if (message == kSeries0KeyMessage) keys.push_back(w);
        return DefWindowProc(message, w, l);
    }
    static constexpr UINT kSeries0KeyMessage = 1528;
};

TEST_F(TripDlgTest, KeyAskedByTheReaderReachesTheHeadUnit) {
    WriteSettings("RESET=0\n");
    Start();
    KeyRecorder headUnit;
    ASSERT_TRUE(headUnit.Create({u"head unit", {0, 0, 10, 10}, false}));
    FromReader([&] { m_dlg->m_link.RequestSendKey(140, 0); });
    EXPECT_EQ(headUnit.keys, (std::vector<WPARAM>{140}));
    headUnit.Destroy();
}

// What the window shows at each step of a start, a full view and a press of one of its
// buttons, with the rest of skin set-up run right at the start (as one whole set-up) or left
// to the window.
struct StartShots {
    std::vector<std::vector<uint32_t>> frames;
    bool bPendingAfterPipPaint = false;
};

std::vector<uint32_t> WindowPixels(Hwnd hwnd) {
    const Surface* surface = GetWindowSurface(hwnd);
    std::vector<uint32_t> pixels;
    if (!surface) return pixels;
    pixels.push_back(uint32_t(surface->Width()));
    for (int y = 0; y < surface->Height(); ++y)
        pixels.insert(pixels.end(), surface->Row(y), surface->Row(y) + surface->Width());
    return pixels;
}

class DeferredSkinSetupTest : public TripDlgTest {
protected:
    // Each start from the same settings file and local time: the window saves its settings
    // when it ends.
    StartShots RunStart(const std::string& settings, bool bFinishFirst, int nButton) {
        WriteSettings(settings);
        m_clock.SetLocalTime(m_startTime);
        StartShots shots;
        Start();
        if (bFinishFirst) ui::FinishSkinSetup(m_dlg->m_images, m_dlg->m_skin);
        const Hwnd hwnd = m_dlg->GetSafeHwnd();
        PumpMessages();  // the PIP box's first paint
        shots.bPendingAfterPipPaint = m_dlg->m_skin.m_bFinishPending;
        shots.frames.push_back(WindowPixels(hwnd));
        // The full view and, before it is painted, a press of one of its buttons.
        m_dlg->ShowTripWindow(1);
        const Rect rc = m_dlg->m_skin.m_layout.rcButton[size_t(nButton)];
        const LPARAM at = MakeLParam((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        SendMessage(hwnd, WM_LBUTTONDOWN, 0, at);
        PumpMessages();
        shots.frames.push_back(WindowPixels(hwnd));
        SendMessage(hwnd, WM_LBUTTONUP, 0, at);
        testsupport::RunFor(m_clock, 300);
        shots.frames.push_back(WindowPixels(hwnd));
        m_dlg->ShowPip(m_dlg->m_cfg.m_nPipPos);
        PumpMessages();
        shots.frames.push_back(WindowPixels(hwnd));
        m_dlg.reset();
        return shots;
    }
    int FinishedTraces() const {
        return int(std::count(m_traces.begin(), m_traces.end(), "skin set-up finished"));
    }

    const LocalTime m_startTime{2026, 5, 4, 10, 20, 0, 1};
};

// The PIP box is painted before the rest of skin set-up runs; the full view, a pressed button
// and the box again look exactly as when set-up ran whole at the start. The auto-hide button
// (drawn into the base surface) and a model button, on skins of each kind.
TEST_F(DeferredSkinSetupTest, PaintsAndPressesLookAsAfterAWholeSetUp) {
    struct Case {
        const char* settings;
        int nButton;
    } cases[] = {
        {"CAR_TYPE=40\nRES_TYPE=1\n", ui::kAutoHideButton},  // red at 1024 x 600
        {"CAR_TYPE=60\n", 0},                                // a third screen-size surface
        {"CAR_TYPE=22\nCAR_YEAR=3\n", 0},                    // com_red, its overlays
        {"CAR_TYPE=48\nRES_TYPE=1\n", ui::kAutoHideButton},  // com_blue
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        const std::string settings = std::string("RESET=1\nPORT=7\nTIMER_TYPE=0\n") + c.settings;
        m_traces.clear();
        const StartShots whole = RunStart(settings, true, c.nButton);
        const StartShots deferred = RunStart(settings, false, c.nButton);
        EXPECT_FALSE(whole.bPendingAfterPipPaint);
        EXPECT_TRUE(deferred.bPendingAfterPipPaint);
        EXPECT_EQ(FinishedTraces(), 1);  // the deferred start's, at the full view
        ASSERT_EQ(whole.frames.size(), deferred.frames.size());
        for (size_t i = 0; i < whole.frames.size(); ++i) {
            EXPECT_FALSE(whole.frames[i].empty()) << "step " << i;
            EXPECT_TRUE(whole.frames[i] == deferred.frames[i]) << "step " << i;
        }
    }
}

// Nothing draws after the PIP box's first paint: the rest of set-up still runs, once,
// shortly after the start, and the full view later finds it done.
TEST_F(DeferredSkinSetupTest, RunsOnceShortlyAfterAStartThatDrawsNothingMore) {
    WriteSettings("RESET=1\nPORT=7\n");
    Start();
    PumpMessages();
    EXPECT_TRUE(m_dlg->m_bPainted);
    EXPECT_TRUE(m_dlg->m_skin.m_bFinishPending);
    EXPECT_FALSE(m_dlg->m_skin.m_base.IsValid());
    testsupport::RunFor(m_clock, 19);
    EXPECT_TRUE(m_dlg->m_skin.m_bFinishPending);
    testsupport::RunFor(m_clock, 1);
    EXPECT_FALSE(m_dlg->m_skin.m_bFinishPending);
    EXPECT_TRUE(m_dlg->m_skin.m_base.IsValid());
    EXPECT_FALSE(IsTimerRunning(m_dlg->GetSafeHwnd(), trip::kTimerFinishSkinSetup));
    m_dlg->ShowTripWindow(1);
    testsupport::RunFor(m_clock, 100);
    EXPECT_EQ(FinishedTraces(), 1);
}

// A start hidden for the navigation still gets its window's first paint, in the full view:
// the rest of set-up runs before it.
TEST_F(DeferredSkinSetupTest, AHiddenStartFinishesBeforeItsFirstPaint) {
    WriteSettings("RESET=1\nPORT=7\nFORNAVI=1\n");
    Start();
    PumpMessages();
    EXPECT_FALSE(m_dlg->m_skin.m_bFinishPending);
    EXPECT_EQ(FinishedTraces(), 1);
}

}  // namespace
