// Internal to the host backend: the pieces of the host screen's picture. The head-unit
// background (drawn once), the composition of the window thread's visible windows over it, and
// the face of a dialog that leaves painting to the framework.
//
// Threads: ComposeWindows and DrawDialogFace run on the thread that owns the windows; they read
// window surfaces and dialog controls that only that thread writes.
#pragma once

#include "platform/Dialog.h"
#include "platform/Surface.h"

namespace plat::detail {

// A stylised navigation map of the surface's size: blocks, streets, a river and a park, a
// route line and the position arrow.
void DrawHeadUnitBackground(Surface& out);

// `out` = `background`, then every visible window of the calling thread, bottom to top, at
// its screen rectangle, clipped to `out`. True when a dialog face with controls was drawn:
// controls change without telling the window system, so such a screen is composed on time.
bool ComposeWindows(Surface& out, const Surface& background);

// Whether the dialog shows any control (it is then drawn by DrawDialogFace, not from its
// surface).
bool ShowsControls(Dialog& dialog);
// The dialog's face colour and its visible controls, with the window at `windowRect`.
void DrawDialogFace(Surface& out, const Rect& windowRect, Dialog& dialog);

// Message boxes that nobody waits for (no person in front of the program) stay on the screen
// as a box over their owner: caption, text and the OK button, the box of `MessageBox` as the
// target draws it. Boxes from index `firstBox` of MessageBoxes() on are drawn, oldest first.
void DrawMessageBoxes(Surface& out, size_t firstBox);

}  // namespace plat::detail
