// The live window on Win32, under Wine on the test's X display: the composed screen is what
// the window shows, the left button injected there reaches the screen's windows, and closing
// it asks every window to close. Real threads and a real window, so the waits are real.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "platform/Screen.h"
#include "platform/Surface.h"
#include "platform/Window.h"

using namespace plat;

namespace {

class ColoredWindow : public Window {
public:
    struct Mouse {
        UINT message;
        WPARAM keys;
        int x, y;
        friend bool operator==(const Mouse&, const Mouse&) = default;
    };
    COLORREF color = 0;
    std::vector<Mouse> mouse;
    int closes = 0;

    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
        switch (message) {
            case WM_PAINT: {
                PaintStruct ps;
                if (Surface* s = BeginPaint(GetSafeHwnd(), ps))
                    s->FillRect({0, 0, s->Width(), s->Height()}, color);
                EndPaint(GetSafeHwnd(), ps);
                return 0;
            }
            case WM_LBUTTONDOWN:
            case WM_LBUTTONUP:
            case WM_MOUSEMOVE:
                mouse.push_back({message, w, LoWordSigned(l), HiWordSigned(l)});
                return 0;
            case WM_CLOSE:
                ++closes;
                return 0;
            default:
                return DefWindowProc(message, w, l);
        }
    }
    void Paint(COLORREF c) {
        color = c;
        InvalidateRect(GetSafeHwnd(), nullptr, false);
        PumpMessages();
    }
};

constexpr COLORREF kGreen = Rgb(30, 200, 30);
constexpr COLORREF kBlue = Rgb(30, 30, 200);

// Pumps this thread's messages until `done` holds or ten seconds passed.
bool PumpUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        PumpMessages();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST(Win32LiveWindow, ShowsTheScreenTakesClicksAndCloses) {
    ColoredWindow box;
    ASSERT_TRUE(box.Create({u"box", {100, 80, 450, 220}, true, true, Hwnd{}}));
    box.Paint(kGreen);
    HostScreen screen;
    ScreenOptions o;
    o.live = true;
    ASSERT_TRUE(screen.Start(o));
    screen.Compose();
    ASSERT_TRUE(screen.WaitLive(10000));

    ASSERT_TRUE(screen.InjectPointer(PointerAction::Down, 150, 100));
    ASSERT_TRUE(screen.InjectPointer(PointerAction::Move, 170, 130, 0));
    ASSERT_TRUE(screen.InjectPointer(PointerAction::Up, 171, 131));
    ASSERT_TRUE(PumpUntil([&] { return box.mouse.size() >= 3; }));
    using M = ColoredWindow::Mouse;
    EXPECT_EQ(box.mouse, (std::vector<M>{{WM_LBUTTONDOWN, 1, 50, 20},
                                         {WM_MOUSEMOVE, 1, 70, 50},
                                         {WM_LBUTTONUP, 0, 71, 51}}));

    // A later picture replaces the first; the read-back is what the display shows.
    box.Paint(kBlue);
    screen.Compose();
    Surface shown;
    ASSERT_TRUE(PumpUntil([&] {
        return screen.ReadLive(shown, 2000) && shown.PixelAt(150, 100) == PixelFromColor(kBlue);
    }));
    EXPECT_TRUE(std::equal(shown.Pixels(), shown.Pixels() + 800 * 480, screen.Picture().Pixels()));

    ASSERT_TRUE(screen.InjectClose());
    EXPECT_TRUE(PumpUntil([&] { return box.closes > 0; }));
    screen.Stop();
}

}  // namespace
