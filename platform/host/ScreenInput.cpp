// Pointer events of the host screen become the target's mouse messages.
#include "host/ScreenInput.h"

#include <vector>

#include "core/HostState.h"
#include "core/Ipc.h"
#include "core/WindowSystem.h"
#include "host/DesktopWindows.h"
#include "platform/Sync.h"

namespace plat::detail {

Hwnd PointerRouter::WindowAt(int x, int y) const {
    const std::vector<Hwnd> order = GetZOrder();  // bottom to top
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (*it != m_hSelf && GetWindowRect(*it).Contains(x, y)) return *it;
    // The others' lists as they are now, not as last drawn: a press goes where the window is.
    const std::vector<DesktopWindow> others = OtherProcessesWindows(RuntimeDir(), 0);
    for (auto it = others.rbegin(); it != others.rend(); ++it)
        if (it->rect.Contains(x, y)) return it->hwnd;
    return Hwnd{};
}

// A window of this thread handles the message at once, so the next event is converted with
// the position the window has after it; a window of another thread gets it posted, and one of
// another program gets the event itself.
void PointerRouter::Deliver(Hwnd target, PointerAction action, int x, int y, int clicks) const {
    if (uint32_t(target.value >> 32) != ProcessId()) {
        IpcPointer(target, action, x, y, clicks);
        return;
    }
    const auto thread =
        WindowSystem::Get().WithWindow(target, [](WindowRec& r) { return r.thread; });
    if (!thread) return;  // gone
    const Rect r = GetWindowRect(target);
    const LPARAM l = MakeLParam(x - r.left, y - r.top);
    const UINT message = PointerMessage(action, clicks);
    if (thread == CurrentThreadId())
        SendMessage(target, message, PointerKeys(action), l);
    else
        PostMessage(target, message, PointerKeys(action), l);
}

void PointerRouter::Handle(PointerAction action, int x, int y, int clicks) {
    switch (action) {
        case PointerAction::Down:
            m_hCapture = WindowAt(x, y);
            if (m_hCapture) Deliver(m_hCapture, action, x, y, clicks);
            return;
        case PointerAction::Move:
            if (m_hCapture) Deliver(m_hCapture, action, x, y, clicks);
            return;
        case PointerAction::Up:
            if (m_hCapture) Deliver(m_hCapture, action, x, y, clicks);
            m_hCapture = Hwnd{};
            return;
    }
}

}  // namespace plat::detail
