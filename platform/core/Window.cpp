#include "platform/Window.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

#include "core/HostState.h"
#include "core/Ipc.h"
#include "core/Recorders.h"
#include "core/WindowSystem.h"
#include "platform/Clock.h"
#include "platform/Dialog.h"
#include "platform/Trace.h"

namespace plat {

using detail::WindowRec;
using detail::WindowSystem;

namespace {

WindowSystem& WS() {
    return WindowSystem::Get();
}

bool IsRemote(Hwnd hwnd) {
    return hwnd != kHwndBroadcast && hwnd.value > 0xFFFF && !WindowSystem::IsLocal(hwnd);
}

Rect ClientOf(const WindowRec& rec) {
    return {0, 0, rec.rect.Width(), rec.rect.Height()};
}

// Placements come from stored settings of any value. Edges are kept within a range whose
// sums and differences stay inside 32 bits everywhere a window rectangle is used; a window
// that far out is off every screen anyway.
constexpr int64_t kPlacementLimit = 1 << 28;

int ClipCoordinate(int64_t v) {
    return int(std::clamp<int64_t>(v, -kPlacementLimit, kPlacementLimit));
}

Rect PlacedRect(int64_t x, int64_t y, int64_t cx, int64_t cy) {
    const int left = ClipCoordinate(x), top = ClipCoordinate(y);
    const int width = int(std::clamp<int64_t>(cx, 0, kPlacementLimit));
    const int height = int(std::clamp<int64_t>(cy, 0, kPlacementLimit));
    return {left, top, left + width, top + height};
}

// Registered message names without a desktop to share them with.
struct LocalNames {
    std::mutex mutex;
    std::map<std::u16string, UINT> ids;
};

LocalNames& Names() {
    static LocalNames n;
    return n;
}

WString FoldCase(WStringView s) {
    WString out(s);
    for (auto& c : out)
        if (c < 0x80) c = char16_t(std::toupper(int(c)));
    return out;
}

}  // namespace

Window::Window() = default;

Window::~Window() {
    if (m_hWnd) WS().Remove(m_hWnd);
}

bool Window::Create(const CreateParams& params) {
    if (m_hWnd) return false;
    m_hWnd = WS().Add(this, params);
    SendMessage(m_hWnd, WM_CREATE, 0, 0);
    return true;
}

void Window::Destroy() {
    if (!m_hWnd) return;
    const Hwnd hwnd = m_hWnd;
    WindowProc(WM_DESTROY, 0, 0);
    WS().Remove(hwnd);
    m_hWnd = Hwnd{};
    detail::IpcPublishWindows();
}

LRESULT Window::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(message, wParam, lParam);
}

LRESULT Window::DefWindowProc(UINT message, WPARAM, LPARAM) {
    if (message == WM_PAINT) {
        // Nothing is drawn here, so no backing surface is made for it: a window without one
        // composes black, as a new surface would, and a dialog shows its controls' face.
        PaintStruct ps;
        detail::BeginPaintWithout(m_hWnd, ps);
        EndPaint(m_hWnd, ps);
    }
    return 0;
}

bool PostMessage(Hwnd hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Only a send carries a copy-data record across; posted, its parameter would reach the
    // receiver as a number taken for a pointer. Refused as on the target: nothing is queued,
    // here or in another process.
    if (detail::IsSendOnly(message)) return false;
    if (hwnd == kHwndBroadcast) {
        WS().PostToAllLocal({hwnd, message, wParam, lParam});
        if (detail::IpcRunning()) detail::IpcBroadcast(message, wParam, lParam);
        return true;
    }
    if (IsRemote(hwnd))
        return detail::IpcRunning() && detail::IpcPost(hwnd, message, wParam, lParam);
    return WS().Post(hwnd, {hwnd, message, wParam, lParam});
}

LRESULT SendMessage(Hwnd hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (IsRemote(hwnd)) {
        if (!detail::IpcRunning()) return 0;
        return detail::IpcSend(hwnd, message, wParam, lParam, Hwnd{}, 0, nullptr).value_or(0);
    }
    return WS().Send(hwnd, message, wParam, lParam, nullptr, 0);
}

LRESULT SendCopyData(Hwnd to, Hwnd from, uintptr_t dwData, const void* data, uint32_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::vector<uint8_t> copy(bytes, bytes + (data ? size : 0));
    if (IsRemote(to)) {
        if (!detail::IpcRunning()) return 0;
        return detail::IpcSend(to, WM_COPYDATA, WPARAM(from.value), 0, from, dwData, &copy)
            .value_or(0);
    }
    return WS().Send(to, WM_COPYDATA, WPARAM(from.value), 0, &copy, dwData);
}

