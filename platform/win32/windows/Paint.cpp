// Painting on real Win32 windows: a window's 32-bit backing store, sized to its client area, is
// blitted into the paint DC with SetDIBitsToDevice when the paint ends.
#include "win32/Dib.h"
#include "win32/windows/WindowRecords.h"

namespace plat {

using win32::FromRECT;
using win32::SurfaceOf;
using win32::ToHwnd;
using win32::ToRECT;
using win32::WindowRec;
using win32::WithRec;

bool InvalidateRect(Hwnd hwnd, const Rect* rect, bool erase) {
    const RECT r = rect ? ToRECT(*rect) : RECT{};
    return ::InvalidateRect(ToHwnd(hwnd), rect ? &r : nullptr, erase) != 0;
}

bool ValidateRect(Hwnd hwnd, const Rect* rect) {
    const RECT r = rect ? ToRECT(*rect) : RECT{};
    return ::ValidateRect(ToHwnd(hwnd), rect ? &r : nullptr) != 0;
}

bool UpdateWindow(Hwnd hwnd) {
    return ::UpdateWindow(ToHwnd(hwnd)) != 0;
}

Rect GetUpdateRect(Hwnd hwnd) {
    RECT r{};
    return ::GetUpdateRect(ToHwnd(hwnd), &r, FALSE) ? FromRECT(r) : Rect{};
}

Surface* BeginPaint(Hwnd hwnd, PaintStruct& ps) {
    const HWND h = ToHwnd(hwnd);
    PAINTSTRUCT paint{};
    HDC dc = ::BeginPaint(h, &paint);
    ps.rcPaint = FromRECT(paint.rcPaint);
    ps.fErase = paint.fErase != 0;
    WithRec(h, [&](WindowRec& r) {
        r.paintDc = dc;
        r.paint = paint;
        return r.painted = true;
    });
    return SurfaceOf(h);
}

void EndPaint(Hwnd hwnd, const PaintStruct&) {
    const HWND h = ToHwnd(hwnd);
    HDC dc = nullptr;
    PAINTSTRUCT paint{};
    const Surface* surface = WithRec(h, [&](WindowRec& r) -> const Surface* {
        dc = r.paintDc;
        paint = r.paint;
        r.paintDc = nullptr;
        return &r.surface;
    });
    if (!dc) return;
    if (surface && surface->Width() > 0 && surface->Height() > 0) {
        const BITMAPINFO bmi = win32::TopDown32(surface->Width(), surface->Height());
        ::SetDIBitsToDevice(dc, 0, 0, ::DWORD(surface->Width()), ::DWORD(surface->Height()), 0, 0,
                            0, UINT(surface->Height()), surface->Pixels(), &bmi, DIB_RGB_COLORS);
    }
    ::EndPaint(h, &paint);
}

Surface* GetWindowSurface(Hwnd hwnd) {
    return SurfaceOf(ToHwnd(hwnd));
}

}  // namespace plat
