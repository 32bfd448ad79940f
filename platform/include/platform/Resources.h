// Program resources by type and id (the application icon, and whatever else a program carries),
// and the icons of a window, as the target's resource lookup, LoadIcon and WM_SETICON give them.
//
// A program registers its resources once at start-up, before its windows exist (on the host
// the build compiles them into the program; the target's linker does the same from the
// resource script). Icons are decoded on first use and live until the process ends.
//
// Threads: any; one lock guards the table. Nothing blocks beyond decoding a picture.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Types.h"

namespace plat {

// The bytes stay owned by the caller and must live for the whole run.
void RegisterResource(WStringView type, int id, std::string_view bytes);
// The bytes of a resource, or an empty view when there is none. What was not registered is
// looked for among the resources linked into the program (the Windows build's resource section).
std::string_view FindResource(WStringView type, int id);

struct Icon {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, row by row
};
using HICON = const Icon*;

// The icon resource `id` (type "ICON", a picture), or null when there is none or it cannot be
// decoded. The same id gives the same handle.
HICON LoadIcon(int id);

// The window's big (title, task switcher) or small icon; the previous one is returned.
HICON SetWindowIcon(Hwnd hwnd, bool big, HICON icon);
HICON GetWindowIcon(Hwnd hwnd, bool big);

}  // namespace plat