UINT RegisterWindowMessage(WStringView name) {
    if (name.empty()) return 0;
    const std::string& dir = detail::RuntimeDir();
    if (!dir.empty()) return detail::IpcRegisterName(dir, name);
    auto& n = Names();
    std::lock_guard lock(n.mutex);
    auto [it, added] = n.ids.try_emplace(FoldCase(name), 0);
    if (added) it->second = UINT(kRegisteredFirst + n.ids.size() - 1);
    return it->second <= kRegisteredLast ? it->second : 0;
}

Hwnd FindWindow(WStringView title) {
    if (Hwnd local = WS().FindLocal(title)) return local;
    return detail::IpcRunning() ? detail::IpcFindWindow(title) : Hwnd{};
}

bool IsWindow(Hwnd hwnd) {
    return WS().WithWindow(hwnd, [](WindowRec&) { return true; });
}

bool SetWindowText(Hwnd hwnd, WStringView title) {
    return WS().WithWindow(hwnd, [&](WindowRec& r) {
        r.title = WString(title);
        return true;
    });
}

WString GetWindowText(Hwnd hwnd) {
    return WS().WithWindow(hwnd, [](WindowRec& r) { return r.title; });
}

bool SetTimer(Hwnd hwnd, uintptr_t id, UINT periodMs) {
    auto& ws = WS();
    std::lock_guard lock(ws.m_mutex);
    auto it = ws.m_windows.find(WindowSystem::LocalId(hwnd));
    if (!WindowSystem::IsLocal(hwnd) || it == ws.m_windows.end()) return false;
    WindowRec& rec = it->second;
    if (rec.thread != CurrentThreadId()) {
        TraceF("SetTimer %lu refused: not on the window's thread", static_cast<unsigned long>(id));
        return false;
    }
    const uint32_t period = std::max<uint32_t>(periodMs, 1);
    const uint32_t due = GetTickCount() + period;
    auto t = std::find_if(rec.timers.begin(), rec.timers.end(),
                          [&](const detail::TimerRec& x) { return x.id == id; });
    if (t == rec.timers.end()) t = rec.timers.insert(rec.timers.end(), detail::TimerRec{id});
    t->period = period;
    t->due = due;
    t->seq = ++ws.m_nTimerSeq;
    return true;
}

bool KillTimer(Hwnd hwnd, uintptr_t id) {
    auto& ws = WS();
    std::lock_guard lock(ws.m_mutex);
    auto it = ws.m_windows.find(WindowSystem::LocalId(hwnd));
    if (!WindowSystem::IsLocal(hwnd) || it == ws.m_windows.end()) return false;
    WindowRec& rec = it->second;
    if (rec.thread != CurrentThreadId()) {
        TraceF("KillTimer %lu refused: not on the window's thread", static_cast<unsigned long>(id));
        return false;
    }
    return std::erase_if(rec.timers, [&](const detail::TimerRec& t) { return t.id == id; }) > 0;
}

bool IsTimerRunning(Hwnd hwnd, uintptr_t id) {
    return WS().WithWindow(hwnd, [&](WindowRec& r) {
        return std::any_of(r.timers.begin(), r.timers.end(),
                           [&](const detail::TimerRec& t) { return t.id == id; });
    });
}

bool ShowWindow(Hwnd hwnd, int command) {
    const bool was = WS().WithWindow(hwnd, [&](WindowRec& r) {
        const bool before = r.visible;
        r.visible = command != SW_HIDE;
        if (r.visible != before) WS().DamageLocked(r.rect);
        WS().ScreenChanged();
        if (r.visible && !before) r.invalid = ClientOf(r), r.erase = true;
        WS().Wake(r.thread);
        return before;
    });
    detail::IpcPublishWindows();
    return was;
}

