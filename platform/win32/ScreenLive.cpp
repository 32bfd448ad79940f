// The live screen on Win32: a window of the screen size, on a thread of its own, that shows
// the composed picture with SetDIBitsToDevice and hands the left button back as pointer
// events. Under Wine it is an X11 window on the display; read back with BitBlt from the
// window's device context, so a test sees what the display shows.
#include "host/ScreenLive.h"

#include <algorithm>
#include <chrono>

#include "platform/Host.h"
#include "platform/Text.h"
#include "platform/Trace.h"
#include "win32/Wide.h"

namespace plat::detail {

namespace {

constexpr wchar_t kLiveClass[] = L"TripLiveScreen";
constexpr UINT kFrameMessage = WM_APP + 1;  // a new picture is waiting
constexpr UINT kReadMessage = WM_APP + 2;   // a read-back is wanted

BITMAPINFO TopDown(int w, int h) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    return bmi;
}

LiveWindow* Owner(HWND hwnd) {
    return reinterpret_cast<LiveWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

}  // namespace

// The window procedure reaches the window's private parts through these.
struct LiveWindowAccess {
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};

bool LiveWindow::Start(int width, int height, PointerSink sink) {
    if (IsRunning()) return false;
    m_nWidth = width, m_nHeight = height;
    m_sink = std::move(sink);
    m_bStop = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void LiveWindow::Stop() {
    if (!m_thread.joinable()) return;
    {
        std::lock_guard lock(m_mutex);
        m_bStop = true;
        m_cv.notify_all();
    }
    Wake();
    m_thread.join();
}

void LiveWindow::Present(const Surface& picture) {
    if (picture.Width() != m_nWidth || picture.Height() != m_nHeight) return;
    {
        std::lock_guard lock(m_mutex);
        m_frame.assign(picture.Pixels(), picture.Pixels() + size_t(m_nWidth) * m_nHeight);
        m_bFrameReady = true;
        m_cv.notify_all();
    }
    if (HWND hwnd = static_cast<HWND>(m_pWindow.load()); m_bOpen && hwnd)
        ::PostMessageW(hwnd, kFrameMessage, 0, 0);
}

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

bool LiveWindow::WaitOpen(uint32_t timeoutMs) {
    std::unique_lock lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return m_bShown || m_bFailed;
    }) && m_bShown;
}

bool LiveWindow::ReadBack(Surface& out, uint32_t timeoutMs) {
    std::unique_lock lock(m_mutex);
    if (!m_bShown) return false;
    m_bReadWanted = true;
    m_bReadDone = false;
    lock.unlock();
    if (HWND hwnd = static_cast<HWND>(m_pWindow.load())) ::PostMessageW(hwnd, kReadMessage, 0, 0);
    lock.lock();
    if (!m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_bReadDone; }))
        return false;
    if (!out.Create(m_nWidth, m_nHeight)) return false;
    std::copy(m_readPixels.begin(), m_readPixels.end(), out.Pixels());
    return true;
}

void LiveWindow::Run() {
    {
        std::unique_lock lock(m_mutex);
        m_cv.wait(lock, [&] { return m_bFrameReady || m_bStop; });
        if (m_bStop) return;
    }
    if (!Open()) {
        std::lock_guard lock(m_mutex);
        m_bFailed = true;
        m_cv.notify_all();
        return;
    }
    MSG msg;
    while (!m_bStop && ::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    Close();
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
    ::AdjustWindowRect(&frame, style, FALSE);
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
    if (HWND hwnd = static_cast<HWND>(m_pWindow.load())) ::PostMessageW(hwnd, WM_NULL, 0, 0);
}

void LiveWindow::ShowFrame() {
    HWND hwnd = static_cast<HWND>(m_pWindow.load());
    HDC dc = ::GetDC(hwnd);
    {
        std::lock_guard lock(m_mutex);
        const BITMAPINFO bmi = TopDown(m_nWidth, m_nHeight);
        ::SetDIBitsToDevice(dc, 0, 0, DWORD(m_nWidth), DWORD(m_nHeight), 0, 0, 0, UINT(m_nHeight),
                            m_frame.data(), &bmi, DIB_RGB_COLORS);
        m_bFrameReady = false;
    }
    ::GdiFlush();
    ::ReleaseDC(hwnd, dc);
    std::lock_guard lock(m_mutex);
    if (!m_bShown) {
        m_bShown = true;
        m_cv.notify_all();
    }
}

void LiveWindow::AnswerReadBack() {
    HWND hwnd = static_cast<HWND>(m_pWindow.load());
    std::vector<uint32_t> pixels(size_t(m_nWidth) * m_nHeight);
    HDC dc = ::GetDC(hwnd);
    HDC mem = ::CreateCompatibleDC(dc);
    BITMAPINFO bmi = TopDown(m_nWidth, m_nHeight);
    void* bits = nullptr;
    HBITMAP dib = ::CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dib) {
        HGDIOBJ old = ::SelectObject(mem, dib);
        ::BitBlt(mem, 0, 0, m_nWidth, m_nHeight, dc, 0, 0, SRCCOPY);
        ::GdiFlush();
        std::copy_n(static_cast<const uint32_t*>(bits), pixels.size(), pixels.begin());
        ::SelectObject(mem, old);
        ::DeleteObject(dib);
    }
    ::DeleteDC(mem);
    ::ReleaseDC(hwnd, dc);
    for (uint32_t& p : pixels) p &= 0x00FFFFFFu;
    std::lock_guard lock(m_mutex);
    m_readPixels = std::move(pixels);
    m_bReadWanted = false;
    m_bReadDone = true;
    m_cv.notify_all();
}

void LiveWindow::PumpEvents() {}
void LiveWindow::HandleEvent(const void*) {}

LRESULT CALLBACK LiveWindowAccess::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LiveWindow* w = Owner(hwnd);
    if (!w) return ::DefWindowProcW(hwnd, message, wParam, lParam);
    const int x = short(LOWORD(lParam)), y = short(HIWORD(lParam));
    switch (message) {
        case kFrameMessage:
            w->ShowFrame();
            return 0;
        case kReadMessage:
            w->AnswerReadBack();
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
