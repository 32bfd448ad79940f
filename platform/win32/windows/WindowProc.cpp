// The window procedure of class "TripWindow": only the messages the platform API defines reach
// the window's WindowProc; the rest (non-client area, activation, text, placement) get the
// system's default handling, so the system's windows see the same messages on both backends.
#include "win32/windows/WindowRecords.h"

namespace plat::win32 {

namespace {

// The messages the platform API defines; everything else is the system's.
bool IsPlatformMessage(UINT m) {
    switch (m) {
        case WM_NULL:
        case WM_CLOSE:
        case WM_PAINT:
        case WM_ERASEBKGND:
        case WM_COPYDATA:
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_INITDIALOG:
        case WM_COMMAND:
        case WM_TIMER:
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
            return true;
        default:
            return m >= WM_USER;
    }
}

LRESULT CALLBACK TripWindowProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(l);
        ::SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* obj = reinterpret_cast<Window*>(::GetWindowLongPtrW(h, GWLP_USERDATA));
    if (!obj || !IsPlatformMessage(m) || !WithRec(h, [](WindowRec& r) { return r.created; }))
        return ::DefWindowProcW(h, m, w, l);
    switch (m) {
        case WM_ERASEBKGND:
            // The paint that follows covers the whole update area from the backing store.
            obj->WindowProc(WM_ERASEBKGND, 0, 0);
            return 1;
        case WM_COPYDATA: {
            const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(l);
            if (!cds) return 0;
            CopyDataStruct copy{uintptr_t(cds->dwData), uint32_t(cds->cbData), cds->lpData};
            return obj->WindowProc(WM_COPYDATA, w, reinterpret_cast<LPARAM>(&copy));
        }
        case WM_PAINT: {
            WithRec(h, [](WindowRec& r) { return r.painted = false; });
            const LRESULT result = obj->WindowProc(WM_PAINT, w, l);
            // A handler that did not paint would get WM_PAINT again at once, forever.
            if (!WithRec(h, [](WindowRec& r) { return r.painted; })) ::ValidateRect(h, nullptr);
            return result;
        }
        case WM_TIMER:
            if (w == kFaceTimer) return 0;
            WithRec(h, [&](WindowRec& r) {
                auto t = r.timers.find(uintptr_t(w));
                if (t != r.timers.end()) t->second.due = ::GetTickCount() + t->second.period;
                return true;
            });
            return obj->WindowProc(WM_TIMER, w, 0);
        default:
            return obj->WindowProc(m, w, l);
    }
}

}  // namespace

bool RegisterWindowClass() {
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = TripWindowProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kWindowClass;
        return ::RegisterClassW(&wc) != 0;
    }();
    return registered;
}

}  // namespace plat::win32
