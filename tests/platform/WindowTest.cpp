// The window system in one process: timers on the virtual clock, posted and sent messages
// across threads, broadcasts, invalidation and painting.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <thread>
#include <vector>

#include "core/WindowSystem.h"
#include "platform/Clock.h"
#include "platform/Dialog.h"
#include "platform/Sync.h"
#include "platform/Window.h"
#include "support/VirtualTime.h"

using namespace plat;

namespace {

// A window that records what it receives, with the tick of each timer.
class RecordingWindow : public Window {
public:
    struct Event {
        UINT message;
        WPARAM w;
        uint32_t tick;
    };
    std::vector<Event> events;
    std::function<void(UINT, WPARAM)> onMessage;

    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
        if (message == WM_TIMER || message >= WM_USER || message == WM_CLOSE)
            events.push_back({message, w, GetTickCount()});
        if (onMessage) onMessage(message, w);
        if (message == WM_USER + 7) return LRESULT(w * 2);
        return DefWindowProc(message, w, l);
    }
    std::vector<WPARAM> Timers() const {
        std::vector<WPARAM> ids;
        for (auto& e : events)
            if (e.message == WM_TIMER) ids.push_back(e.w);
        return ids;
    }
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(win.Create({u"test", {0, 0, 100, 50}, true})); }
    void TearDown() override { win.Destroy(); }
    VirtualClock clock{1000};
    ScopedClock scoped{clock};
    RecordingWindow win;
};

TEST_F(WindowTest, TimersFireInDueOrderAtTheirTicks) {
    SetTimer(win.GetSafeHwnd(), 1, 30);
    SetTimer(win.GetSafeHwnd(), 2, 10);
    SetTimer(win.GetSafeHwnd(), 3, 20);
    testsupport::RunFor(clock, 35);
    // 2 at 1010, 3 at 1020, 2 at 1020 (set later), 1 at 1030, 2 at 1030.
    std::vector<std::pair<WPARAM, uint32_t>> got;
    for (auto& e : win.events) got.emplace_back(e.w, e.tick);
    const std::vector<std::pair<WPARAM, uint32_t>> want = {
        {2, 1010}, {3, 1020}, {2, 1020}, {1, 1030}, {2, 1030}};
    EXPECT_EQ(got, want);
}

TEST_F(WindowTest, SettingARunningTimerRestartsItsPeriod) {
    SetTimer(win.GetSafeHwnd(), 6, 80);
    testsupport::RunFor(clock, 50);
    SetTimer(win.GetSafeHwnd(), 6, 80);  // restart at 1050: next due 1130, not 1080
    testsupport::RunFor(clock, 79);
    EXPECT_TRUE(win.events.empty());
    testsupport::RunFor(clock, 1);
    ASSERT_EQ(win.events.size(), 1u);
    EXPECT_EQ(win.events[0].tick, 1130u);
}

TEST_F(WindowTest, OneShotTimerStoppedInItsHandlerFiresOnce) {
    win.onMessage = [&](UINT m, WPARAM id) {
        if (m == WM_TIMER) KillTimer(win.GetSafeHwnd(), id);
    };
    SetTimer(win.GetSafeHwnd(), 4, 10);
    testsupport::RunFor(clock, 100);
    EXPECT_EQ(win.Timers(), std::vector<WPARAM>{4});
    EXPECT_FALSE(IsTimerRunning(win.GetSafeHwnd(), 4));
}

TEST_F(WindowTest, TimerHandlerThatSleepsDoesNotStallLaterTimers) {
    win.onMessage = [&](UINT m, WPARAM id) {
        if (m == WM_TIMER && id == 1) Sleep(100);  // virtual sleep moves the clock on
    };
    SetTimer(win.GetSafeHwnd(), 1, 10);
    SetTimer(win.GetSafeHwnd(), 2, 50);
    testsupport::RunFor(clock, 60);
    // Timer 1 is overdue again after every sleep; timer 2 still gets its turn, and the run
    // ends instead of chasing timer 1 for ever.
    const auto ids = win.Timers();
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids[0], 1u);
    EXPECT_NE(std::find(ids.begin(), ids.end(), WPARAM(2)), ids.end());
}

TEST_F(WindowTest, TimersSurviveTickWrapAround) {
    clock.SetTick(0xFFFFFFF0u);
    SetTimer(win.GetSafeHwnd(), 9, 32);
    testsupport::RunFor(clock, 31);
    EXPECT_TRUE(win.events.empty());
    testsupport::RunFor(clock, 1);
    ASSERT_EQ(win.events.size(), 1u);
    EXPECT_EQ(win.events[0].tick, 0x10u);
}