// The placement itself, under the table lock. `changed`: whether anything of it can show (a
// window placed again where it is, as it is, in its place of the order, changes nothing).
namespace {
bool PlaceWindow(Hwnd hwnd, Hwnd insertAfter, int x, int y, int cx, int cy, UINT flags,
                 bool& changed) {
    auto& ws = WS();
    std::lock_guard lock(ws.m_mutex);
    auto it = ws.m_windows.find(WindowSystem::LocalId(hwnd));
    if (!WindowSystem::IsLocal(hwnd) || it == ws.m_windows.end()) return false;
    WindowRec& r = it->second;
    const Rect before = r.rect;
    const bool wasVisible = r.visible;
    const bool wasTopMost = r.topMost;
    if (!(flags & SWP_NOMOVE)) r.rect = PlacedRect(x, y, r.rect.Width(), r.rect.Height());
    if (!(flags & SWP_NOSIZE)) r.rect = PlacedRect(r.rect.left, r.rect.top, cx, cy);
    if (flags & SWP_SHOWWINDOW) r.visible = true;
    if (flags & SWP_HIDEWINDOW) r.visible = false;
    changed = wasVisible != r.visible || before != r.rect;
    if (changed) {
        if (wasVisible) ws.DamageLocked(before);
        if (r.visible) ws.DamageLocked(r.rect);
    }
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == kHwndTopMost) r.topMost = true;
        if (insertAfter == kHwndNoTopMost) r.topMost = false;
        changed = ws.Raise(it->first, insertAfter != kHwndBottom) || changed;
        changed = changed || wasTopMost != r.topMost;
    }
    if (!changed) return true;
    ws.ScreenChanged();
    // A new size or becoming visible needs a paint; moving or re-showing a shown window does
    // not (its surface moves with it).
    if (r.rect.Width() != before.Width() || r.rect.Height() != before.Height() ||
        (r.visible && !wasVisible)) {
        r.invalid = ClientOf(r);
        r.erase = true;
    }
    // Also for a plain move: the owner's screen composes when its thread runs.
    ws.Wake(r.thread);
    return true;
}
}  // namespace

bool SetWindowPos(Hwnd hwnd, Hwnd insertAfter, int x, int y, int cx, int cy, UINT flags) {
    bool changed = false;
    const bool placed = PlaceWindow(hwnd, insertAfter, x, y, cx, cy, flags, changed);
    if (changed) detail::IpcPublishWindows();
    return placed;
}

bool MoveWindow(Hwnd hwnd, int x, int y, int cx, int cy, bool repaint) {
    const bool ok = SetWindowPos(hwnd, Hwnd{}, x, y, cx, cy, SWP_NOZORDER);
    if (ok && repaint) InvalidateRect(hwnd, nullptr, true);
    return ok;
}

bool IsWindowVisible(Hwnd hwnd) {
    return WS().WithWindow(hwnd, [](WindowRec& r) { return r.visible; });
}

bool IsTopMost(Hwnd hwnd) {
    return WS().WithWindow(hwnd, [](WindowRec& r) { return r.topMost; });
}

Rect GetWindowRect(Hwnd hwnd) {
    return WS().WithWindow(hwnd, [](WindowRec& r) { return r.rect; });
}

Rect GetClientRect(Hwnd hwnd) {
    return WS().WithWindow(hwnd, [](WindowRec& r) { return ClientOf(r); });
}

// The foreground is the desktop's, as on the target: with a runtime folder, the window
// brought forward last by any process of the desktop.
bool SetForegroundWindow(Hwnd hwnd) {
    auto& ws = WS();
    {
        std::lock_guard lock(ws.m_mutex);
        if (WindowSystem::IsLocal(hwnd)) ws.Raise(WindowSystem::LocalId(hwnd), true);
        ws.foreground = hwnd;
    }
    if (detail::IpcRunning()) detail::IpcSetForeground(detail::RuntimeDir(), hwnd);
    return true;
}

Hwnd GetForegroundWindow() {
    if (detail::IpcRunning())
        if (const Hwnd desktop = detail::IpcForeground(detail::RuntimeDir())) return desktop;
    std::lock_guard lock(WS().m_mutex);
    return WS().foreground;
}

std::vector<Hwnd> GetZOrder() {
    return WS().ZOrder();
}

bool InvalidateRect(Hwnd hwnd, const Rect* rect, bool erase) {
    return WS().WithWindow(hwnd, [&](WindowRec& r) {
        const Rect area = rect ? Intersect(*rect, ClientOf(r)) : ClientOf(r);
        if (area.IsEmpty()) return true;
        r.invalid = Union(r.invalid, area);
        r.erase = r.erase || erase;
        WS().Wake(r.thread);
        return true;
    });
}

bool ValidateRect(Hwnd hwnd, const Rect* rect) {
    return WS().WithWindow(hwnd, [&](WindowRec& r) {
        // A partial validation keeps the whole bounding rectangle unless it is covered.
        if (!rect || (rect->left <= r.invalid.left && rect->top <= r.invalid.top &&
                      rect->right >= r.invalid.right && rect->bottom >= r.invalid.bottom))
            r.invalid = Rect{}, r.erase = false;
        return true;
    });
}

bool UpdateWindow(Hwnd hwnd) {
    const bool invalid = WS().WithWindow(hwnd, [](WindowRec& r) { return !r.invalid.IsEmpty(); });
    if (invalid) SendMessage(hwnd, WM_PAINT, 0, 0);
    return true;
}

