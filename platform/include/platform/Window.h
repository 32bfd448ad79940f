// The window system: top-level windows with titles, one message queue per thread, posted and
// sent messages, registered message names, window timers, placement, invalidation and
// painting, the copy-data message, keyboard injection and message boxes.
//
// Threads: a window belongs to the thread that created it; its messages, timers and paint
// run on that thread. PostMessage, SendMessage, InvalidateRect, ShowWindow and SetWindowPos
// may be called from any thread. SetTimer and KillTimer, as on the target, work only on the
// window's own thread (they fail elsewhere and trace why).
//
// Other processes: windows of other processes on the same desktop are found by title and
// receive posted, sent and copy-data messages; broadcasts reach them too. Registered message
// numbers are the same for the same name in every process of the desktop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace plat {

class Surface;

// Placement values of SetWindowPos.
constexpr Hwnd kHwndTop{0};
constexpr Hwnd kHwndBottom{1};
constexpr Hwnd kHwndTopMost{~uint64_t(0)};
constexpr Hwnd kHwndNoTopMost{~uint64_t(0) - 1};
enum : UINT {
    SWP_NOSIZE = 0x0001,
    SWP_NOMOVE = 0x0002,
    SWP_NOZORDER = 0x0004,
    SWP_NOACTIVATE = 0x0010,
    SWP_SHOWWINDOW = 0x0040,
    SWP_HIDEWINDOW = 0x0080,
};
enum : int { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWNOACTIVATE = 4, SW_SHOW = 5, SW_SHOWNA = 8 };

// Message box types and results.
enum : UINT { MB_OK = 0x0, MB_ICONINFORMATION = 0x40 };
enum : int { IDOK = 1, IDCANCEL = 2 };

// The record of WM_COPYDATA. The receiver's lParam points to its own copy of the record and
// the bytes, valid while the message is handled.
struct CopyDataStruct {
    uintptr_t dwData = 0;
    uint32_t cbData = 0;
    const void* lpData = nullptr;
};

// A window of this process. Derive and override WindowProc; unhandled messages go to
// DefWindowProc.
class Window {
public:
    Window();
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    struct CreateParams {
        WString title;
        Rect rect;
        bool visible = false;
        bool topMost = false;
        Hwnd owner;  // an owned window stays above its owner (and in its top-most band)
    };
    // Creates the window on the calling thread; sends WM_CREATE.
    bool Create(const CreateParams& params);
    // Sends WM_DESTROY, stops the window's timers and removes it. Safe to call twice.
    void Destroy();

    Hwnd GetSafeHwnd() const { return m_hWnd; }
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

private:
    Hwnd m_hWnd;
};

// WM_COPYDATA cannot be posted (only a send carries its record): false, and nothing reaches
// any window, also as a broadcast or to another process.
bool PostMessage(Hwnd hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Synchronous: runs the handler on the window's thread and returns its result. The calling
// thread keeps handling messages sent to its own windows while it waits. WM_COPYDATA sent this
// way arrives with an empty record (SendCopyData gives one with bytes).
LRESULT SendMessage(Hwnd hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Sends WM_COPYDATA; the receiver gets a copy of the record and its bytes.
LRESULT SendCopyData(Hwnd to, Hwnd from, uintptr_t dwData, const void* data, uint32_t size);

// A number in kRegisteredFirst..kRegisteredLast, the same for the same name in every process
// of the desktop. 0 on failure.
UINT RegisterWindowMessage(WStringView name);

// The top-level window with exactly this title, in this process or another; null if none.
Hwnd FindWindow(WStringView title);
bool IsWindow(Hwnd hwnd);
bool SetWindowText(Hwnd hwnd, WStringView title);
WString GetWindowText(Hwnd hwnd);

// Timers. Setting a running timer again restarts its period. WM_TIMER (wParam = id) arrives
// on the window's thread when the queue holds nothing else, earliest due first.
bool SetTimer(Hwnd hwnd, uintptr_t id, UINT periodMs);
bool KillTimer(Hwnd hwnd, uintptr_t id);
bool IsTimerRunning(Hwnd hwnd, uintptr_t id);  // for tests and traces

// Placement and visibility (in this process's windows).
bool ShowWindow(Hwnd hwnd, int command);
bool SetWindowPos(Hwnd hwnd, Hwnd insertAfter, int x, int y, int cx, int cy, UINT flags);
bool MoveWindow(Hwnd hwnd, int x, int y, int cx, int cy, bool repaint);
bool IsWindowVisible(Hwnd hwnd);
bool IsTopMost(Hwnd hwnd);
Rect GetWindowRect(Hwnd hwnd);  // screen coordinates
Rect GetClientRect(Hwnd hwnd);  // (0, 0, width, height)
bool SetForegroundWindow(Hwnd hwnd);
Hwnd GetForegroundWindow();
// Visible top-level windows of this process, bottom to top.
std::vector<Hwnd> GetZOrder();

// Invalidation and painting. A window whose invalid area is not empty receives WM_PAINT when
// its thread's queue holds no posted message. The window's surface is its own backing store.
bool InvalidateRect(Hwnd hwnd, const Rect* rect, bool erase);
bool ValidateRect(Hwnd hwnd, const Rect* rect);
bool UpdateWindow(Hwnd hwnd);  // sends WM_PAINT now if anything is invalid
struct PaintStruct {
    Rect rcPaint;
    bool fErase = false;
};
Surface* BeginPaint(Hwnd hwnd, PaintStruct& ps);  // validates the window
void EndPaint(Hwnd hwnd, const PaintStruct& ps);
Surface* GetWindowSurface(Hwnd hwnd);  // the backing store, window-sized
Rect GetUpdateRect(Hwnd hwnd);

// Message loop of the calling thread.
bool GetMessage(Msg& msg);  // blocks; false on WM_QUIT
bool PeekMessage(Msg& msg, bool remove);
LRESULT DispatchMessage(const Msg& msg);
void PostQuitMessage(int exitCode);
// Dispatches everything that is due now on the calling thread (posted and sent messages,
// paints, due timers); returns how many were dispatched. For tests on the virtual clock.
int PumpMessages();
// The earliest due time of the calling thread's timers, if any (tests step the virtual clock
// to it; see tests/support/VirtualTime.h).
bool NextTimerDue(uint32_t& due);

// Keyboard event injection: recorded, and delivered to the foreground window as WM_KEYDOWN
// (flags without KEYEVENTF_KEYUP) or WM_KEYUP. As on the target, injection is desktop-wide:
// the foreground window may belong to another process (SetForegroundWindow there).
constexpr DWORD KEYEVENTF_KEYUP = 0x0002;
void KeybdEvent(BYTE vk, BYTE scan, DWORD flags);
struct InjectedKey {
    BYTE vk;
    BYTE scan;
    DWORD flags;
};
std::vector<InjectedKey> InjectedKeys();
void ClearInjectedKeys();

// Message boxes: recorded and returning IDOK at once when not interactive (tests, headless
// runs); shown and waited for when interactive.
int MessageBox(Hwnd owner, WStringView text, WStringView caption, UINT type);
struct MessageBoxRecord {
    WString text;
    WString caption;
    Hwnd owner;
    bool waited = false;  // shown as a dialog a person answered (interactive)
};
std::vector<MessageBoxRecord> MessageBoxes();
void ClearMessageBoxes();
void SetInteractive(bool interactive);

}  // namespace plat
