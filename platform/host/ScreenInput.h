// Internal to the host backend: turns pointer events at screen positions into the mouse
// messages of the target for the topmost visible window under the pointer: this program's
// windows in z-order (the top-most band above), then the other programs' windows of the
// desktop as the screen draws them under its own. The window that got the press keeps the
// moves and the release (a touch stroke belongs to one window). Coordinates become client
// coordinates when the event is handled, as the target converts them when a message is taken
// from the queue, so a window that moves while it is dragged sees positions relative to where
// it is now; a window of another program gets the event at its screen point, and that program
// converts it the same way.
//
// Threads: the window thread (the host screen's hidden window handles the events there).
#pragma once

#include "core/DesktopPointer.h"
#include "platform/Screen.h"
#include "platform/Window.h"

namespace plat::detail {

class PointerRouter {
public:
    // `self` is the screen's own window, never a target.
    explicit PointerRouter(Hwnd self = {}) : m_hSelf(self) {}
    void SetSelf(Hwnd self) { m_hSelf = self; }
    void Handle(PointerAction action, int x, int y, int clicks);

private:
    Hwnd WindowAt(int x, int y) const;
    void Deliver(Hwnd target, PointerAction action, int x, int y, int clicks) const;

    Hwnd m_hSelf;
    Hwnd m_hCapture;
};

// Wakes the screen's hidden window to deliver the queued pointer events; its parameters
// carry nothing.
constexpr UINT kMsgPointer = WM_APP + 0x48;

}  // namespace plat::detail
