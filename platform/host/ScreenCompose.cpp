// Composition of the host screen: the background, the other processes' windows, then each
// visible window of the calling thread from the bottom of the z-order to the top, inside one
// rectangle of the screen.
#include "host/ScreenCompose.h"

#include <algorithm>
#include <vector>

#include "core/HostState.h"
#include "core/WindowSystem.h"
#include "host/DesktopWindows.h"
#include "platform/Sync.h"

namespace plat::detail {

namespace {

Rect Moved(const Rect& r, Point by) {
    return {r.left - by.x, r.top - by.y, r.right - by.x, r.bottom - by.y};
}

// Copies a window's backing surface to its screen rectangle. The part of the rectangle the
// surface does not cover yet (a window not painted since it grew) shows black. Runs under
// the window table lock, so no other thread can resize the surface meanwhile.
void CopyWindow(Surface& out, Point origin, const WindowRec& rec) {
    const Rect r = Moved(rec.rect, origin);
    const int w = std::min(r.Width(), rec.surface.Width());
    const int h = std::min(r.Height(), rec.surface.Height());
    if (w < r.Width() || h < r.Height()) out.FillRect(r, 0);
    if (w > 0 && h > 0) out.BitBlt(r.left, r.top, w, h, rec.surface, 0, 0);
}

}  // namespace

std::vector<DesktopWindow> DesktopWindowsIn(const std::vector<DesktopWindow>& windows,
                                            const Rect& area) {
    std::vector<DesktopWindow> inside;
    for (const DesktopWindow& w : windows)
        if (!Intersect(w.rect, area).IsEmpty())
            inside.push_back({Moved(w.rect, {area.left, area.top}), w.title});
    return inside;
}

Rect ComposeWindows(Surface& out, const Rect& area, const Surface& background,
                    const std::vector<DesktopWindow>& desktop) {
    const Point origin{area.left, area.top};
    out.BitBlt(0, 0, area.Width(), area.Height(), background, area.left, area.top);
    // The other programs of the desktop (the head unit's players) lie under this one's windows.
    DrawDesktopWindows(out, DesktopWindowsIn(desktop, area));
    const ThreadId self = CurrentThreadId();
    Rect faces;
    for (Hwnd hwnd : GetZOrder()) {
        Dialog* faced = nullptr;
        Rect rect;
        WindowSystem::Get().WithWindow(hwnd, [&](WindowRec& rec) {
            if (rec.thread != self || !rec.visible || rec.rect.IsEmpty()) return false;
            auto* dialog = dynamic_cast<Dialog*>(rec.obj);
            if (dialog && ShowsControls(*dialog)) {
                faced = dialog;
                rect = rec.rect;
            } else if (!Intersect(rec.rect, area).IsEmpty()) {
                CopyWindow(out, origin, rec);
            }
            return true;
        });
        // Controls are drawn without the table lock: text drawing may take a while, and the
        // dialog belongs to this thread, so nothing else changes it.
        if (!faced) continue;
        faces = Union(faces, rect);
        if (!Intersect(rect, area).IsEmpty()) DrawDialogFace(out, Moved(rect, origin), *faced);
    }
    return faces;
}

}  // namespace plat::detail
