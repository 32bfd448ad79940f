// The host screen: composition of the windows in z-order over the background, clipping at the
// screen's edges, dialogs drawn with their controls, screenshots (one file, a bounded series,
// after a time), pointer events routed to windows, and the live SDL window under Xvfb.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/HostState.h"
#include "platform/Clock.h"
#include "platform/Dialog.h"
#include "platform/Imaging.h"
#include "platform/Screen.h"
#include "platform/Surface.h"
#include "platform/Window.h"
#include "support/ChildProcess.h"

using namespace plat;
namespace fs = std::filesystem;

namespace {

// A window that paints itself in one colour, or in a gradient that tells each pixel's place,
// and records the mouse messages it gets.
class PaintedWindow : public Window {
public:
    struct Mouse {
        UINT message;
        WPARAM keys;
        int x, y;
        friend bool operator==(const Mouse&, const Mouse&) = default;
    };
    COLORREF color = 0;
    bool gradient = false;
    std::vector<Mouse> mouse;
    int closes = 0;

    static uint32_t GradientAt(int x, int y) { return uint32_t((x & 0x3FF) | ((y & 0x3FF) << 12)); }

    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
        switch (message) {
            case WM_PAINT: {
                PaintStruct ps;
                if (Surface* s = BeginPaint(GetSafeHwnd(), ps)) {
                    for (int y = 0; y < s->Height(); ++y)
                        for (int x = 0; x < s->Width(); ++x)
                            s->Row(y)[x] = gradient ? GradientAt(x, y) : PixelFromColor(color);
                }
                EndPaint(GetSafeHwnd(), ps);
                return 0;
            }
            case WM_LBUTTONDOWN:
            case WM_LBUTTONUP:
            case WM_MOUSEMOVE:
            case WM_LBUTTONDBLCLK:
                mouse.push_back({message, w, LoWordSigned(l), HiWordSigned(l)});
                return 0;
            case WM_CLOSE:
                ++closes;
                return 0;
            default:
                return DefWindowProc(message, w, l);
        }
    }
    void Open(const Rect& r, COLORREF c, bool topMost = false) {
        color = c;
        ASSERT_TRUE(Create({u"painted", r, true, topMost, Hwnd{}}));
        InvalidateRect(GetSafeHwnd(), nullptr, false);  // a window made visible waits for it
    }
    void Repaint(COLORREF c) {
        color = c;
        InvalidateRect(GetSafeHwnd(), nullptr, false);
        PumpMessages();
    }
};

constexpr COLORREF kRed = Rgb(200, 30, 30);
constexpr COLORREF kGreen = Rgb(30, 200, 30);
constexpr COLORREF kBlue = Rgb(30, 30, 200);

uint32_t At(const HostScreen& screen, int x, int y) {
    return screen.Picture().PixelAt(x, y);
}

std::string TempFolder() {
    return testsupport::MakeTempFolder("trip-screen");
}

bool Decode(const std::string& path, DecodedImage& image) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string data = bytes.str();
    return !data.empty() && DecodeImage(data.data(), data.size(), image);
}

// Same picture, ignoring the fourth byte (the PNG's alpha is opaque).
bool SameAsPicture(const DecodedImage& image, const Surface& picture) {
    if (image.width != picture.Width() || image.height != picture.Height()) return false;
    for (size_t i = 0; i < image.pixels.size(); ++i)
        if ((image.pixels[i] >> 24) != 0xFF ||
            (image.pixels[i] & 0xFFFFFF) != (picture.Pixels()[i] & 0xFFFFFF))
            return false;
    return true;
}

size_t FilesIn(const std::string& folder) {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(folder)) n += e.is_regular_file();
    return n;
}

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = TempFolder();
        ASSERT_TRUE(screen.Start({}));
        screen.Compose();
        background = screen.Picture();
    }
    void TearDown() override {
        screen.Stop();
        testsupport::RemoveTree(folder);
    }
    // Paints what is invalid and composes.
    void Show() {
        PumpMessages();
        screen.Compose();
    }
    std::string folder;
    HostScreen screen;
    Surface background;
};

