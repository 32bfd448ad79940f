// The host screen recomposes only what changed: after each kind of change (a paint of part of
// a window, a move, a resize, hiding, showing, raising, a message box, a window gone, a surface
// drawn anywhere) the picture equals a compose of the whole screen.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Screen.h"
#include "platform/Surface.h"
#include "platform/Window.h"

using namespace plat;

namespace {

// Paints a colour that tells the paint (a counter) and each pixel's place, inside the invalid
// rectangle only, as the target's clipped device context lets a paint draw.
class ClippedWindow : public Window {
public:
    uint32_t paints = 0;
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
        if (message != WM_PAINT) return DefWindowProc(message, w, l);
        PaintStruct ps;
        if (Surface* s = BeginPaint(GetSafeHwnd(), ps)) {
            ++paints;
            for (int y = ps.rcPaint.top; y < ps.rcPaint.bottom; ++y)
                for (int x = ps.rcPaint.left; x < ps.rcPaint.right; ++x)
                    s->Row(y)[x] = (paints * 0x2F1D3Bu) ^ uint32_t(x * 7 + y * 1031);
        }
        EndPaint(GetSafeHwnd(), ps);
        return 0;
    }
    void Open(const Rect& r, bool topMost = false) {
        ASSERT_TRUE(Create({u"clipped", r, true, topMost, Hwnd{}}));
    }
};

struct Change {
    const char* name;
    std::function<void(ClippedWindow& a, ClippedWindow& b)> apply;
    std::function<void(ClippedWindow& a)> before = {};  // shown before the change
    bool shows = true;                                  // the picture changes
};

void Invalidate(ClippedWindow& w, const Rect& r) {
    InvalidateRect(w.GetSafeHwnd(), &r, false);
}

const std::vector<Change>& Changes() {
    static const std::vector<Change> table = {
        {"part of a window painted",
         [](auto& a, auto&) {
             Invalidate(a, {10, 20, 60, 45});
         }},
        {"part of the lower window painted under the upper one",
         [](auto& a, auto&) {
             Invalidate(a, {150, 80, 300, 200});
         }},
        {"a whole window painted",
         [](auto&, auto& b) { InvalidateRect(b.GetSafeHwnd(), nullptr, false); }},
        {"a window moved",
         [](auto&, auto& b) {
             SetWindowPos(b.GetSafeHwnd(), Hwnd{}, 500, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
         }},
        {"a window moved off the screen's edge",
         [](auto& a, auto&) {
             SetWindowPos(a.GetSafeHwnd(), Hwnd{}, 700, 420, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
         }},
        {"a window resized",
         [](auto& a, auto&) { MoveWindow(a.GetSafeHwnd(), 0, 0, 120, 90, true); }},
        {"a window hidden", [](auto&, auto& b) { ShowWindow(b.GetSafeHwnd(), SW_HIDE); }},
        {"a window shown again",
         [](auto&, auto& b) {
             ShowWindow(b.GetSafeHwnd(), SW_HIDE);
             ShowWindow(b.GetSafeHwnd(), SW_SHOW);
         }},
        {"the lower window raised over the other",
         [](auto& a, auto&) {
             SetWindowPos(a.GetSafeHwnd(), kHwndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
         }},
        {"the upper window raised where it is",
         [](auto&, auto& b) {
             SetWindowPos(b.GetSafeHwnd(), kHwndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
         },
         {},
         false},
        {"a message box",
         [](auto& a, auto&) { MessageBox(a.GetSafeHwnd(), u"저장 실패", u"TRIP", 0); }},
        {"a message box cleared", [](auto&, auto&) { ClearMessageBoxes(); },
         [](auto& a) { MessageBox(a.GetSafeHwnd(), u"저장 실패", u"TRIP", 0); }},
        {"a window destroyed", [](auto&, auto& b) { b.Destroy(); }},
        {"a surface drawn anywhere",
         [](auto&, auto& b) {
             if (Surface* s = GetWindowSurface(b.GetSafeHwnd()))
                 s->FillRect({5, 5, 250, 9}, Rgb(1, 2, 3));
         }},
    };
    return table;
}

TEST(ScreenRegion, EveryChangeComposesLikeTheWholeScreen) {
    ClearMessageBoxes();
    for (const Change& change : Changes()) {
        SCOPED_TRACE(change.name);
        HostScreen screen;
        ASSERT_TRUE(screen.Start({}));
        auto a = std::make_unique<ClippedWindow>();
        auto b = std::make_unique<ClippedWindow>();
        a->Open({40, 30, 340, 230});
        b->Open({200, 100, 520, 340});
        if (change.before) change.before(*a);
        PumpMessages();
        screen.Compose();
        EXPECT_FALSE(screen.ComposeWholeScreen()) << "the first compose is the whole screen";

        change.apply(*a, *b);
        PumpMessages();
        EXPECT_EQ(screen.Compose(), change.shows);
        const Surface regional = screen.Picture();
        EXPECT_FALSE(screen.ComposeWholeScreen()) << "a compose of the changed part missed pixels";
        EXPECT_TRUE(std::equal(regional.Pixels(), regional.Pixels() + 800 * 480,
                               screen.Picture().Pixels()));
        screen.Stop();
        ClearMessageBoxes();
    }
}

// A compose with nothing changed touches nothing and says so; a paint that draws the same
// pixels again is no change of the picture either.
TEST(ScreenRegion, UnchangedPixelsAreNoChange) {
    HostScreen screen;
    ASSERT_TRUE(screen.Start({}));
    ClippedWindow a;
    a.Open({0, 0, 100, 100});
    PumpMessages();
    EXPECT_TRUE(screen.Compose());
    EXPECT_FALSE(screen.Compose());
    SetWindowPos(a.GetSafeHwnd(), Hwnd{}, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_FALSE(screen.Compose()) << "a placement that moves nothing";
    a.paints = 0;  // the next paint draws what the first one drew
    InvalidateRect(a.GetSafeHwnd(), nullptr, false);
    PumpMessages();
    EXPECT_FALSE(screen.Compose());
}

}  // namespace
