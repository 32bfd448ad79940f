// The cross-process side of the window system on Win32, carried by real window messages: each
// process runs a hidden peer window (class "TripIpcPeer", title "TripIpc:<pid>") on a thread
// of its own, and other processes reach it with WM_COPYDATA through SendMessageTimeoutW. The
// record names the local window (the lower half of a handle), the message and its parameters;
// a finding request carries the title. Registered message numbers are the system's own
// (RegisterWindowMessageW) and named mutexes are kernel mutexes (CreateMutexW).
#include "core/Ipc.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/Host.h"
#include "win32/Wide.h"

namespace plat::detail {

namespace {

constexpr wchar_t kPeerClass[] = L"TripIpcPeer";

// kPointer: the record's message is the action, wParam the clicks, lParam the screen point
// (x in the low half, y in the high half).
enum Kind : ULONG_PTR { kFind = 1, kPost = 2, kSend = 3, kBroadcast = 4, kPointer = 5 };

// The fixed part of a post, send or broadcast; a send's copy-data bytes follow it.
struct Record {
    uint32_t localId;
    uint32_t message;
    uint64_t wParam;
    int64_t lParam;
    uint64_t from;
    uint64_t dwData;
    uint32_t hasData;
    uint32_t reserved;
};

struct Transport {
    std::mutex lock;
    IpcHandlers handlers;
    std::thread thread;
    std::atomic<HWND> peer{nullptr};
    std::atomic<::DWORD> peerThread{0};
    std::atomic<bool> running{false};
    std::atomic<bool> loopEnded{false};
};

Transport& TheTransport() {
    static Transport t;
    return t;
}

std::wstring PeerTitle(uint32_t pid) {
    return L"TripIpc:" + std::to_wstring(pid);
}

HWND PeerOf(uint32_t pid) {
    return ::FindWindowW(kPeerClass, PeerTitle(pid).c_str());
}

Hwnd HandleOf(uint32_t localId) {
    return Hwnd{(uint64_t(::GetCurrentProcessId()) << 32) | localId};
}

LRESULT OnCopyData(const COPYDATASTRUCT& cds) {
    Transport& t = TheTransport();
    IpcHandlers h;
    {
        std::lock_guard guard(t.lock);
        h = t.handlers;
    }
    if (cds.dwData == kFind) {
        if (!h.find) return 0;
        const WString title(static_cast<const char16_t*>(cds.lpData), cds.cbData / 2);
        return LRESULT(h.find(title).value & 0xFFFFFFFFu);
    }
    if (cds.cbData < sizeof(Record)) return 0;
    Record r;
    std::memcpy(&r, cds.lpData, sizeof r);
    switch (cds.dwData) {
        case kPost:
            if (h.post) h.post(HandleOf(r.localId), r.message, WPARAM(r.wParam), LPARAM(r.lParam));
            return 1;
        case kBroadcast:
            if (h.post) h.post(kHwndBroadcast, r.message, WPARAM(r.wParam), LPARAM(r.lParam));
            return 1;
        case kPointer: {
            if (!h.pointer || r.message > uint32_t(PointerAction::Up) || r.wParam > 0xFFFF)
                return 0;
            const auto point = uint64_t(r.lParam);
            h.pointer(HandleOf(r.localId), PointerAction(r.message), int(int32_t(uint32_t(point))),
                      int(int32_t(uint32_t(point >> 32))), int(r.wParam));
            return 1;
        }
        case kSend: {
            if (!h.send) return 0;
            const auto* bytes = static_cast<const uint8_t*>(cds.lpData) + sizeof r;
            const std::vector<uint8_t> data(bytes, bytes + (cds.cbData - sizeof r));
            return h.send(HandleOf(r.localId), r.message, WPARAM(r.wParam), LPARAM(r.lParam),
                          Hwnd{r.from}, uintptr_t(r.dwData), r.hasData ? &data : nullptr);
        }
        default:
            return 0;
    }
}

LRESULT CALLBACK PeerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA && lParam)
        return OnCopyData(*reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    // A close request for the process (taskkill without /f): the program ends as on Ctrl-C,
    // and the peer window stays until the transport stops.
    if (message == WM_CLOSE) {
        RequestQuit();
        return 0;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

void RunPeer(HANDLE ready) {
    Transport& t = TheTransport();
    t.peerThread = ::GetCurrentThreadId();
    WNDCLASSW wc{};
    wc.lpfnWndProc = PeerProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = kPeerClass;
    ::RegisterClassW(&wc);
    HWND peer = ::CreateWindowExW(0, kPeerClass, PeerTitle(::GetCurrentProcessId()).c_str(),
                                  WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
    t.peer = peer;
    ::SetEvent(ready);
    if (!peer) {
        t.loopEnded = true;
        return;
    }
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
    t.loopEnded = true;
    ::DestroyWindow(peer);
    t.peer = nullptr;
}

// Ends the peer thread's loop: the quit goes to the thread itself, again until the loop has
// ended (a quit posted before the thread has its message queue is lost).
void StopPeerThread(Transport& t) {
    for (int attempt = 0; attempt < 500 && !t.loopEnded; ++attempt) {
        ::PostThreadMessageW(t.peerThread.load(), WM_QUIT, 0, 0);
        ::Sleep(20);
    }
    if (!t.thread.joinable()) return;
    if (t.loopEnded)
        t.thread.join();
    else
        t.thread.detach();  // never hang the program's end on it
}

std::optional<LRESULT> Deliver(HWND peer, Kind kind, const void* data, size_t size,
                               uint32_t timeoutMs) {
    if (!peer || size > 0x7FFFFFFF) return std::nullopt;
    COPYDATASTRUCT cds{kind, DWORD(size), const_cast<void*>(data)};
    DWORD_PTR result = 0;
    HWND self = TheTransport().peer.load();
    if (!::SendMessageTimeoutW(peer, WM_COPYDATA, WPARAM(self), LPARAM(&cds), SMTO_ABORTIFHUNG,
                               timeoutMs, &result))
        return std::nullopt;
    return LRESULT(result);
}

std::vector<uint8_t> Pack(const Record& r, const std::vector<uint8_t>* data) {
    std::vector<uint8_t> bytes(sizeof r);
    std::memcpy(bytes.data(), &r, sizeof r);
    if (data) bytes.insert(bytes.end(), data->begin(), data->end());
    return bytes;
}

struct FoundPeers {
    std::vector<HWND> peers;
    HWND self;
};

// The system calls it with its own calling convention.
BOOL CALLBACK CollectPeer(HWND hwnd, LPARAM param) {
    auto& f = *reinterpret_cast<FoundPeers*>(param);
    wchar_t name[32];
    if (hwnd != f.self && ::GetClassNameW(hwnd, name, 32) && std::wcscmp(name, kPeerClass) == 0)
        f.peers.push_back(hwnd);
    return TRUE;
}

// Peer windows of every other process.
std::vector<HWND> OtherPeers() {
    FoundPeers found{{}, TheTransport().peer.load()};
    ::EnumWindows(CollectPeer, reinterpret_cast<LPARAM>(&found));
    return found.peers;
}

class MutexToken final : public IpcMutexToken {
public:
    explicit MutexToken(HANDLE h) : m_handle(h) {}

private:
    win32::ScopedHandle m_handle;
};

}  // namespace

bool IpcStart(const std::string&, IpcHandlers handlers) {
    Transport& t = TheTransport();
    if (t.running) return true;
    t.loopEnded = false;
    {
        std::lock_guard guard(t.lock);
        t.handlers = std::move(handlers);
    }
    // Kept for the life of the process: a peer thread that comes up late still signals it.
    static HANDLE ready = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ::ResetEvent(ready);
    t.thread = std::thread([] { RunPeer(ready); });
    // The first window of a fresh Wine prefix starts its desktop first, which takes a while.
    ::WaitForSingleObject(ready, 60000);
    if (!t.peer) {
        StopPeerThread(t);
        return false;
    }
    t.running = true;
    return true;
}

void IpcStop() {
    Transport& t = TheTransport();
    if (!t.running) return;
    t.running = false;
    StopPeerThread(t);
}

bool IpcRunning() {
    return TheTransport().running;
}

uint32_t IpcLocalPid() {
    return uint32_t(::GetCurrentProcessId());
}

Hwnd IpcFindWindow(WStringView title) {
    for (HWND peer : OtherPeers()) {
        const auto id = Deliver(peer, kFind, title.data(), title.size() * 2, 2000);
        if (!id || *id == 0) continue;
        ::DWORD pid = 0;
        ::GetWindowThreadProcessId(peer, &pid);
        return Hwnd{(uint64_t(pid) << 32) | uint32_t(*id)};
    }
    return Hwnd{};
}

bool IpcPost(Hwnd hwnd, UINT msg, WPARAM w, LPARAM l) {
    const Record r{uint32_t(hwnd.value), msg, w, l, 0, 0, 0, 0};
    return Deliver(PeerOf(uint32_t(hwnd.value >> 32)), kPost, &r, sizeof r, 5000).value_or(0) == 1;
}

bool IpcPointer(Hwnd target, PointerAction action, int x, int y, int clicks) {
    const uint64_t point = uint64_t(uint32_t(int32_t(x))) | (uint64_t(uint32_t(int32_t(y))) << 32);
    const Record r{uint32_t(target.value),
                   uint32_t(action),
                   uint64_t(uint16_t(clicks)),
                   int64_t(point),
                   0,
                   0,
                   0,
                   0};
    return Deliver(PeerOf(uint32_t(target.value >> 32)), kPointer, &r, sizeof r, 5000)
               .value_or(0) == 1;
}

void IpcBroadcast(UINT msg, WPARAM w, LPARAM l) {
    const Record r{0, msg, w, l, 0, 0, 0, 0};
    for (HWND peer : OtherPeers()) Deliver(peer, kBroadcast, &r, sizeof r, 2000);
}

std::optional<LRESULT> IpcSend(Hwnd hwnd, UINT msg, WPARAM w, LPARAM l, Hwnd from, uintptr_t dwData,
                               const std::vector<uint8_t>* data, uint32_t timeoutMs) {
    const Record r{uint32_t(hwnd.value), msg, w, l, from.value, dwData, data != nullptr, 0};
    const auto bytes = Pack(r, data);
    return Deliver(PeerOf(uint32_t(hwnd.value >> 32)), kSend, bytes.data(), bytes.size(),
                   timeoutMs);
}

UINT IpcRegisterName(const std::string&, WStringView name) {
    return ::RegisterWindowMessageW(win32::Wide(name).c_str());
}

std::unique_ptr<IpcMutexToken> IpcOpenNamedMutex(const std::string&, WStringView name,
                                                 bool* existed) {
    HANDLE h = ::CreateMutexW(nullptr, FALSE, win32::Wide(name).c_str());
    if (existed) *existed = h && ::GetLastError() == ERROR_ALREADY_EXISTS;
    if (!h) return nullptr;
    return std::make_unique<MutexToken>(h);
}

}  // namespace plat::detail
