// Internal to the Win32 backend: a font made the way the target's GDI makes one, from a
// LOGFONTW (CE has CreateFontIndirectW only).
#pragma once

#include <algorithm>
#include <string_view>

#include "win32/Win32.h"

namespace plat::win32 {

// `height` as LOGFONTW's lfHeight: negative for the em height, positive for the cell height.
inline HFONT CreateFontOf(std::wstring_view face, int height, int weight, BYTE quality) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = DEFAULT_PITCH;
    const size_t length = std::min(face.size(), size_t(LF_FACESIZE - 1));
    std::copy_n(face.data(), length, lf.lfFaceName);
    return ::CreateFontIndirectW(&lf);
}

}  // namespace plat::win32
