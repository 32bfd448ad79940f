// The cross-process side of the window system: this process's listener and the calls that
// reach the windows of other processes through their sockets in the runtime folder.
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "core/Ipc.h"
#include "host/IpcListener.h"
#include "host/IpcPeers.h"
#include "platform/Text.h"
#include "platform/Trace.h"

namespace plat::detail {

namespace {

// Per peer: how long a post may take to be handed over, and a find to be answered.
constexpr uint32_t kPostMs = 1000;
constexpr uint32_t kFindMs = 1000;

struct Transport {
    std::mutex startStop;  // serialises IpcStart and IpcStop
    std::mutex mutex;      // guards `dir`
    std::string dir;       // empty while not running
    std::atomic<bool> running{false};
    IpcListener listener;
};

// Never destroyed: the listener may still run while the process exits without IpcStop, and a
// joinable thread must not meet a destructor then.
Transport& TheTransport() {
    static Transport* transport = new Transport;
    return *transport;
}

std::string CurrentDir() {
    Transport& t = TheTransport();
    std::lock_guard lock(t.mutex);
    return t.dir;
}

uint32_t PidOf(Hwnd hwnd) {
    return uint32_t(hwnd.value >> 32);
}

// The process `hwnd` belongs to, when it is another process of the running desktop.
bool RemoteTarget(Hwnd hwnd, std::string& dir, uint32_t& pid) {
    pid = PidOf(hwnd);
    if (pid == 0 || pid == IpcLocalPid()) return false;
    dir = CurrentDir();
    return !dir.empty();
}

IpcRequest PostRequest(Hwnd hwnd, UINT msg, WPARAM w, LPARAM l) {
    IpcRequest r;
    r.kind = IpcKind::kPost;
    r.hwnd = hwnd.value;
    r.msg = msg;
    r.w = uint64_t(w);
    r.l = int64_t(l);
    return r;
}

}  // namespace

bool IpcStart(const std::string& runtimeDir, IpcHandlers handlers) {
    Transport& t = TheTransport();
    std::lock_guard guard(t.startStop);
    if (t.running) {
        Trace("ipc: the listener runs already");
        return false;
    }
    if (!MakeDirs(runtimeDir)) {
        TraceF("ipc: cannot create the runtime folder %s", runtimeDir.c_str());
        return false;
    }
    const uint32_t self = IpcLocalPid();
    ListPeers(runtimeDir, self);  // clears what processes that died left behind
    if (!t.listener.Start(SocketPath(runtimeDir, self), BindingPath(runtimeDir, self),
                          std::move(handlers)))
        return false;
    {
        std::lock_guard lock(t.mutex);
        t.dir = runtimeDir;
    }
    t.running = true;
    return true;
}

void IpcStop() {
    Transport& t = TheTransport();
    std::lock_guard guard(t.startStop);
    if (!t.running) return;
    {
        std::lock_guard lock(t.mutex);
        t.dir.clear();
    }
    t.listener.Stop();
    t.running = false;
}

bool IpcRunning() {
    return TheTransport().running;
}

uint32_t IpcLocalPid() {
    return uint32_t(::getpid());
}

Hwnd IpcFindWindow(WStringView title) {
    const std::string dir = CurrentDir();
    if (dir.empty()) return Hwnd{};
    IpcRequest request;
    request.kind = IpcKind::kFind;
    const std::string utf8 = ToUtf8(title);
    if (utf8.size() > kMaxTitleBytes) return Hwnd{};
    request.payload.assign(utf8.begin(), utf8.end());
    for (uint32_t pid : ListPeers(dir, IpcLocalPid())) {
        IpcReply reply;
        if (!Exchange(dir, pid, request, DeadlineIn(kFindMs), &reply) || !reply.ok) continue;
        const Hwnd found{uint64_t(reply.value)};
        // A handle that does not name the answering process is not one of its windows.
        if (found && PidOf(found) == pid) return found;
    }
    return Hwnd{};
}

bool IpcPost(Hwnd hwnd, UINT msg, WPARAM w, LPARAM l) {
    std::string dir;
    uint32_t pid = 0;
    if (!RemoteTarget(hwnd, dir, pid)) return false;
    return Exchange(dir, pid, PostRequest(hwnd, msg, w, l), DeadlineIn(kPostMs), nullptr);
}

void IpcBroadcast(UINT msg, WPARAM w, LPARAM l) {
    const std::string dir = CurrentDir();
    if (dir.empty()) return;
    const IpcRequest request = PostRequest(kHwndBroadcast, msg, w, l);
    for (uint32_t pid : ListPeers(dir, IpcLocalPid()))
        Exchange(dir, pid, request, DeadlineIn(kPostMs), nullptr);
}

bool IpcPointer(Hwnd target, PointerAction action, int x, int y, int clicks) {
    std::string dir;
    uint32_t pid = 0;
    if (!RemoteTarget(target, dir, pid)) return false;
    IpcRequest r;
    r.kind = IpcKind::kPointer;
    r.hwnd = target.value;
    r.msg = uint32_t(action);
    r.w = uint64_t(uint16_t(clicks));
    r.l = int64_t(uint64_t(uint32_t(int32_t(x))) | (uint64_t(uint32_t(int32_t(y))) << 32));
    return Exchange(dir, pid, r, DeadlineIn(kPostMs), nullptr);
}

std::optional<LRESULT> IpcSend(Hwnd hwnd, UINT msg, WPARAM w, LPARAM l, Hwnd from, uintptr_t dwData,
                               const std::vector<uint8_t>* data, uint32_t timeoutMs) {
    std::string dir;
    uint32_t pid = 0;
    if (!RemoteTarget(hwnd, dir, pid)) return std::nullopt;
    if (data && data->size() > kMaxCopyDataBytes) {
        TraceF("ipc: %zu bytes of copy data are more than a process accepts", data->size());
        return std::nullopt;
    }
    IpcRequest request = PostRequest(hwnd, msg, w, l);
    request.kind = IpcKind::kSend;
    request.from = from.value;
    request.dwData = uint64_t(dwData);
    request.hasData = data != nullptr;
    if (data) request.payload = *data;
    IpcReply reply;
    if (!Exchange(dir, pid, request, DeadlineIn(timeoutMs), &reply) || !reply.ok)
        return std::nullopt;
    return LRESULT(reply.value);
}

}  // namespace plat::detail
