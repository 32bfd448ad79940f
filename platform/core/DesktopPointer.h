// Internal to the platform layer: a finger on the desktop's screen, from any program of the
// desktop. The program that shows the screen gives the screen's hidden window a sink; an event
// for that window goes to the sink, so the screen decides which window lies under the point
// (its own windows in z-order with the top-most band above, then the other programs' windows),
// exactly as for a press in its live window. An event for any other window of this process
// becomes that window's mouse message, with the point in its client coordinates as the window
// lies when the event arrives. Nothing here is a private message: what reaches a window is the
// mouse message a real touch gives.
//
// Threads: any; the sink is called on the caller's thread and must only queue.
#pragma once

#include <functional>

#include "platform/Screen.h"
#include "platform/Types.h"

namespace plat::detail {

constexpr WPARAM kMkLButton = 0x0001;

// The mouse message of an event: the second press of a double click arrives as the
// double-click message, as on the target for windows that take double clicks.
UINT PointerMessage(PointerAction action, int clicks);
// The key state of that message: the left button is held except on the release.
WPARAM PointerKeys(PointerAction action);

using ScreenPointerSink = std::function<bool(PointerAction action, int x, int y, int clicks)>;
// The screen's window takes its events through `sink`; an empty sink ends that.
void SetScreenPointerSink(Hwnd screenWindow, ScreenPointerSink sink);

// An event at screen (x, y) for `target`, a window of this process. False when it is none,
// or is the screen's window without a sink.
bool DeliverPointer(Hwnd target, PointerAction action, int x, int y, int clicks);

}  // namespace plat::detail