TEST_F(WindowTest, SetTimerFromAnotherThreadIsRefused) {
    bool ok = true;
    std::thread([&] { ok = SetTimer(win.GetSafeHwnd(), 5, 10); }).join();
    EXPECT_FALSE(ok);
    EXPECT_FALSE(IsTimerRunning(win.GetSafeHwnd(), 5));
}

TEST_F(WindowTest, PostedMessagesFromOtherThreadsArriveInOrderOnTheWindowThread) {
    ThreadId handledOn = 0;
    win.onMessage = [&](UINT m, WPARAM) {
        if (m >= WM_USER) handledOn = CurrentThreadId();
    };
    std::thread([&] {
        for (WPARAM i = 0; i < 100; ++i) PostMessage(win.GetSafeHwnd(), WM_USER + 1, i, 0);
    }).join();
    PumpMessages();
    ASSERT_EQ(win.events.size(), 100u);
    for (WPARAM i = 0; i < 100; ++i) EXPECT_EQ(win.events[i].w, i);
    EXPECT_EQ(handledOn, CurrentThreadId());
}

TEST_F(WindowTest, SendFromAnotherThreadRunsOnTheWindowThreadAndReturnsTheResult) {
    std::atomic<LRESULT> result{0};
    std::atomic<bool> done{false};
    std::thread sender([&] {
        result = SendMessage(win.GetSafeHwnd(), WM_USER + 7, 21, 0);
        done = true;
    });
    // The window thread serves the send while it pumps.
    for (int i = 0; i < 2000 && !done; ++i) {
        PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    sender.join();
    EXPECT_EQ(result.load(), 42);
}

TEST_F(WindowTest, BroadcastReachesEveryTopLevelWindow) {
    RecordingWindow other;
    ASSERT_TRUE(other.Create({u"other", {0, 0, 10, 10}}));
    PostMessage(kHwndBroadcast, WM_USER + 3, 5, 0);
    PumpMessages();
    ASSERT_EQ(win.events.size(), 1u);
    ASSERT_EQ(other.events.size(), 1u);
    EXPECT_EQ(other.events[0].w, 5u);
    other.Destroy();
}

// Copy-data can only be sent: posted (to the window, to all, or arriving from another process
// past this layer) it is refused and nothing reaches the handler, which would take the number
// for a record. Sent without bytes, the handler gets an empty record the platform made.
TEST_F(WindowTest, CopyDataIsNeverPostedAndASendCarriesTheRecordThePlatformMade) {
    std::vector<LPARAM> records;
    win.onMessage = [&](UINT m, WPARAM) {
        if (m == WM_COPYDATA) records.push_back(0);
    };
    EXPECT_FALSE(PostMessage(win.GetSafeHwnd(), WM_COPYDATA, 0, 0x1234));
    EXPECT_FALSE(PostMessage(kHwndBroadcast, WM_COPYDATA, 0, 0x1234));
    const detail::IpcHandlers fromOutside = detail::WindowSystemIpcHandlers();
    fromOutside.post(win.GetSafeHwnd(), WM_COPYDATA, 0, 0x1234);
    fromOutside.post(kHwndBroadcast, WM_COPYDATA, 1, -1);
    EXPECT_TRUE(PostMessage(win.GetSafeHwnd(), WM_USER + 2, 0, 0));  // the queue still works
    PumpMessages();
    EXPECT_TRUE(records.empty());
    ASSERT_EQ(win.events.size(), 1u);

    class CopyReader : public Window {
    public:
        LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
            if (m != WM_COPYDATA) return DefWindowProc(m, w, l);
            const auto* record = reinterpret_cast<const CopyDataStruct*>(l);
            return record->lpData == nullptr && record->cbData == 0 ? LRESULT(record->dwData) + 1
                                                                    : -1;
        }
    } reader;
    ASSERT_TRUE(reader.Create({u"reader", {0, 0, 10, 10}}));
    EXPECT_EQ(SendMessage(reader.GetSafeHwnd(), WM_COPYDATA, 0, 0x1234), 1);
    EXPECT_EQ(fromOutside.send(reader.GetSafeHwnd(), WM_COPYDATA, 0, 0x1234, Hwnd{}, 5, nullptr),
              1);
    reader.Destroy();
}

