// Internal to the host backend: the pieces of the host screen's picture. The head-unit
// background (drawn once), the composition of the window thread's visible windows over it, and
// the face of a dialog that leaves painting to the framework.
//
// Threads: ComposeWindows and DrawDialogFace run on the thread that owns the windows; they read
// window surfaces and dialog controls that only that thread writes.
#pragma once

#include <vector>

#include "host/DesktopWindows.h"
#include "platform/Dialog.h"
#include "platform/Surface.h"

namespace plat::detail {

// A stylised navigation map of the surface's size: blocks, streets, a river and a park, a
// route line and the position arrow.
void DrawHeadUnitBackground(Surface& out);

// Composes the screen rectangle `area` (inside the screen) into `out`, whose pixel (0, 0) is
// the area's top-left: `background`, the other processes' windows `desktop`, then every visible
// window of the calling thread, bottom to top, at its screen rectangle, clipped. Pixels equal
// those of a compose of the whole screen there. Returns where dialog faces with controls lie
// (empty when none is shown): controls change without telling the window system, so those
// rectangles are composed on time.
Rect ComposeWindows(Surface& out, const Rect& area, const Surface& background,
                    const std::vector<DesktopWindow>& desktop);
// The windows of `windows` that reach into `area`, moved so that the area's top-left is (0, 0).
std::vector<DesktopWindow> DesktopWindowsIn(const std::vector<DesktopWindow>& windows,
                                            const Rect& area);

// Whether the dialog shows any control (it is then drawn by DrawDialogFace, not from its
// surface).
bool ShowsControls(Dialog& dialog);
// The dialog's face colour and its visible controls, with the window at `windowRect`.
void DrawDialogFace(Surface& out, const Rect& windowRect, Dialog& dialog);

// Message boxes that nobody waits for (no person in front of the program) stay on the screen
// as a box over their owner: caption, text and the OK button, the box of `MessageBox` as the
// target draws it. Boxes from index `firstBox` of MessageBoxes() on are drawn, oldest first,
// placed on the whole screen `screen` into `out`, which holds the part of it at `origin`.
void DrawMessageBoxes(Surface& out, Point origin, const Rect& screen, size_t firstBox);

}  // namespace plat::detail