TEST_F(ScreenTest, BackgroundIsAPictureOfItsOwn) {
    // Not one flat colour: the head unit's map has streets, blocks and the route.
    const Surface& pic = screen.Picture();
    ASSERT_EQ(pic.Width(), 800);
    ASSERT_EQ(pic.Height(), 480);
    std::vector<uint32_t> colors(pic.Pixels(), pic.Pixels() + 800 * 480);
    std::sort(colors.begin(), colors.end());
    EXPECT_GT(std::unique(colors.begin(), colors.end()) - colors.begin(), 50);
}

TEST_F(ScreenTest, WindowsComposeBottomToTopWithTheTopMostBandAbove) {
    PaintedWindow a, b;
    a.Open({100, 100, 400, 300}, kRed);
    b.Open({200, 150, 500, 350}, kGreen);  // made later: above a
    Show();
    struct Case {
        int x, y;
        COLORREF want;  // 0: the background
    };
    const Case later[] = {{150, 120, kRed}, {250, 200, kGreen}, {450, 320, kGreen}, {50, 50, 0}};
    for (const Case& c : later)
        EXPECT_EQ(At(screen, c.x, c.y),
                  c.want ? PixelFromColor(c.want) : background.PixelAt(c.x, c.y))
            << c.x << "," << c.y;

    // a joins the top-most band: it stays above b even when b is raised afterwards.
    SetWindowPos(a.GetSafeHwnd(), kHwndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(b.GetSafeHwnd(), kHwndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Show();
    EXPECT_EQ(At(screen, 250, 200), PixelFromColor(kRed));
    EXPECT_EQ(At(screen, 450, 320), PixelFromColor(kGreen));

    // A hidden window leaves the screen; the one below shows again.
    ShowWindow(a.GetSafeHwnd(), SW_HIDE);
    Show();
    EXPECT_EQ(At(screen, 250, 200), PixelFromColor(kGreen));
    EXPECT_EQ(At(screen, 150, 120), background.PixelAt(150, 120));
}

TEST_F(ScreenTest, WindowsAreClippedAtTheScreenEdges) {
    PaintedWindow topLeft, bottomRight, outside;
    topLeft.gradient = bottomRight.gradient = true;
    topLeft.Open({-50, -30, 150, 70}, 0);
    bottomRight.Open({700, 400, 1000, 600}, 0);
    outside.Open({-900, 100, -100, 300}, kBlue);
    Show();
    // Each screen pixel shows the window's own pixel at the same place.
    EXPECT_EQ(At(screen, 0, 0), PaintedWindow::GradientAt(50, 30));
    EXPECT_EQ(At(screen, 149, 69), PaintedWindow::GradientAt(199, 99));
    EXPECT_EQ(At(screen, 700, 400), PaintedWindow::GradientAt(0, 0));
    EXPECT_EQ(At(screen, 799, 479), PaintedWindow::GradientAt(99, 79));
    EXPECT_EQ(At(screen, 150, 70), background.PixelAt(150, 70));
    EXPECT_EQ(At(screen, 699, 399), background.PixelAt(699, 399));
}

TEST_F(ScreenTest, ADialogShowingControlsIsDrawnWithItsFaceAndControls) {
    DialogTemplate t{
        134,
        u"status",
        221,
        102,
        {{1009, ControlKind::Static, u"CARTYPE이 다시 설정 되었습니다.", {8, 9, 207, 40}, true},
         {1008, ControlKind::Progress, u"", {8, 51, 163, 65}, false},
         {1015, ControlKind::Button, u"Close", {125, 74, 159, 84}, true}}};
    Dialog dialog(t);
    ASSERT_TRUE(dialog.CreateModeless(Hwnd{}));
    SetWindowPos(dialog.GetSafeHwnd(), kHwndTopMost, 0, 0, 1024, 600, SWP_SHOWWINDOW);
    Show();
    const uint32_t face = At(screen, 600, 400);
    EXPECT_EQ(At(screen, 700, 300), face);  // one flat face colour away from the controls
    EXPECT_NE(face, 0u);                    // not the black of an unpainted surface
    int dark = 0;                           // the static text's ink
    for (int y = 14; y < 40; ++y)
        for (int x = 12; x < 300; ++x) dark += (At(screen, x, y) & 0xFF) < 0x40;
    EXPECT_GT(dark, 100);

    // With every control hidden the dialog's own surface is shown again.
    for (int id : {1009, 1015}) dialog.ShowControl(id, false);
    Show();
    EXPECT_EQ(At(screen, 600, 400), 0u);
    dialog.Destroy();
}

// Without a person in front of the program a message box returns at once, but it stays on the
// screen over its owner, so a screenshot shows it; a box a person answered is gone.
TEST_F(ScreenTest, AMessageBoxNobodyWaitedForStaysOnTheScreen) {
    PaintedWindow owner;
    owner.Open({100, 100, 500, 400}, kBlue);
    Show();
    const Surface before = screen.Picture();
    SetInteractive(false);
    EXPECT_EQ(MessageBox(owner.GetSafeHwnd(), u"TransMission Failure=3", u"TRIP", MB_OK), IDOK);
    Show();
    int changed = 0, ink = 0;
    for (int y = 100; y < 400; ++y)
        for (int x = 100; x < 500; ++x) {
            changed += At(screen, x, y) != before.PixelAt(x, y);
            ink += (At(screen, x, y) & 0xFF) < 0x40 && (At(screen, x, y) & 0xFF00) < 0x4000;
        }
    EXPECT_GT(changed, 20000);  // the box's face, centred over the owner
    EXPECT_GT(ink, 50);         // its text
    EXPECT_EQ(At(screen, 160, 300), At(screen, 440, 300));  // one face colour
    EXPECT_EQ(At(screen, 20, 20), before.PixelAt(20, 20));  // nothing outside it moved
    owner.Destroy();
    ClearMessageBoxes();
}

TEST_F(ScreenTest, ScreenshotRoundTrip) {
    PaintedWindow a;
    a.Open({10, 20, 360, 160}, kBlue);
    PumpMessages();
    const std::string path = folder + "/shot.png";
    ASSERT_TRUE(screen.WriteScreenshot(path));
    DecodedImage image;
    ASSERT_TRUE(Decode(path, image));
    EXPECT_TRUE(SameAsPicture(image, screen.Picture()));
    EXPECT_EQ(image.pixels[size_t(30) * 800 + 20], 0xFF000000u | PixelFromColor(kBlue));
    EXPECT_FALSE(fs::exists(path + ".part"));
    EXPECT_FALSE(screen.WriteScreenshot(folder + "/no/such/folder/shot.png"));
}

TEST(ScreenStart, OnlyTheTwoScreenSizesAndOneScreenAtATime) {
    HostScreen first, second;
    EXPECT_FALSE(first.Start({640, 480}));
    ASSERT_TRUE(first.Start({1024, 600}));
    EXPECT_EQ(first.Picture().Width(), 1024);
    EXPECT_FALSE(second.Start({}));
    first.Stop();
    EXPECT_TRUE(second.Start({}));
}

TEST(ScreenOptionsTest, ParsesTheEntryPointsOptions) {
    ScreenOptions o;
    EXPECT_TRUE(IsScreenOption("--screenshot-dir"));
    EXPECT_FALSE(IsScreenOption("--headless"));
    EXPECT_TRUE(ParseScreenOption("--screen-size", "1024x600", o));
    EXPECT_EQ(o.width, 1024);
    EXPECT_EQ(o.height, 600);
    EXPECT_TRUE(ParseScreenOption("--screenshot-after", "2500", o));
    EXPECT_EQ(o.screenshotAfterMs, 2500u);
    EXPECT_TRUE(ParseScreenOption("--screenshot-rate", "10", o));
    EXPECT_EQ(o.screenshotsPerSecond, 10);
    const std::pair<const char*, const char*> bad[] = {
        {"--screen-size", "640x480"}, {"--screen-size", "800"},      {"--screenshot-after", "-1"},
        {"--screenshot-after", "5s"}, {"--screenshot-rate", "0"},    {"--screenshot-rate", "1000"},
        {"--screenshot", ""},         {"--screenshot-dir", nullptr},
    };
    for (const auto& [arg, value] : bad) EXPECT_FALSE(ParseScreenOption(arg, value, o)) << arg;
}

// Screenshots on the virtual clock: the series keeps to its rate and still catches the last
// change of a burst; the timed one comes once, when due.
class ScreenShotTimingTest : public ::testing::Test {
protected:
    void SetUp() override { folder = TempFolder(); }
    void TearDown() override {
        screen.Stop();
        testsupport::RemoveTree(folder);
    }
    VirtualClock clock{1000};
    ScopedClock scoped{clock};
    std::string folder;
    HostScreen screen;
};

TEST_F(ScreenShotTimingTest, SeriesIsBoundedAndKeepsTheLastChange) {
    const std::string dir = folder + "/series";
    fs::create_directories(dir);
    std::ofstream(dir + "/screen-000041.png") << "older run";
    ScreenOptions o;
    o.screenshotDir = dir;
    o.screenshotsPerSecond = 4;
    ASSERT_TRUE(screen.Start(o));
    PaintedWindow a;
    a.Open({0, 0, 350, 140}, kRed);
    PumpMessages();
    EXPECT_TRUE(screen.Compose());  // written at once
    EXPECT_TRUE(fs::exists(dir + "/screen-000042.png"));
    clock.Advance(10);
    a.Repaint(kGreen);
    EXPECT_TRUE(screen.Compose());
    clock.Advance(90);
    a.Repaint(kBlue);
    EXPECT_TRUE(screen.Compose());
    EXPECT_FALSE(screen.Compose());  // nothing new
    EXPECT_EQ(FilesIn(dir), 2u);     // the two changes wait for the rate
    const uint32_t wait = screen.Idle();
    EXPECT_GT(wait, 0u);
    EXPECT_LE(wait, 150u);
    clock.Advance(150);
    screen.Idle();
    EXPECT_EQ(FilesIn(dir), 3u);
    DecodedImage last;
    ASSERT_TRUE(Decode(dir + "/screen-000043.png", last));
    EXPECT_EQ(last.pixels[0] & 0xFFFFFF, PixelFromColor(kBlue));
    clock.Advance(1000);
    screen.Idle();  // no change since
    EXPECT_EQ(FilesIn(dir), 3u);
}

// The idle work composes only after something that can change the picture (a paint, a move, a
// window shown or hidden), and then without waiting out the composing period again.
TEST_F(ScreenShotTimingTest, IdleComposesAfterAChangeOnly) {
    ASSERT_TRUE(screen.Start({}));
    PaintedWindow a;
    a.Open({0, 0, 100, 100}, kRed);
    PumpMessages();
    screen.Idle();
    EXPECT_EQ(screen.Picture().PixelAt(5, 5) & 0xFFFFFF, PixelFromColor(kRed));
    const uint64_t composed = screen.Compositions();
    clock.Advance(1000);
    EXPECT_EQ(screen.Idle(), UINT32_MAX);  // nothing to do, no wish to run again
    EXPECT_EQ(screen.Compositions(), composed) << "composed again without a change";

    a.Repaint(kBlue);
    screen.Idle();
    EXPECT_EQ(screen.Picture().PixelAt(5, 5) & 0xFFFFFF, PixelFromColor(kBlue));
    clock.Advance(10);
    SetWindowPos(a.GetSafeHwnd(), Hwnd{}, 200, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    screen.Idle();
    EXPECT_EQ(screen.Picture().PixelAt(205, 5) & 0xFFFFFF, PixelFromColor(kBlue));
    clock.Advance(10);
    ShowWindow(a.GetSafeHwnd(), SW_HIDE);
    screen.Idle();
    EXPECT_NE(screen.Picture().PixelAt(205, 5) & 0xFFFFFF, PixelFromColor(kBlue));
}

// Another program's window that comes is composed at the next idle run, though nothing of this
// program changed.
TEST_F(ScreenShotTimingTest, IdleComposesWhenAnotherProgramsWindowsChange) {
    detail::SetRuntimeDir(folder);
    ASSERT_TRUE(screen.Start({}));
    const uint32_t before = screen.Picture().PixelAt(310, 310);
    screen.Idle();
    const uint64_t composed = screen.Compositions();
    fs::create_directories(folder + "/windows");
    std::ofstream(folder + "/windows/" + std::to_string(getppid())) << "300 300 350 350 0 Player\n";
    clock.Advance(1000);
    screen.Idle();
    EXPECT_GT(screen.Compositions(), composed);
    EXPECT_NE(screen.Picture().PixelAt(310, 310), before);
    detail::SetRuntimeDir("");
}

TEST_F(ScreenShotTimingTest, TimedScreenshotIsWrittenOnceWhenDue) {
    ScreenOptions o;
    o.screenshotFile = folder + "/after.png";
    o.screenshotAfterMs = 1000;
    ASSERT_TRUE(screen.Start(o));
    EXPECT_LE(screen.Idle(), 1000u);
    clock.Advance(999);
    EXPECT_LE(screen.Idle(), 1u);
    EXPECT_FALSE(fs::exists(o.screenshotFile));
    clock.Advance(1);
    screen.Idle();
    ASSERT_TRUE(fs::exists(o.screenshotFile));
    fs::remove(o.screenshotFile);
    clock.Advance(5000);
    EXPECT_EQ(screen.Idle(), UINT32_MAX);
    EXPECT_FALSE(fs::exists(o.screenshotFile));
}

// The message loop runs the screen whenever it waits: a screenshot due at once is written
// while GetMessage waits for a timer.
TEST(ScreenIdleTest, TheMessageLoopComposesWhileItWaits) {
    const std::string folder = TempFolder();
    HostScreen screen;
    ScreenOptions o;
    o.screenshotFile = folder + "/idle.png";
    ASSERT_TRUE(screen.Start(o));
    PaintedWindow a;
    a.Open({0, 0, 100, 100}, kRed);
    SetTimer(a.GetSafeHwnd(), 1, 30);
    Msg msg;
    do {
        ASSERT_TRUE(GetMessage(msg));
        DispatchMessage(msg);
    } while (msg.message != WM_TIMER);
    DecodedImage image;
    ASSERT_TRUE(Decode(o.screenshotFile, image));
    EXPECT_EQ(image.pixels[0] & 0xFFFFFF, PixelFromColor(kRed));  // painted before it was idle
    screen.Stop();
    testsupport::RemoveTree(folder);
}

// Pointer events at screen positions become mouse messages of the topmost window there, in
// its client coordinates; the pressed window keeps the stroke.
TEST_F(ScreenTest, PointerEventsReachTheTopmostWindowUnderThePointer) {
    PaintedWindow full, box;
    full.Open({0, 0, 800, 480}, kRed);
    box.Open({100, 100, 450, 240}, kGreen, true);
    PumpMessages();
    using M = PaintedWindow::Mouse;
    struct Step {
        PointerAction action;
        int x, y, clicks;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<M> box, full;
    };
    const Case cases[] = {
        {"tap on the box",
         {{PointerAction::Down, 120, 130, 1}, {PointerAction::Up, 125, 135, 1}},
         {{WM_LBUTTONDOWN, 1, 20, 30}, {WM_LBUTTONUP, 0, 25, 35}},
         {}},
        {"tap beside it",
         {{PointerAction::Down, 50, 50, 1}, {PointerAction::Up, 50, 50, 1}},
         {},
         {{WM_LBUTTONDOWN, 1, 50, 50}, {WM_LBUTTONUP, 0, 50, 50}}},
        {"drag out of the box",
         {{PointerAction::Down, 440, 230, 1},
          {PointerAction::Move, 600, 300, 0},
          {PointerAction::Up, 610, 310, 1}},
         {{WM_LBUTTONDOWN, 1, 340, 130}, {WM_MOUSEMOVE, 1, 500, 200}, {WM_LBUTTONUP, 0, 510, 210}},
         {}},
        {"moves without a press", {{PointerAction::Move, 120, 130, 0}}, {}, {}},
        {"double click",
         {{PointerAction::Down, 110, 110, 1},
          {PointerAction::Up, 110, 110, 1},
          {PointerAction::Down, 110, 110, 2},
          {PointerAction::Up, 110, 110, 2}},
         {{WM_LBUTTONDOWN, 1, 10, 10},
          {WM_LBUTTONUP, 0, 10, 10},
          {WM_LBUTTONDBLCLK, 1, 10, 10},
          {WM_LBUTTONUP, 0, 10, 10}},
         {}},
    };
    for (const Case& c : cases) {
        box.mouse.clear();
        full.mouse.clear();
        for (const Step& s : c.steps)
            ASSERT_TRUE(screen.InjectPointer(s.action, s.x, s.y, s.clicks));
        PumpMessages();
        EXPECT_EQ(box.mouse, c.box) << c.name;
        EXPECT_EQ(full.mouse, c.full) << c.name;
    }

    // The box moves while it is dragged: positions are relative to where it is when each
    // event is handled.
    box.mouse.clear();
    screen.InjectPointer(PointerAction::Down, 120, 130);
    PumpMessages();
    MoveWindow(box.GetSafeHwnd(), 200, 150, 350, 140, false);
    screen.InjectPointer(PointerAction::Move, 230, 190);
    PumpMessages();
    ASSERT_EQ(box.mouse.size(), 2u);
    EXPECT_EQ(box.mouse[1], (M{WM_MOUSEMOVE, 1, 30, 40}));

    // Nothing under the pointer: nobody gets the stroke.
    screen.InjectPointer(PointerAction::Up, 230, 190);
    PumpMessages();
    ShowWindow(full.GetSafeHwnd(), SW_HIDE);
    box.mouse.clear();
    screen.InjectPointer(PointerAction::Down, 700, 400);
    screen.InjectPointer(PointerAction::Up, 700, 400);
    PumpMessages();
    EXPECT_TRUE(box.mouse.empty());
}

// ---------------------------------------------------------------------------------------------
// The live window on a virtual X display.

std::string FindXvfb() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (::access((dir + "/Xvfb").c_str(), X_OK) == 0) return dir + "/Xvfb";
    return {};
}

class XvfbTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string xvfb = FindXvfb();
        if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
        m_root = TempFolder();
        for (int n = 91; n < 160 && display.empty(); ++n) {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            if (fs::exists(socket) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
            auto server = std::make_unique<testsupport::ChildProcess>();
            if (!server->Start({xvfb, ":" + std::to_string(n), "-screen", "0", "1280x800x24",
                                "-nolisten", "tcp"},
                               {}, m_root + "/xvfb.log"))
                continue;
            if (testsupport::WaitFor([&] { return fs::exists(socket) || !server->Running(); },
                                     std::chrono::seconds(10)) &&
                server->Running()) {
                display = ":" + std::to_string(n);
                m_server = std::move(server);
            }
        }
        ASSERT_FALSE(display.empty()) << testsupport::ReadFile(m_root + "/xvfb.log");
        ::setenv("DISPLAY", display.c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        ::unsetenv("WAYLAND_DISPLAY");
    }
    void TearDown() override {
        screen.Stop();
        if (m_server) m_server->Stop();
        if (!m_root.empty()) testsupport::RemoveTree(m_root);
    }
    // Pumps this thread's messages until `done` holds, in real time.
    bool PumpUntil(const std::function<bool()>& done) {
        return testsupport::WaitFor(
            [&] {
                PumpMessages();
                return done();
            },
            std::chrono::seconds(10));
    }
    std::string display;
    HostScreen screen;
    std::string m_root;
    std::unique_ptr<testsupport::ChildProcess> m_server;
};

TEST_F(XvfbTest, LiveWindowShowsTheScreenAndTakesClicks) {
    PaintedWindow box;
    box.Open({100, 80, 450, 220}, kGreen, true);
    PumpMessages();
    ScreenOptions o;
    o.live = true;
    ASSERT_TRUE(screen.Start(o));
    screen.Compose();
    ASSERT_TRUE(screen.WaitLive(10000)) << "the live window did not open on " << display;

    ASSERT_TRUE(screen.InjectPointer(PointerAction::Down, 150, 100));
    ASSERT_TRUE(screen.InjectPointer(PointerAction::Move, 170, 130, 0));
    ASSERT_TRUE(screen.InjectPointer(PointerAction::Up, 171, 131));
    ASSERT_TRUE(PumpUntil([&] { return box.mouse.size() >= 3; }));
    using M = PaintedWindow::Mouse;
    EXPECT_EQ(box.mouse, (std::vector<M>{{WM_LBUTTONDOWN, 1, 50, 20},
                                         {WM_MOUSEMOVE, 1, 70, 50},
                                         {WM_LBUTTONUP, 0, 71, 51}}));

    // A repaint reaches the live window; what it shows is the composed picture.
    box.Repaint(kBlue);
    screen.Compose();
    Surface shown;
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            return screen.ReadLive(shown, 2000) && shown.PixelAt(150, 100) == PixelFromColor(kBlue);
        },
        std::chrono::seconds(10)));
    EXPECT_TRUE(std::equal(shown.Pixels(), shown.Pixels() + 800 * 480, screen.Picture().Pixels()));
    const std::string path = m_root + "/live.png";
    ASSERT_TRUE(screen.WriteScreenshot(path));
    DecodedImage image;
    ASSERT_TRUE(Decode(path, image));
    EXPECT_TRUE(SameAsPicture(image, shown));

    // Closing the live window asks every window to close.
    ASSERT_TRUE(screen.InjectClose());
    EXPECT_TRUE(PumpUntil([&] { return box.closes > 0; }));
}

}  // namespace