TEST_F(WindowTest, RegisteredNamesGiveOneNumberInTheRegisteredRange) {
    const UINT a = RegisterWindowMessage(u"WM_TRIP_MSG");
    EXPECT_GE(a, kRegisteredFirst);
    EXPECT_EQ(RegisterWindowMessage(u"WM_TRIP_MSG"), a);
    EXPECT_NE(RegisterWindowMessage(u"WM_SH_TRIPSHOW"), a);
}

TEST_F(WindowTest, FindWindowByExactTitle) {
    EXPECT_EQ(FindWindow(u"test"), win.GetSafeHwnd());
    EXPECT_FALSE(FindWindow(u"tes"));
    SetWindowText(win.GetSafeHwnd(), u"TRIP");
    EXPECT_EQ(FindWindow(u"TRIP"), win.GetSafeHwnd());
}

TEST_F(WindowTest, InvalidationCollectsAreasAndPaintValidates) {
    int paints = 0;
    Rect painted;
    win.onMessage = [&](UINT m, WPARAM) {
        if (m == WM_PAINT) ++paints;
    };
    PumpMessages();  // the initial paint of a visible window
    paints = 0;
    const Rect a{10, 10, 20, 20}, b{30, 5, 40, 15};
    InvalidateRect(win.GetSafeHwnd(), &a, false);
    InvalidateRect(win.GetSafeHwnd(), &b, false);
    painted = GetUpdateRect(win.GetSafeHwnd());
    EXPECT_EQ(painted, (Rect{10, 5, 40, 20}));
    PumpMessages();
    EXPECT_EQ(paints, 1);
    EXPECT_TRUE(GetUpdateRect(win.GetSafeHwnd()).IsEmpty());
}

namespace {
// The bytes of a window's backing surface, as the window table holds it.
size_t SurfaceBytes(Hwnd hwnd) {
    return detail::WindowSystem::Get().WithWindow(
        hwnd, [](detail::WindowRec& r) { return r.surface.ByteSize(); });
}
}  // namespace

TEST_F(WindowTest, DefaultPaintValidatesAndErasesWithoutMakingASurface) {
    int erases = 0;
    win.onMessage = [&](UINT m, WPARAM) { erases += m == WM_ERASEBKGND; };
    PumpMessages();  // the initial paint, with erasing, done by the default handler
    EXPECT_EQ(erases, 1);
    EXPECT_TRUE(GetUpdateRect(win.GetSafeHwnd()).IsEmpty());
    EXPECT_EQ(SurfaceBytes(win.GetSafeHwnd()), 0u);
    // A window that has drawn keeps its surface, at its size, through default paints.
    ASSERT_NE(GetWindowSurface(win.GetSafeHwnd()), nullptr);
    SetWindowPos(win.GetSafeHwnd(), Hwnd{}, 0, 0, 60, 30, SWP_NOZORDER);
    PumpMessages();
    EXPECT_EQ(SurfaceBytes(win.GetSafeHwnd()), 60u * 30u * 4u);
}

TEST_F(WindowTest, SurfaceFollowsTheClientSizeAndGoesWithAnEmptyOne) {
    const Hwnd hwnd = win.GetSafeHwnd();
    struct Step {
        int cx, cy;
        size_t bytes;
    };
    const Step steps[] = {{100, 50, 100 * 50 * 4},
                          {40, 20, 40 * 20 * 4},
                          {0, 0, 0},
                          {0, 20, 0},
                          {30, 10, 30 * 10 * 4}};
    for (const Step& step : steps) {
        SetWindowPos(hwnd, Hwnd{}, 0, 0, step.cx, step.cy, SWP_NOZORDER | SWP_NOMOVE);
        Surface* surface = GetWindowSurface(hwnd);
        EXPECT_EQ(surface != nullptr, step.bytes > 0) << step.cx << "x" << step.cy;
        if (surface) {
            EXPECT_EQ(surface->Width(), step.cx);
        }
        EXPECT_EQ(SurfaceBytes(hwnd), step.bytes) << step.cx << "x" << step.cy;
    }
}

