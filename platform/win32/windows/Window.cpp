// The window system on real Win32 windows: every Window is an HWND of class "TripWindow", the
// message loop is the thread's own (GetMessageW / DispatchMessageW), timers are the system's,
// posted and sent messages go to the handle itself, in this process or another, and painting
// blits the window's 32-bit backing store into the paint DC with SetDIBitsToDevice.
//
// A handle is the HWND's value, so handles of other processes need no transport: FindWindowW
// finds them by title and PostMessageW / SendMessageW reach them directly.
//
// Only the messages the platform API defines reach the window's WindowProc; the rest (non-
// client area, activation, text, placement) get the system's default handling, so the
// system's windows see the same messages on both backends.
#include <algorithm>
#include <map>
#include <mutex>

#include "core/Recorders.h"
#include "host/ScreenCompose.h"
#include "win32/Dib.h"
#include "win32/Wide.h"

// Kept after windows.h:
// clang-format off
// clang-format on
#include <commctrl.h>

namespace plat {

namespace {

constexpr wchar_t kWindowClass[] = L"TripWindow";
// A dialog's controls change without telling the window (their state is the dialog's own), so
// a dialog brings its child controls up to date and repaints its face a few times a second,
// on a timer its WindowProc never sees.
constexpr uintptr_t kFaceTimer = 0x7FFACE;
constexpr UINT kFacePeriodMs = 200;

void SyncChildrenOf(HWND h);

void CALLBACK RepaintFace(HWND h, UINT, UINT_PTR, ::DWORD) {
    SyncChildrenOf(h);
    ::InvalidateRect(h, nullptr, FALSE);
}

struct ChildControl;

struct TimerRec {
    uint32_t period = 0;
    uint32_t due = 0;
};

// What the system's window does not keep for us: the object, the owning thread, the backing
// store and the open paint.
struct WindowRec {
    Window* obj = nullptr;
    ::DWORD thread = 0;
    bool created = false;  // WM_CREATE was handled: the object knows its handle
    Surface surface;
    HDC paintDc = nullptr;
    PAINTSTRUCT paint{};
    bool painted = false;  // the current WM_PAINT called BeginPaint
    std::map<uintptr_t, TimerRec> timers;
    std::vector<struct ChildControl> children;  // a dialog's controls as child windows
    HFONT font = nullptr;                       // the dialog template's font, for them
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

struct Windows {
    std::mutex mutex;
    std::map<HWND, WindowRec> recs;
};

Windows& TheWindows() {
    static Windows w;
    return w;
}

HWND ToHwnd(Hwnd h) {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(h.value));
}

Hwnd FromHwnd(HWND h) {
    return Hwnd{uint64_t(reinterpret_cast<uintptr_t>(h))};
}

// The placement constants keep the target's values; HWND_TOPMOST and HWND_NOTOPMOST are -1
// and -2 there, which the 64-bit handle holds as its two largest values.
HWND InsertAfter(Hwnd h) {
    if (h == kHwndTopMost) return HWND_TOPMOST;
    if (h == kHwndNoTopMost) return HWND_NOTOPMOST;
    return ToHwnd(h);
}

RECT ToRECT(const Rect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

Rect FromRECT(const RECT& r) {
    return {int(r.left), int(r.top), int(r.right), int(r.bottom)};
}

bool IsOwnThread(HWND h) {
    ::DWORD pid = 0;
    const ::DWORD thread = ::GetWindowThreadProcessId(h, &pid);
    return thread != 0 && pid == ::GetCurrentProcessId() && thread == ::GetCurrentThreadId();
}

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
Surface* SurfaceOf(HWND h) {
    RECT client{};
    if (!::GetClientRect(h, &client)) return nullptr;
    const int width = int(client.right), height = int(client.bottom);
    if (width <= 0 || height <= 0) return nullptr;
    return WithRec(h, [&](WindowRec& r) -> Surface* {
        if (r.surface.Width() != width || r.surface.Height() != height)
            r.surface.Create(width, height);
        return &r.surface;
    });
}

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

const wchar_t* ControlClass(ControlKind kind) {
    switch (kind) {
        case ControlKind::Button:
            return L"BUTTON";
        case ControlKind::ListBox:
            return L"LISTBOX";
        case ControlKind::Progress:
            return PROGRESS_CLASSW;
        case ControlKind::Static:
        default:
            return L"STATIC";
    }
}

DWORD ControlStyle(ControlKind kind) {
    switch (kind) {
        case ControlKind::Button:
            return BS_PUSHBUTTON;
        case ControlKind::ListBox:
            return WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT;
        case ControlKind::Progress:
            return WS_BORDER;
        case ControlKind::Static:
        default:
            return SS_LEFT;
    }
}

// Brings each child window to its control's state: visibility, text, list items, progress.
void SyncChildren(std::vector<ChildControl>& children) {
    for (ChildControl& c : children) {
        const Control& control = *c.control;
        if (control.Text() != c.text) {
            c.text = control.Text();
            ::SetWindowTextW(c.hwnd, win32::Wide(c.text).c_str());
        }
        if (control.Kind() == ControlKind::ListBox && control.Items() != c.items) {
            c.items = control.Items();
            ::SendMessageW(c.hwnd, LB_RESETCONTENT, 0, 0);
            for (const WString& item : c.items)
                ::SendMessageW(c.hwnd, LB_ADDSTRING, 0,
                               reinterpret_cast<LPARAM>(win32::Wide(item).c_str()));
            ::SendMessageW(c.hwnd, LB_SETTOPINDEX, WPARAM(c.items.empty() ? 0 : c.items.size() - 1),
                           0);
        }
        if (control.Kind() == ControlKind::Progress) {
            if (control.RangeLow() != c.low || control.RangeHigh() != c.high) {
                c.low = control.RangeLow(), c.high = control.RangeHigh();
                ::SendMessageW(c.hwnd, PBM_SETRANGE32, WPARAM(c.low), LPARAM(c.high));
            }
            if (control.Pos() != c.pos) {
                c.pos = control.Pos();
                ::SendMessageW(c.hwnd, PBM_SETPOS, WPARAM(c.pos), 0);
            }
        }
        if (control.IsVisible() != c.visible) {
            c.visible = control.IsVisible();
            ::ShowWindow(c.hwnd, c.visible ? SW_SHOWNA : SW_HIDE);
        }
    }
}

// A dialog's controls become child windows with the template's font; their state follows
// the dialog's on the face timer.
void CreateChildren(HWND h, Dialog& dialog) {
    static const bool commonControls = [] {
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_PROGRESS_CLASS};
        return ::InitCommonControlsEx(&icc) != 0;
    }();
    (void)commonControls;
    const DialogTemplate& t = dialog.Template();
    const int points = t.fontPoints > 0 ? std::min(t.fontPoints, 200) : 8;
    const std::wstring face = t.fontPoints > 0 ? win32::Wide(t.fontFace) : L"MS Sans Serif";
    HFONT font = ::CreateFontW(-((points * 96 + 36) / 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                               DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                               DEFAULT_QUALITY, DEFAULT_PITCH, face.c_str());
    std::vector<ChildControl> children;
    for (const ControlTemplate& ct : t.controls) {
        Control* control = dialog.GetDlgItem(ct.id);
        if (!control) continue;
        const Rect r = dialog.DluToPixels(control->GetRect());
        HWND child = ::CreateWindowExW(
            0, ControlClass(ct.kind), L"", WS_CHILD | ControlStyle(ct.kind), r.left, r.top,
            r.Width(), r.Height(), h, reinterpret_cast<HMENU>(static_cast<intptr_t>(ct.id)),
            ::GetModuleHandleW(nullptr), nullptr);
        if (!child) continue;
        if (font) ::SendMessageW(child, WM_SETFONT, WPARAM(font), FALSE);
        ChildControl c;
        c.hwnd = child;
        c.control = control;
        c.text = u"\uFFFF";  // differs from every text: the first sync sets it
        c.pos = -1;
        c.low = c.high = -1;
        children.push_back(std::move(c));
    }
    SyncChildren(children);
    WithRec(h, [&](WindowRec& rec) {
        rec.children = std::move(children);
        rec.font = font;
        return true;
    });
}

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

void SyncChildrenOf(HWND h) {
    // The controls are only changed on the dialog's own thread, the one running this.
    std::vector<ChildControl> children;
    WithRec(h, [&](WindowRec& r) { return children.swap(r.children), true; });
    SyncChildren(children);
    WithRec(h, [&](WindowRec& r) { return r.children.swap(children), true; });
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

bool PostMessage(Hwnd hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The system refuses to post copy-data; said here too, so that no Windows version or
    // emulation of it can hand a posted parameter to the handler as a record.
    if (message == WM_COPYDATA) {
        ::SetLastError(ERROR_MESSAGE_SYNC_ONLY);
        return false;
    }
    return ::PostMessageW(ToHwnd(hwnd), message, wParam, lParam) != 0;
}

namespace {
// A window of another process that stops answering must not hang the sender: after this long
// the send gives up and returns 0, as the portable window system's sends between processes do.
constexpr UINT kOtherProcessSendMs = 5000;

LRESULT Send(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    ::DWORD pid = 0;
    ::GetWindowThreadProcessId(h, &pid);
    if (pid == ::GetCurrentProcessId()) return ::SendMessageW(h, message, wParam, lParam);
    DWORD_PTR result = 0;
    if (!::SendMessageTimeoutW(h, message, wParam, lParam, SMTO_NORMAL, kOtherProcessSendMs,
                               &result))
        return 0;
    return LRESULT(result);
}
}  // namespace

LRESULT SendMessage(Hwnd hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A copy-data record is the platform's to make: this form carries an empty one, as the
    // portable window system's does, never the caller's number as a pointer.
    if (message == WM_COPYDATA) {
        COPYDATASTRUCT empty{0, 0, nullptr};
        return Send(ToHwnd(hwnd), WM_COPYDATA, wParam, reinterpret_cast<LPARAM>(&empty));
    }
    return Send(ToHwnd(hwnd), message, wParam, lParam);
}

LRESULT SendCopyData(Hwnd to, Hwnd from, uintptr_t dwData, const void* data, uint32_t size) {
    COPYDATASTRUCT cds{ULONG_PTR(dwData), data ? ::DWORD(size) : 0, const_cast<void*>(data)};
    return Send(ToHwnd(to), WM_COPYDATA, WPARAM(ToHwnd(from)), reinterpret_cast<LPARAM>(&cds));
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

bool SetTimer(Hwnd hwnd, uintptr_t id, UINT periodMs) {
    const HWND h = ToHwnd(hwnd);
    if (!hwnd || !::IsWindow(h)) return false;
    if (!IsOwnThread(h)) {
        TraceF("SetTimer %lu refused: not on the window's thread", static_cast<unsigned long>(id));
        return false;
    }
    const uint32_t period = std::max<uint32_t>(periodMs, 1);
    if (!::SetTimer(h, id, period, nullptr)) return false;
    WithRec(h, [&](WindowRec& r) {
        r.timers[id] = {period, ::GetTickCount() + period};
        return true;
    });
    return true;
}

bool KillTimer(Hwnd hwnd, uintptr_t id) {
    const HWND h = ToHwnd(hwnd);
    if (!hwnd || !::IsWindow(h)) return false;
    if (!IsOwnThread(h)) {
        TraceF("KillTimer %lu refused: not on the window's thread", static_cast<unsigned long>(id));
        return false;
    }
    const bool known = WithRec(h, [&](WindowRec& r) { return r.timers.erase(id) > 0; });
    return ::KillTimer(h, id) != 0 && known;
}

bool IsTimerRunning(Hwnd hwnd, uintptr_t id) {
    return WithRec(ToHwnd(hwnd), [&](WindowRec& r) { return r.timers.count(id) > 0; });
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

std::vector<Hwnd> GetZOrder() {
    std::vector<Hwnd> topDown;
    ::EnumWindows(
        [](HWND h, LPARAM param) -> BOOL {
            ::DWORD pid = 0;
            ::GetWindowThreadProcessId(h, &pid);
            wchar_t name[32];
            if (pid == ::GetCurrentProcessId() && ::IsWindowVisible(h) &&
                ::GetClassNameW(h, name, 32) && std::wstring_view(name) == kWindowClass)
                reinterpret_cast<std::vector<Hwnd>*>(param)->push_back(FromHwnd(h));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&topDown));
    return {topDown.rbegin(), topDown.rend()};
}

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

namespace {
Msg FromMSG(const MSG& m) {
    return {FromHwnd(m.hwnd), m.message, m.wParam, m.lParam};
}
}  // namespace

bool GetMessage(Msg& msg) {
    MSG m{};
    const BOOL got = ::GetMessageW(&m, nullptr, 0, 0);
    msg = FromMSG(m);
    if (got == -1) msg = {Hwnd{}, WM_QUIT, 0, 0};
    return got > 0;
}

bool PeekMessage(Msg& msg, bool remove) {
    MSG m{};
    if (!::PeekMessageW(&m, nullptr, 0, 0, remove ? PM_REMOVE : PM_NOREMOVE)) return false;
    msg = FromMSG(m);
    return true;
}

LRESULT DispatchMessage(const Msg& msg) {
    MSG m{};
    m.hwnd = ToHwnd(msg.hwnd);
    m.message = msg.message;
    m.wParam = msg.wParam;
    // A timer message with an lParam is a call into that address: only our own is kept.
    const bool ownTimerProc =
        msg.message == WM_TIMER && msg.lParam == reinterpret_cast<LPARAM>(&RepaintFace);
    m.lParam = msg.message == WM_TIMER && !ownTimerProc ? 0 : msg.lParam;
    m.time = ::GetTickCount();
    return ::DispatchMessageW(&m);
}

void PostQuitMessage(int exitCode) {
    ::PostQuitMessage(exitCode);
}

int PumpMessages() {
    int count = 0;
    MSG m{};
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            ::PostQuitMessage(int(m.wParam));  // leave it for the loop that owns the thread
            break;
        }
        ::DispatchMessageW(&m);
        ++count;
    }
    return count;
}

bool NextTimerDue(uint32_t& due) {
    auto& w = TheWindows();
    std::lock_guard lock(w.mutex);
    const ::DWORD self = ::GetCurrentThreadId();
    bool any = false;
    for (const auto& [h, rec] : w.recs) {
        if (rec.thread != self) continue;
        for (const auto& [id, t] : rec.timers) {
            if (!any || int32_t(t.due - due) < 0) due = t.due;
            any = true;
        }
    }
    return any;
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