Rect GetUpdateRect(Hwnd hwnd) {
    return WS().WithWindow(hwnd, [](WindowRec& r) { return r.invalid; });
}

namespace {
// Takes the update region into `ps`; with `make`, a window without a surface gets one. A
// surface that exists always follows the client size.
Surface* TakePaint(Hwnd hwnd, PaintStruct& ps, bool make) {
    bool erase = false;
    Surface* surface = WS().WithWindow(hwnd, [&](WindowRec& r) -> Surface* {
        ps.rcPaint = r.invalid;
        ps.fErase = r.erase;
        erase = r.erase;
        r.invalid = Rect{};
        r.erase = false;
        WS().ScreenChanged();
        if (!make && !r.surface.IsValid()) return nullptr;
        const bool remade =
            r.surface.Width() != r.rect.Width() || r.surface.Height() != r.rect.Height();
        Surface* sized = detail::SizedSurface(r);
        if (!sized) return nullptr;
        // A new surface shows new pixels everywhere; otherwise a paint draws only inside its
        // update region, as the target clips it.
        const Rect client = ClientOf(r);
        const Rect drawn = remade ? client : Intersect(ps.rcPaint, client);
        WS().DamageLocked({drawn.left + r.rect.left, drawn.top + r.rect.top,
                           drawn.right + r.rect.left, drawn.bottom + r.rect.top});
        return sized;
    });
    if (erase) SendMessage(hwnd, WM_ERASEBKGND, 0, 0);
    return surface;
}
}  // namespace

Surface* BeginPaint(Hwnd hwnd, PaintStruct& ps) {
    return TakePaint(hwnd, ps, true);
}

Surface* detail::BeginPaintWithout(Hwnd hwnd, PaintStruct& ps) {
    return TakePaint(hwnd, ps, false);
}

void EndPaint(Hwnd, const PaintStruct&) {
    WS().ScreenChanged();
}

Surface* GetWindowSurface(Hwnd hwnd) {
    return WS().WithWindow(hwnd, [](WindowRec& r) -> Surface* {
        WS().ScreenChanged();  // the caller draws into it, anywhere
        Surface* sized = detail::SizedSurface(r);
        if (sized) WS().DamageLocked(r.rect);
        return sized;
    });
}

bool GetMessage(Msg& msg) {
    do {
        WS().WaitMessage();
    } while (!WS().Peek(msg, true));
    return msg.message != WM_QUIT;
}

bool PeekMessage(Msg& msg, bool remove) {
    return WS().Peek(msg, remove);
}

LRESULT DispatchMessage(const Msg& msg) {
    Window* obj = WS().Find(msg.hwnd);
    if (!obj) return 0;
    return obj->WindowProc(msg.message, msg.wParam, msg.lParam);
}

void PostQuitMessage(int exitCode) {
    WS().PostQuit(exitCode);
}

int PumpMessages() {
    int count = 0;
    Msg msg;
    // Timers that fall due while handlers run (a virtual sleep moves the clock) wait for the
    // next pump, so a handler that sleeps longer than its period cannot keep this loop going.
    const uint32_t horizon = GetTickCount();
    while (WS().Peek(msg, true, &horizon)) {
        if (msg.message == WM_QUIT) {
            WS().PostQuit(int(msg.wParam));  // leave it for the loop that owns the thread
            break;
        }
        DispatchMessage(msg);
        ++count;
    }
    return count;
}

bool NextTimerDue(uint32_t& due) {
    return WS().NextTimerDue(due);
}

void KeybdEvent(BYTE vk, BYTE scan, DWORD flags) {
    detail::RecordKey(vk, scan, flags);
    const Hwnd target = GetForegroundWindow();
    if (target) {
        const UINT message = (flags & KEYEVENTF_KEYUP) ? WM_KEYUP : WM_KEYDOWN;
        PostMessage(target, message, vk, LPARAM(scan) << 16);
    }
}

int MessageBox(Hwnd owner, WStringView text, WStringView caption, UINT) {
    const bool interactive = detail::RecordMessageBox(owner, text, caption);
    WS().DamageWholeScreen();  // the host screen draws the boxes
    WS().ScreenChanged();
    return interactive ? RunMessageBoxDialog(owner, text, caption) : IDOK;
}

void ClearMessageBoxes() {
    detail::ForgetMessageBoxes();
    WS().DamageWholeScreen();  // takes the table lock: not under the record's
    WS().ScreenChanged();
}

}  // namespace plat
