// Basic value types of the platform layer: handles, messages, rectangles and colours,
// shaped after what the target's window system and GDI offer. OS-free; every layer may
// include it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace plat {

using UINT = uint32_t;
using WPARAM = uintptr_t;
// Pointer-sized and signed, and the same type as the target's LONG_PTR: long where long is as
// wide as a pointer (32-bit Windows, where intptr_t is int; 64-bit Linux), else long long.
using LPARAM = std::conditional_t<sizeof(long) == sizeof(void*), long, long long>;
using LRESULT = LPARAM;
using DWORD = uint32_t;
using BYTE = uint8_t;

// Colour 0x00BBGGRR, as the target's GDI stores it.
using COLORREF = uint32_t;
constexpr COLORREF Rgb(uint8_t r, uint8_t g, uint8_t b) {
    return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}
constexpr uint8_t GetR(COLORREF c) {
    return uint8_t(c & 0xFF);
}
constexpr uint8_t GetG(COLORREF c) {
    return uint8_t((c >> 8) & 0xFF);
}
constexpr uint8_t GetB(COLORREF c) {
    return uint8_t((c >> 16) & 0xFF);
}

// Rectangle in window pixels: left and top inside, right and bottom outside.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
    constexpr bool Contains(int x, int y) const {
        return x >= left && x < right && y >= top && y < bottom;
    }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};
Rect Intersect(const Rect& a, const Rect& b);
Rect Union(const Rect& a, const Rect& b);  // an empty side is ignored

struct Point {
    int x = 0, y = 0;
    friend constexpr bool operator==(const Point&, const Point&) = default;
};

// A window handle. The upper 32 bits name the owning process (its pid), the lower 32 bits
// the window inside it, so handles of other processes' windows can be held and used.
struct Hwnd {
    uint64_t value = 0;
    constexpr explicit operator bool() const { return value != 0; }
    friend constexpr bool operator==(const Hwnd&, const Hwnd&) = default;
};
// Every top-level window, in this and in other processes.
constexpr Hwnd kHwndBroadcast{0xFFFF};

// Window messages with the target's numbers.
enum : UINT {
    WM_NULL = 0x0000,
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_MOVE = 0x0003,
    WM_SIZE = 0x0005,
    WM_SETTEXT = 0x000C,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_ERASEBKGND = 0x0014,
    WM_SHOWWINDOW = 0x0018,
    WM_COPYDATA = 0x004A,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_INITDIALOG = 0x0110,
    WM_COMMAND = 0x0111,
    WM_TIMER = 0x0113,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_USER = 0x0400,
    WM_APP = 0x8000,
};
// Registered message numbers lie in this range.
constexpr UINT kRegisteredFirst = 0xC000;
constexpr UINT kRegisteredLast = 0xFFFF;

constexpr int16_t LoWordSigned(LPARAM l) {
    return int16_t(uint16_t(l & 0xFFFF));
}
constexpr int16_t HiWordSigned(LPARAM l) {
    return int16_t(uint16_t((l >> 16) & 0xFFFF));
}
constexpr uint16_t LoWord(uintptr_t v) {
    return uint16_t(v & 0xFFFF);
}
constexpr uint16_t HiWord(uintptr_t v) {
    return uint16_t((v >> 16) & 0xFFFF);
}
constexpr LPARAM MakeLParam(int lo, int hi) {
    return LPARAM(uint32_t(uint16_t(lo)) | (uint32_t(uint16_t(hi)) << 16));
}

struct Msg {
    Hwnd hwnd;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Text is UTF-16 in memory, as on the target.
using WString = std::u16string;
using WStringView = std::u16string_view;

}  // namespace plat
