// A finger on the desktop's screen: the screen's sink, the mouse messages of the windows of
// this process, and the public call another program's finger makes.
#include "core/DesktopPointer.h"

#include <mutex>

#include "core/HostState.h"
#include "core/Ipc.h"
#include "core/ScreenShots.h"
#include "platform/Window.h"

namespace plat::detail {

namespace {

struct Sink {
    std::mutex mutex;
    Hwnd window;
    ScreenPointerSink sink;
};

Sink& TheSink() {
    static Sink* sink = new Sink;  // pointer events may arrive while the process exits
    return *sink;
}

bool IsLocal(Hwnd hwnd) {
    return hwnd && uint32_t(hwnd.value >> 32) == ProcessId();
}

}  // namespace

UINT PointerMessage(PointerAction action, int clicks) {
    switch (action) {
        case PointerAction::Down:
            return clicks >= 2 && clicks % 2 == 0 ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
        case PointerAction::Move:
            return WM_MOUSEMOVE;
        case PointerAction::Up:
            break;
    }
    return WM_LBUTTONUP;
}

WPARAM PointerKeys(PointerAction action) {
    return action == PointerAction::Up ? 0 : kMkLButton;
}

void SetScreenPointerSink(Hwnd screenWindow, ScreenPointerSink sink) {
    Sink& s = TheSink();
    std::lock_guard lock(s.mutex);
    s.window = sink ? screenWindow : Hwnd{};
    s.sink = std::move(sink);
}

bool DeliverPointer(Hwnd target, PointerAction action, int x, int y, int clicks) {
    if (!IsLocal(target)) return false;
    {
        Sink& s = TheSink();
        std::lock_guard lock(s.mutex);
        if (s.sink && target == s.window) return s.sink(action, x, y, clicks);
    }
    if (!IsWindow(target) || GetWindowText(target) == kScreenWindowTitle) return false;
    const Rect r = GetWindowRect(target);
    const int64_t cx = int64_t(x) - r.left, cy = int64_t(y) - r.top;
    if (cx < INT16_MIN || cx > INT16_MAX || cy < INT16_MIN || cy > INT16_MAX) return false;
    return PostMessage(target, PointerMessage(action, clicks), PointerKeys(action),
                       MakeLParam(int(cx), int(cy)));
}

}  // namespace plat::detail

namespace plat {

bool TouchDesktop(PointerAction action, int x, int y, int clicks) {
    using namespace detail;
    const Hwnd screen = FindWindow(kScreenWindowTitle);
    if (!screen) return false;
    if (IsLocal(screen)) return DeliverPointer(screen, action, x, y, clicks);
    return IpcPointer(screen, action, x, y, clicks);
}

}  // namespace plat
