// Internal to the platform layer: the cross-process side of the window system. The host
// backend carries it over Unix-domain sockets in the per-desktop runtime folder; the window
// system calls it for windows whose handle names another process, and it hands messages that
// arrive from other processes back to the window system.
//
// Threads: every function may be called from any thread. Incoming messages are handed over on
// the transport's own listener thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Screen.h"
#include "platform/Types.h"

namespace plat::detail {

// What the transport calls when a message from another process arrives.
struct IpcHandlers {
    // A posted message (also a broadcast: hwnd is then kHwndBroadcast).
    std::function<void(Hwnd hwnd, UINT msg, WPARAM w, LPARAM l)> post;
    // A sent message; `data` is set for WM_COPYDATA (with dwData and the sender in `from`).
    std::function<LRESULT(Hwnd hwnd, UINT msg, WPARAM w, LPARAM l, Hwnd from, uintptr_t dwData,
                          const std::vector<uint8_t>* data)>
        send;
    // The local top-level window with this exact title, or null.
    std::function<Hwnd(WStringView title)> find;
    // A finger on the desktop's screen at screen (x, y), for `target`: the screen's own window
    // routes it as a touch of that screen; another window gets the mouse message.
    std::function<void(Hwnd target, PointerAction action, int x, int y, int clicks)> pointer;
};

// Starts the listener of this process in `runtimeDir` (created if missing). A socket left
// behind by a process that no longer runs is removed and never blocks a start.
bool IpcStart(const std::string& runtimeDir, IpcHandlers handlers);
void IpcStop();
bool IpcRunning();

// The pid that handles of this process carry in their upper 32 bits.
uint32_t IpcLocalPid();

// The top-level window of another process with this exact title, or null.
Hwnd IpcFindWindow(WStringView title);
bool IpcPost(Hwnd hwnd, UINT msg, WPARAM w, LPARAM l);
// To every other process's top-level windows.
void IpcBroadcast(UINT msg, WPARAM w, LPARAM l);
// Synchronous; nothing when the process is gone or does not answer within `timeoutMs`.
std::optional<LRESULT> IpcSend(Hwnd hwnd, UINT msg, WPARAM w, LPARAM l, Hwnd from, uintptr_t dwData,
                               const std::vector<uint8_t>* data, uint32_t timeoutMs = 5000);

// A pointer event at screen (x, y) for a window of another process (see IpcHandlers).
bool IpcPointer(Hwnd target, PointerAction action, int x, int y, int clicks);

// The desktop's foreground window, shared by its processes through the runtime folder (the
// window last brought to the foreground by any of them); null when none was.
void IpcSetForeground(const std::string& runtimeDir, Hwnd hwnd);
Hwnd IpcForeground(const std::string& runtimeDir);

// Tells the other processes of the desktop where this process's visible titled windows are
// (their host screens draw them). Called after every change of placement or visibility.
void IpcPublishWindows();

// The desktop-wide number of a registered message name (0xC000..0xFFFF), 0 on failure. Works
// without a running listener (it only needs the runtime folder).
UINT IpcRegisterName(const std::string& runtimeDir, WStringView name);

// Marks that this process holds a named mutex. Returns a token that keeps the mark while
// alive, and sets `existed` when another process already held one of that name.
class IpcMutexToken {
public:
    virtual ~IpcMutexToken() = default;
};
std::unique_ptr<IpcMutexToken> IpcOpenNamedMutex(const std::string& runtimeDir, WStringView name,
                                                 bool* existed);

}  // namespace plat::detail