TEST_F(WindowTest, TopMostBandStaysAboveOtherWindows) {
    RecordingWindow other;
    ASSERT_TRUE(other.Create({u"other", {0, 0, 10, 10}, true}));
    SetWindowPos(win.GetSafeHwnd(), kHwndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(other.GetSafeHwnd(), kHwndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    const auto z = GetZOrder();
    ASSERT_EQ(z.size(), 2u);
    EXPECT_EQ(z.back(), win.GetSafeHwnd());
    other.Destroy();
}

// The PIP box is placed top-most again at every paint: where it is already, as it is, on top,
// that changes nothing the screen shows, so nothing is counted or damaged; once another window
// came above it, the same placement raises it again.
TEST_F(WindowTest, PlacingAgainAsItIsChangesNothing) {
    auto& ws = plat::detail::WindowSystem::Get();
    const Hwnd hwnd = win.GetSafeHwnd();
    ASSERT_TRUE(SetWindowPos(hwnd, kHwndTopMost, 10, 20, 350, 140, SWP_SHOWWINDOW));
    ws.TakeDamage();
    const uint64_t before = ws.ScreenChanges();
    ASSERT_TRUE(SetWindowPos(hwnd, kHwndTopMost, 10, 20, 350, 140, SWP_SHOWWINDOW));
    EXPECT_EQ(ws.ScreenChanges(), before);
    EXPECT_TRUE(ws.TakeDamage().rect.IsEmpty());

    RecordingWindow other;
    ASSERT_TRUE(other.Create({u"other", {0, 0, 50, 50}, true}));
    SetWindowPos(other.GetSafeHwnd(), kHwndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ws.TakeDamage();
    const uint64_t covered = ws.ScreenChanges();
    ASSERT_TRUE(SetWindowPos(hwnd, kHwndTopMost, 10, 20, 350, 140, SWP_SHOWWINDOW));
    EXPECT_GT(ws.ScreenChanges(), covered);
    EXPECT_EQ(GetZOrder().back(), hwnd);
    EXPECT_FALSE(ws.TakeDamage().rect.IsEmpty());
    other.Destroy();
}

TEST_F(WindowTest, PlacementAtAnyStoredValueStaysAnOrderedRectangle) {
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    struct Case {
        int x, y, cx, cy;
    };
    for (const Case c : {Case{kMax, kMax, 350, 140}, Case{kMin, kMin, 350, 140},
                         Case{kMax - 100, 0, kMax, kMax}, Case{0, 0, -5, kMin}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.cx << "x" << c.cy);
        ASSERT_TRUE(
            SetWindowPos(win.GetSafeHwnd(), kHwndTopMost, c.x, c.y, c.cx, c.cy, SWP_SHOWWINDOW));
        const Rect placed = GetWindowRect(win.GetSafeHwnd());
        EXPECT_LE(placed.left, placed.right);
        EXPECT_LE(placed.top, placed.bottom);
        EXPECT_EQ(placed.left > 0, c.x > 0);
        if (c.cx == 350) {
            EXPECT_EQ(placed.Width(), 350);
        }
        ASSERT_TRUE(MoveWindow(win.GetSafeHwnd(), c.x, c.y, c.cx, c.cy, true));
        EXPECT_LE(GetWindowRect(win.GetSafeHwnd()).left, GetWindowRect(win.GetSafeHwnd()).right);
    }
}

// An owned window (a dialog of the window) stays above its owner whenever the owner comes
// forward, also into the top-most band, and keeps its own order above it.
TEST_F(WindowTest, OwnedWindowsStayAboveTheirOwner) {
    RecordingWindow owned, ownedByOwned, other;
    ASSERT_TRUE(owned.Create({u"owned", {0, 0, 10, 10}, true, false, win.GetSafeHwnd()}));
    ASSERT_TRUE(ownedByOwned.Create({u"owned2", {0, 0, 5, 5}, true, false, owned.GetSafeHwnd()}));
    ASSERT_TRUE(other.Create({u"other", {0, 0, 10, 10}, true}));
    const std::vector<Hwnd> ownerFirst{win.GetSafeHwnd(), owned.GetSafeHwnd(),
                                       ownedByOwned.GetSafeHwnd()};
    auto tail = [](const std::vector<Hwnd>& z) { return std::vector<Hwnd>(z.end() - 3, z.end()); };

    SetWindowPos(win.GetSafeHwnd(), kHwndTopMost, 0, 0, 800, 480, SWP_SHOWWINDOW);
    EXPECT_EQ(tail(GetZOrder()), ownerFirst);
    EXPECT_TRUE(IsTopMost(owned.GetSafeHwnd()));
    SetWindowPos(other.GetSafeHwnd(), kHwndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(win.GetSafeHwnd());
    EXPECT_EQ(tail(GetZOrder()), ownerFirst);
    // Raising an owned window leaves its owner where it is.
    SetWindowPos(owned.GetSafeHwnd(), kHwndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(tail(GetZOrder()), ownerFirst);
    ownedByOwned.Destroy();
    owned.Destroy();
    other.Destroy();
}

TEST(DialogTest, ModalLoopEndsOnCloseAndControlsKeepTheirState) {
    class Dlg : public Dialog {
    public:
        Dlg() : Dialog({102, u"", 381, 256, {{1003, ControlKind::ListBox, u""}}}) {}
        bool OnInitDialog() override {
            GetDlgItem(1003)->AddString(u"line");
            PostMessage(GetSafeHwnd(), WM_CLOSE, 0, 0);
            return true;
        }
    } dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.GetDlgItem(1003)->GetCount(), 1);
    EXPECT_FALSE(dlg.GetSafeHwnd());
}

// A dialog is shown only once its initialisation has placed it, never first where its
// template puts it; one that is shown already stays as it is.
TEST(DialogTest, ADialogIsShownOnlyAfterItsInitialisationPlacedIt) {
    class Dlg : public Dialog {
    public:
        Dlg() : Dialog({102, u"", 381, 256, {}}) {}
        bool showInInit = false;
        bool visibleInInit = true, visibleInLoop = false;
        Rect rectInLoop;
        bool OnInitDialog() override {
            visibleInInit = IsWindowVisible(GetSafeHwnd());
            SetWindowPos(GetSafeHwnd(), kHwndTopMost, 440, 320, 200, 100,
                         showInInit ? UINT(SWP_SHOWWINDOW) : 0u);
            PostMessage(GetSafeHwnd(), WM_USER, 0, 0);
            return true;
        }
        LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
            if (message != WM_USER) return Dialog::WindowProc(message, w, l);
            visibleInLoop = IsWindowVisible(GetSafeHwnd());
            rectInLoop = GetWindowRect(GetSafeHwnd());
            EndDialog(IDOK);
            return 0;
        }
    };
    for (const bool showInInit : {false, true}) {
        SCOPED_TRACE(showInInit ? "shown by its initialisation" : "shown after it");
        Dlg dlg;
        dlg.showInInit = showInInit;
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_FALSE(dlg.visibleInInit);
        EXPECT_TRUE(dlg.visibleInLoop);
        EXPECT_EQ(dlg.rectInLoop, (Rect{440, 320, 640, 420}));
    }
    // A modeless dialog stays hidden until it is shown.
    Dlg modeless;
    ASSERT_TRUE(modeless.CreateModeless(Hwnd{}));
    EXPECT_FALSE(modeless.visibleInInit);
    EXPECT_FALSE(IsWindowVisible(modeless.GetSafeHwnd()));
}

TEST(NamedMutexTest, SameNameInOneProcessIsOneReentrantMutex) {
    NamedMutex a, b;
    ASSERT_TRUE(a.Create(u"BUFFER_MUTEX_T"));
    ASSERT_TRUE(b.Create(u"BUFFER_MUTEX_T"));
    EXPECT_TRUE(b.AlreadyExisted());
    a.Wait();
    a.Wait();  // re-entrant for the owner
    std::atomic<bool> got{false};
    std::thread t([&] {
        b.Wait();
        got = true;
        b.Release();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(got.load());
    a.Release();
    a.Release();
    t.join();
    EXPECT_TRUE(got.load());
}

TEST(EventTest, AutoResetEventWakesOneWaitAndResets) {
    Event e;
    EXPECT_FALSE(e.Wait(0));
    e.Set();
    EXPECT_TRUE(e.Wait(0));
    EXPECT_FALSE(e.Wait(0));
}

}  // namespace

namespace {

// With a person in front of the screen a message box waits for its OK button; a click on the
// button (sent here from another thread, as the screen's pointer input would) ends it.
TEST(MessageBoxTest, InteractiveBoxWaitsForItsButton) {
    SetInteractive(true);
    ClearMessageBoxes();
    std::atomic<bool> clicked{false};
    std::thread person([&] {
        Hwnd box;
        for (int i = 0; i < 2000 && !(box = FindWindow(u"Notice")); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The OK button lies at (75, 44)-(125, 58) in dialog units: its centre in pixels.
        PostMessage(box, WM_LBUTTONUP, 0, MakeLParam(100 * 6 / 4, 51 * 13 / 8));
        clicked = true;
    });
    EXPECT_EQ(MessageBox(Hwnd{}, u"파일이 부족합니다", u"Notice", MB_OK), IDOK);
    person.join();
    EXPECT_TRUE(clicked);
    EXPECT_FALSE(FindWindow(u"Notice"));
    SetInteractive(false);
    ASSERT_EQ(MessageBoxes().size(), 1u);
    EXPECT_EQ(MessageBoxes()[0].text, u"파일이 부족합니다");
}

}  // namespace
