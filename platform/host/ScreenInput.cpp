// Pointer events of the host screen become the target's mouse messages.
#include "host/ScreenInput.h"

#include <vector>

#include "core/WindowSystem.h"
#include "platform/Sync.h"

namespace plat::detail {

Hwnd PointerRouter::WindowAt(int x, int y) const {
    const std::vector<Hwnd> order = GetZOrder();  // bottom to top
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (*it != m_hSelf && GetWindowRect(*it).Contains(x, y)) return *it;
    return Hwnd{};
}

// A window of this thread handles the message at once, so the next event is converted with
// the position the window has after it; a window of another thread gets it posted.
void PointerRouter::Deliver(Hwnd target, UINT message, WPARAM keys, int x, int y) const {
    const auto thread =
        WindowSystem::Get().WithWindow(target, [](WindowRec& r) { return r.thread; });
    if (!thread) return;  // gone
    const Rect r = GetWindowRect(target);
    const LPARAM l = MakeLParam(x - r.left, y - r.top);
    if (thread == CurrentThreadId())
        SendMessage(target, message, keys, l);
    else
        PostMessage(target, message, keys, l);
}

void PointerRouter::Handle(PointerAction action, int x, int y, int clicks) {
    switch (action) {
        case PointerAction::Down: {
            m_hCapture = WindowAt(x, y);
            if (!m_hCapture) return;
            // The second press of a double click arrives as the double-click message, as on
            // the target for windows that take double clicks.
            const bool dbl = clicks >= 2 && clicks % 2 == 0;
            Deliver(m_hCapture, dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, kMkLButton, x, y);
            return;
        }
        case PointerAction::Move:
            if (m_hCapture) Deliver(m_hCapture, WM_MOUSEMOVE, kMkLButton, x, y);
            return;
        case PointerAction::Up:
            if (m_hCapture) Deliver(m_hCapture, WM_LBUTTONUP, 0, x, y);
            m_hCapture = Hwnd{};
            return;
    }
}

}  // namespace plat::detail
