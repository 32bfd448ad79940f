// Messages on real Win32 windows: posts and sends go to the handle itself, in this process or
// another; the message loop is the thread's own (GetMessageW / DispatchMessageW); timers are
// the system's, with their due times kept for NextTimerDue.
#include <algorithm>

#include "platform/Trace.h"
#include "win32/Wide.h"
#include "win32/windows/WindowRecords.h"

namespace plat {

using win32::FromHwnd;
using win32::IsOwnThread;
using win32::ToHwnd;
using win32::WindowRec;
using win32::WithRec;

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
        msg.message == WM_TIMER && msg.lParam == reinterpret_cast<LPARAM>(&win32::RepaintFace);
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
    auto& w = win32::TheWindows();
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

}  // namespace plat
