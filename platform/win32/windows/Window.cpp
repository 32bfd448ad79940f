// The window system on real Win32 windows: every Window is an HWND of class "TripWindow", the
// message loop is the thread's own (Messages.cpp), timers are the system's, and painting blits
// the window's 32-bit backing store into the paint DC (Paint.cpp).
//
// A handle is the HWND's value, so handles of other processes need no transport: FindWindowW
// finds them by title and PostMessageW / SendMessageW reach them directly.
#include <algorithm>

#include "core/Recorders.h"
#include "host/ScreenCompose.h"
#include "win32/Wide.h"
#include "win32/windows/WindowRecords.h"

namespace plat {

using win32::CreateChildren;
using win32::FromHwnd;
using win32::FromRECT;
using win32::IsOwnThread;
using win32::kFacePeriodMs;
using win32::kFaceTimer;
using win32::kWindowClass;
using win32::RegisterWindowClass;
using win32::RepaintFace;
using win32::TheWindows;
using win32::ToHwnd;
using win32::WindowRec;
using win32::WithRec;

namespace {

// The placement constants keep the target's values; HWND_TOPMOST and HWND_NOTOPMOST are -1
// and -2 there, which the 64-bit handle holds as its two largest values.
HWND InsertAfter(Hwnd h) {
    if (h == kHwndTopMost) return HWND_TOPMOST;
    if (h == kHwndNoTopMost) return HWND_NOTOPMOST;
    return ToHwnd(h);
}

// Forgets the object's record and detaches it from its handle, then destroys the handle (on
// its own thread only, as the system allows).
void Forget(HWND h) {
    ::SetWindowLongPtrW(h, GWLP_USERDATA, 0);
    HFONT font = nullptr;
    {
        auto& w = TheWindows();
        std::lock_guard lock(w.mutex);
        if (auto it = w.recs.find(h); it != w.recs.end()) font = it->second.font;
        w.recs.erase(h);
    }
    if (IsOwnThread(h)) ::DestroyWindow(h);  // its child controls go with it
    if (font) ::DeleteObject(font);
}

}  // namespace

Window::Window() = default;

Window::~Window() {
    if (m_hWnd) Forget(ToHwnd(m_hWnd));
}

bool Window::Create(const CreateParams& params) {
    if (m_hWnd || !RegisterWindowClass()) return false;
    // A dialog's face is painted around its child controls.
    const bool dialog = dynamic_cast<Dialog*>(this) != nullptr;
    const DWORD style = WS_POPUP | WS_CLIPSIBLINGS | (dialog ? WS_CLIPCHILDREN : 0) |
                        (params.visible ? WS_VISIBLE : 0);
    const DWORD exStyle = params.topMost ? WS_EX_TOPMOST : 0;
    const std::wstring title = win32::Wide(params.title);
    // Messages of the creation itself go to the system: the object does not know its handle
    // yet. Its WM_CREATE follows once it does.
    HWND h = ::CreateWindowExW(exStyle, kWindowClass, title.c_str(), style, params.rect.left,
                               params.rect.top, params.rect.Width(), params.rect.Height(),
                               ToHwnd(params.owner), nullptr, ::GetModuleHandleW(nullptr), this);
    if (!h) {
        TraceF("window creation failed (%lu)", static_cast<unsigned long>(::GetLastError()));
        return false;
    }
    {
        auto& w = TheWindows();
        std::lock_guard lock(w.mutex);
        WindowRec& r = w.recs[h];
        r.obj = this;
        r.thread = ::GetCurrentThreadId();
    }
    m_hWnd = FromHwnd(h);
    WithRec(h, [](WindowRec& r) { return r.created = true; });
    if (auto* d = dynamic_cast<Dialog*>(this)) {
        CreateChildren(h, *d);
        ::SetTimer(h, kFaceTimer, kFacePeriodMs, RepaintFace);
    }
    WindowProc(WM_CREATE, 0, 0);
    return true;
}

void Window::Destroy() {
    if (!m_hWnd) return;
    const HWND h = ToHwnd(m_hWnd);
    WindowProc(WM_DESTROY, 0, 0);
    Forget(h);
    m_hWnd = Hwnd{};
}

LRESULT Window::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(message, wParam, lParam);
}

