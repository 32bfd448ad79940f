// Internal to the host backend: the visible top-level windows of the other processes of the
// desktop, as the host screen draws them. Each process writes the list of its visible windows
// (screen rectangle, handle and title, bottom to top) to "windows/<pid>" in the runtime folder
// whenever a window is placed, shown, hidden or removed; the screen reads the others' lists and
// draws each window as a panel with its title under its own windows, the way a media player of the
// head unit lies under the trip window on the car.
//
// Threads: any; files are replaced by rename, so a reader sees a whole list.
#pragma once

#include <string>
#include <vector>

#include "platform/Surface.h"
#include "platform/Types.h"

namespace plat::detail {

struct DesktopWindow {
    Rect rect;
    WString title;
    Hwnd hwnd;  // where a touch of it goes
};

// The other processes' visible windows, bottom to top (process by process). Read again at
// most every `refreshMs`.
std::vector<DesktopWindow> OtherProcessesWindows(const std::string& runtimeDir,
                                                 uint32_t refreshMs = 200);
// Draws them into `out` (clipped).
void DrawDesktopWindows(Surface& out, const std::vector<DesktopWindow>& windows);

}  // namespace plat::detail
