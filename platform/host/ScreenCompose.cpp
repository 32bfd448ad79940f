// Composition of the host screen: the background, the other processes' windows, then each
// visible window of the calling thread from the bottom of the z-order to the top.
#include "host/ScreenCompose.h"

#include <algorithm>
#include <vector>

#include "core/HostState.h"
#include "core/WindowSystem.h"
#include "host/DesktopWindows.h"
#include "platform/Sync.h"

namespace plat::detail {

namespace {

// Copies a window's backing surface to its screen rectangle. The part of the rectangle the
// surface does not cover yet (a window not painted since it grew) shows black. Runs under
// the window table lock, so no other thread can resize the surface meanwhile.
void CopyWindow(Surface& out, const WindowRec& rec) {
    const Rect& r = rec.rect;
    const int w = std::min(r.Width(), rec.surface.Width());
    const int h = std::min(r.Height(), rec.surface.Height());
    if (w < r.Width() || h < r.Height()) out.FillRect(r, 0);
    if (w > 0 && h > 0) out.BitBlt(r.left, r.top, w, h, rec.surface, 0, 0);
}

}  // namespace

bool ComposeWindows(Surface& out, const Surface& background) {
    bool faces = false;
    out.BitBlt(0, 0, out.Width(), out.Height(), background, 0, 0);
    // The other programs of the desktop (the head unit's players) lie under this one's windows.
    DrawDesktopWindows(out, OtherProcessesWindows(RuntimeDir()));
    const ThreadId self = CurrentThreadId();
    for (Hwnd hwnd : GetZOrder()) {
        Dialog* faced = nullptr;
        Rect rect;
        WindowSystem::Get().WithWindow(hwnd, [&](WindowRec& rec) {
            if (rec.thread != self || !rec.visible || rec.rect.IsEmpty()) return false;
            auto* dialog = dynamic_cast<Dialog*>(rec.obj);
            if (dialog && ShowsControls(*dialog)) {
                faced = dialog;
                rect = rec.rect;
            } else {
                CopyWindow(out, rec);
            }
            return true;
        });
        // Controls are drawn without the table lock: text drawing may take a while, and the
        // dialog belongs to this thread, so nothing else changes it.
        if (faced) DrawDialogFace(out, rect, *faced);
        faces = faces || faced;
    }
    return faces;
}

}  // namespace plat::detail