LRESULT Window::DefWindowProc(UINT message, WPARAM, LPARAM) {
    if (message == WM_PAINT) {
        // A dialog that leaves painting to the framework shows its face and controls.
        PaintStruct ps;
        Surface* surface = BeginPaint(m_hWnd, ps);
        auto* dialog = dynamic_cast<Dialog*>(this);
        if (surface && dialog && detail::ShowsControls(*dialog))
            detail::DrawDialogFace(*surface, surface->Bounds(), *dialog);
        EndPaint(m_hWnd, ps);
    }
    return 0;
}

UINT RegisterWindowMessage(WStringView name) {
    if (name.empty()) return 0;
    return ::RegisterWindowMessageW(win32::Wide(name).c_str());
}

Hwnd FindWindow(WStringView title) {
    return FromHwnd(::FindWindowW(nullptr, win32::Wide(title).c_str()));
}

bool IsWindow(Hwnd hwnd) {
    return hwnd && ::IsWindow(ToHwnd(hwnd));
}

bool SetWindowText(Hwnd hwnd, WStringView title) {
    return ::SetWindowTextW(ToHwnd(hwnd), win32::Wide(title).c_str()) != 0;
}

WString GetWindowText(Hwnd hwnd) {
    const HWND h = ToHwnd(hwnd);
    const int length = ::GetWindowTextLengthW(h);
    if (length <= 0) return {};
    std::wstring text(size_t(length) + 1, L'\0');
    const int got = ::GetWindowTextW(h, text.data(), length + 1);
    text.resize(size_t(std::clamp(got, 0, length)));
    return win32::FromWide(text);
}

bool ShowWindow(Hwnd hwnd, int command) {
    return ::ShowWindow(ToHwnd(hwnd), command) != 0;
}

bool SetWindowPos(Hwnd hwnd, Hwnd insertAfter, int x, int y, int cx, int cy, UINT flags) {
    return ::SetWindowPos(ToHwnd(hwnd), InsertAfter(insertAfter), x, y, cx, cy, flags) != 0;
}

bool MoveWindow(Hwnd hwnd, int x, int y, int cx, int cy, bool repaint) {
    return ::MoveWindow(ToHwnd(hwnd), x, y, cx, cy, repaint) != 0;
}

bool IsWindowVisible(Hwnd hwnd) {
    return ::IsWindowVisible(ToHwnd(hwnd)) != 0;
}

bool IsTopMost(Hwnd hwnd) {
    return (::GetWindowLongW(ToHwnd(hwnd), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

Rect GetWindowRect(Hwnd hwnd) {
    RECT r{};
    return ::GetWindowRect(ToHwnd(hwnd), &r) ? FromRECT(r) : Rect{};
}

Rect GetClientRect(Hwnd hwnd) {
    RECT r{};
    return ::GetClientRect(ToHwnd(hwnd), &r) ? FromRECT(r) : Rect{};
}

bool SetForegroundWindow(Hwnd hwnd) {
    return ::SetForegroundWindow(ToHwnd(hwnd)) != 0;
}

Hwnd GetForegroundWindow() {
    return FromHwnd(::GetForegroundWindow());
}

namespace {
// The system calls it with its own calling convention.
BOOL CALLBACK CollectOwnVisible(HWND h, LPARAM param) {
    ::DWORD pid = 0;
    ::GetWindowThreadProcessId(h, &pid);
    wchar_t name[32];
    if (pid == ::GetCurrentProcessId() && ::IsWindowVisible(h) && ::GetClassNameW(h, name, 32) &&
        std::wstring_view(name) == kWindowClass)
        reinterpret_cast<std::vector<Hwnd>*>(param)->push_back(FromHwnd(h));
    return TRUE;
}
}  // namespace

std::vector<Hwnd> GetZOrder() {
    std::vector<Hwnd> topDown;
    ::EnumWindows(CollectOwnVisible, reinterpret_cast<LPARAM>(&topDown));
    return {topDown.rbegin(), topDown.rend()};
}

void KeybdEvent(BYTE vk, BYTE scan, DWORD flags) {
    detail::RecordKey(vk, scan, flags);
    // Desktop-wide, to whichever window is in the foreground.
    ::keybd_event(vk, scan, flags, 0);
}

int MessageBox(Hwnd owner, WStringView text, WStringView caption, UINT type) {
    if (!detail::RecordMessageBox(owner, text, caption)) return IDOK;
    const int answer =
        ::MessageBoxW(ToHwnd(owner), win32::Wide(text).c_str(), win32::Wide(caption).c_str(), type);
    return answer == IDCANCEL ? IDCANCEL : IDOK;
}

void ClearMessageBoxes() {
    detail::ForgetMessageBoxes();
}

}  // namespace plat
