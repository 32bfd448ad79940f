// The live screen on Win32: a window of the screen size, on a thread of its own, that shows
// the composed picture with SetDIBitsToDevice and hands the left button back as pointer
// events. Under Wine it is an X11 window on the display; read back with BitBlt from the
// window's device context, so a test sees what the display shows.
#include "host/ScreenLive.h"

#include <algorithm>

#include "platform/Host.h"
#include "platform/Text.h"
#include "platform/Trace.h"
#include "win32/Dib.h"
#include "win32/Wide.h"

namespace plat::detail {

namespace {

constexpr wchar_t kLiveClass[] = L"TripLiveScreen";
// Posted by Wake: a picture or a read-back may be waiting, or the thread is to stop.
constexpr UINT kWakeMessage = WM_APP + 1;

LiveWindow* Owner(HWND hwnd) {
    return reinterpret_cast<LiveWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

}  // namespace

// The window procedure reaches the window's private parts through these.
struct LiveWindowAccess {
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};

bool LiveWindow::Inject(PointerAction action, int x, int y, int clicks) {
    HWND hwnd = static_cast<HWND>(m_pWindow.load());
    if (!m_bOpen || !hwnd) return false;
    UINT message = WM_MOUSEMOVE;
    WPARAM keys = MK_LBUTTON;
    if (action == PointerAction::Down) message = clicks >= 2 ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
    if (action == PointerAction::Up) message = WM_LBUTTONUP, keys = 0;
    return ::PostMessageW(hwnd, message, keys, MAKELPARAM(x, y)) != 0;
}

bool LiveWindow::InjectClose() {
    HWND hwnd = static_cast<HWND>(m_pWindow.load());
    return m_bOpen && hwnd && ::PostMessageW(hwnd, WM_CLOSE, 0, 0) != 0;
}

void LiveWindow::Loop() {
    MSG msg;
    while (!m_bStop && ::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

bool LiveWindow::Open() {
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = LiveWindowAccess::Proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kLiveClass;
    ::RegisterClassW(&wc);
    RECT frame{0, 0, m_nWidth, m_nHeight};
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    ::AdjustWindowRectEx(&frame, style, FALSE, 0);
    const std::wstring title =
        win32::WideFromUtf8(Format("TRIP head unit %dx%d", m_nWidth, m_nHeight));
    HWND hwnd = ::CreateWindowExW(0, kLiveClass, title.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                                  frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                  nullptr, wc.hInstance, nullptr);
    if (!hwnd) {
        TraceF("no live screen: window creation failed (%lu)", ::GetLastError());
        return false;
    }
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, LONG_PTR(this));
    m_pWindow = hwnd;
    m_bOpen = true;
    ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    ::UpdateWindow(hwnd);
    return true;
}

void LiveWindow::Close() {
    m_bOpen = false;
    if (HWND hwnd = static_cast<HWND>(m_pWindow.load())) ::DestroyWindow(hwnd);
    m_pWindow = nullptr;
}

void LiveWindow::Wake() {
    if (HWND hwnd = static_cast<HWND>(m_pWindow.load())) ::PostMessageW(hwnd, kWakeMessage, 0, 0);
}

bool LiveWindow::DrawFrame() {
    HWND hwnd = static_cast<HWND>(m_pWindow.load());
    HDC dc = ::GetDC(hwnd);
    {
        std::lock_guard lock(m_mutex);
        const BITMAPINFO bmi = win32::TopDown32(m_nWidth, m_nHeight);
        ::SetDIBitsToDevice(dc, 0, 0, DWORD(m_nWidth), DWORD(m_nHeight), 0, 0, 0, UINT(m_nHeight),
                            m_frame.data(), &bmi, DIB_RGB_COLORS);
        m_bFrameReady = false;
    }
    ::ReleaseDC(hwnd, dc);
    return true;
}

std::vector<uint32_t> LiveWindow::ReadPixels() {
    HWND hwnd = static_cast<HWND>(m_pWindow.load());
    std::vector<uint32_t> pixels(size_t(m_nWidth) * m_nHeight);
    HDC dc = ::GetDC(hwnd);
    HDC mem = ::CreateCompatibleDC(dc);
    BITMAPINFO bmi = win32::TopDown32(m_nWidth, m_nHeight);
    void* bits = nullptr;
    HBITMAP dib = ::CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dib) {
        HGDIOBJ old = ::SelectObject(mem, dib);
        ::BitBlt(mem, 0, 0, m_nWidth, m_nHeight, dc, 0, 0, SRCCOPY);
        // Deselecting the bitmap also ends any batch of drawing, so its bits are complete.
        ::SelectObject(mem, old);
        std::copy_n(static_cast<const uint32_t*>(bits), pixels.size(), pixels.begin());
        ::DeleteObject(dib);
    }
    ::DeleteDC(mem);
    ::ReleaseDC(hwnd, dc);
    for (uint32_t& p : pixels) p &= 0x00FFFFFFu;
    return pixels;
}

LRESULT CALLBACK LiveWindowAccess::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LiveWindow* w = Owner(hwnd);
    if (!w) return ::DefWindowProcW(hwnd, message, wParam, lParam);
    const int x = short(LOWORD(lParam)), y = short(HIWORD(lParam));
    switch (message) {
        case kWakeMessage:
            w->Serve();
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            ::BeginPaint(hwnd, &ps);
            ::EndPaint(hwnd, &ps);
            w->ShowFrame();
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            ::SetCapture(hwnd);
            if (w->m_sink)
                w->m_sink(PointerAction::Down, x, y, message == WM_LBUTTONDBLCLK ? 2 : 1);
            return 0;
        case WM_MOUSEMOVE:
            if ((wParam & MK_LBUTTON) && w->m_sink) w->m_sink(PointerAction::Move, x, y, 0);
            return 0;
        case WM_LBUTTONUP:
            ::ReleaseCapture();
            if (w->m_sink) w->m_sink(PointerAction::Up, x, y, 1);
            return 0;
        case WM_CLOSE:
            Trace("live screen closed: ending the program");
            RequestQuit();
            return 0;
        default:
            return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace plat::detail
