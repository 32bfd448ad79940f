// Internal to the Win32 backend: the one DIB layout it uses, 32-bit words 0x00RRGGBB with the
// rows top-down, which is how a plat::Surface keeps its pixels, so neither side converts.
#pragma once

#include "win32/Win32.h"

namespace plat::win32 {

inline BITMAPINFO TopDown32(int width, int height) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = -height;  // a negative height is top-down
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    return bmi;
}

}  // namespace plat::win32
