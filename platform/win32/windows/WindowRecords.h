// Internal to the Win32 window system: what the system's window does not keep for us (the
// object, the owning thread, the backing store, the open paint, the timers and a dialog's
// controls as child windows), under one lock, and the conversions between the platform's
// handles and rectangles and the system's.
#pragma once

#include <map>
#include <mutex>
#include <vector>

#include "win32/Win32.h"

namespace plat::win32 {

constexpr wchar_t kWindowClass[] = L"TripWindow";
// A dialog's controls change without telling the window (their state is the dialog's own), so
// a dialog brings its child controls up to date and repaints its face a few times a second,
// on a timer its WindowProc never sees.
constexpr uintptr_t kFaceTimer = 0x7FFACE;
constexpr UINT kFacePeriodMs = 200;

struct TimerRec {
    uint32_t period = 0;
    uint32_t due = 0;
};

// A dialog control as a real child window, and the state it last showed. The state itself is
// the dialog's (its Control objects change without telling anyone), so the window follows it.
struct ChildControl {
    HWND hwnd = nullptr;
    Control* control = nullptr;
    WString text;
    bool visible = false;
    std::vector<WString> items;
    int low = 0, high = 100, pos = 0;
};

struct WindowRec {
    Window* obj = nullptr;
    ::DWORD thread = 0;
    bool created = false;  // WM_CREATE was handled: the object knows its handle
    Surface surface;
    HDC paintDc = nullptr;
    PAINTSTRUCT paint{};
    bool painted = false;  // the current WM_PAINT called BeginPaint
    std::map<uintptr_t, TimerRec> timers;
    std::vector<ChildControl> children;  // a dialog's controls as child windows
    HFONT font = nullptr;                // the dialog template's font, for them
};

struct Windows {
    std::mutex mutex;
    std::map<HWND, WindowRec> recs;
};

Windows& TheWindows();

inline HWND ToHwnd(Hwnd h) {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(h.value));
}

inline Hwnd FromHwnd(HWND h) {
    return Hwnd{uint64_t(reinterpret_cast<uintptr_t>(h))};
}

inline RECT ToRECT(const Rect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

inline Rect FromRECT(const RECT& r) {
    return {int(r.left), int(r.top), int(r.right), int(r.bottom)};
}

bool IsOwnThread(HWND h);

// Runs f on the window's record under the lock; a window without one gives R{}.
template <typename F>
auto WithRec(HWND h, F&& f) -> decltype(f(std::declval<WindowRec&>())) {
    auto& w = TheWindows();
    std::lock_guard lock(w.mutex);
    auto it = w.recs.find(h);
    using R = decltype(f(std::declval<WindowRec&>()));
    if (it == w.recs.end()) return R{};
    return f(it->second);
}

// The backing store sized to the client area (on the window's thread).
Surface* SurfaceOf(HWND h);

// The class every Window is made of, registered once.
bool RegisterWindowClass();

// A dialog's controls as child windows with the template's font, and their state brought up to
// date on the face timer, whose procedure this is.
void CreateChildren(HWND h, Dialog& dialog);
void CALLBACK RepaintFace(HWND h, UINT, UINT_PTR, ::DWORD);

}  // namespace plat::win32
