#include "host/IpcListener.h"

#include <errno.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/Text.h"
#include "platform/Trace.h"

namespace plat::detail {

namespace {

// How long a peer has to deliver its whole request after connecting.
constexpr uint32_t kRequestMs = 2000;
// How long writing a 16-byte reply may take before the peer is given up.
constexpr uint32_t kReplyMs = 1000;
// Connections whose requests are still arriving, and sends waiting for the worker; beyond
// these, new ones are refused (the peer then sees no answer).
constexpr size_t kMaxIncoming = 64;
constexpr size_t kMaxQueuedSends = 64;
constexpr int kBacklog = 64;
constexpr uint32_t kAcceptPauseMs = 100;

bool BindAndListen(int fd, const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (!FitsSocketPath(path)) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    ::unlink(path.c_str());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) return false;
    return ::listen(fd, kBacklog) == 0;
}

}  // namespace

bool IpcListener::Start(const std::string& socketPath, const std::string& bindingPath,
                        IpcHandlers handlers) {
    if (m_listener.joinable()) return false;
    UniqueFd listenFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    UniqueFd wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!listenFd.IsValid() || !wakeFd.IsValid()) return false;
    if (!BindAndListen(listenFd.Get(), bindingPath) ||
        ::rename(bindingPath.c_str(), socketPath.c_str()) != 0) {
        TraceF("ipc: cannot listen on %s (errno %d)", socketPath.c_str(), errno);
        ::unlink(bindingPath.c_str());
        return false;
    }
    m_handlers = std::move(handlers);
    m_socketPath = socketPath;
    m_listenFd = std::move(listenFd);
    m_wakeFd = std::move(wakeFd);
    m_bStopping = false;
    try {
        m_sender = std::thread([this] { SendLoop(); });
        m_listener = std::thread([this] { ListenLoop(); });
    } catch (const std::system_error&) {
        Stop();
        return false;
    }
    return true;
}

void IpcListener::Stop() {
    if (!m_listenFd.IsValid()) return;
    const auto self = std::this_thread::get_id();
    if (self == m_listener.get_id() || self == m_sender.get_id()) {
        Trace("ipc: the listener cannot be stopped from inside a handler");
        return;
    }
    // Take the name away first, so no new peer finds this process while it winds down.
    ::unlink(m_socketPath.c_str());
    {
        std::lock_guard lock(m_mutex);
        m_bStopping = true;
    }
    m_cv.notify_all();
    const uint64_t one = 1;
    while (::write(m_wakeFd.Get(), &one, sizeof one) < 0 && errno == EINTR) {
    }
    if (m_listener.joinable()) m_listener.join();
    if (m_sender.joinable()) m_sender.join();
    m_sends.clear();
    m_listenFd.Reset();
    m_wakeFd.Reset();
    m_handlers = {};
}

void IpcListener::ListenLoop() {
    std::vector<Incoming> incoming;
    std::vector<pollfd> fds;
    // After a failed accept (out of descriptors) the socket stays readable; accepting pauses
    // a moment instead of spinning.
    Deadline acceptPausedUntil{};
    for (;;) {
        const bool accepting = MsLeft(acceptPausedUntil) == 0;
        fds.assign(
            {{m_wakeFd.Get(), POLLIN, 0}, {m_listenFd.Get(), short(accepting ? POLLIN : 0), 0}});
        int timeout = accepting ? -1 : MsLeft(acceptPausedUntil);
        for (const Incoming& in : incoming) {
            fds.push_back({in.fd.Get(), POLLIN, 0});
            const int left = MsLeft(in.deadline);
            timeout = timeout < 0 ? left : std::min(timeout, left);
        }
        if (::poll(fds.data(), fds.size(), timeout) < 0) {
            if (errno == EINTR) continue;
            TraceF("ipc: poll failed (errno %d); the listener stops", errno);
            return;
        }
        if (fds[0].revents) return;               // woken by Stop
        ServeIncoming(incoming, fds.data() + 2);  // their entries follow the two fixed ones
        if ((fds[1].revents & POLLIN) && !AcceptAll(incoming))
            acceptPausedUntil = DeadlineIn(kAcceptPauseMs);
    }
}

// Reads what arrived, in the order the connections were accepted, so that posts from one
// thread are handled in the order they were made. Finished and expired connections go.
void IpcListener::ServeIncoming(std::vector<Incoming>& incoming, const pollfd* ready) {
    size_t kept = 0;
    for (size_t i = 0; i < incoming.size(); ++i) {
        Incoming& in = incoming[i];
        bool keep = MsLeft(in.deadline) > 0;
        if (keep && ready[i].revents) keep = ReadSome(in);
        if (keep && in.request && in.bytes.size() == in.need) {
            Dispatch(in);
            keep = false;
        }
        if (keep && kept != i) incoming[kept] = std::move(in);
        if (keep) ++kept;
    }
    incoming.resize(kept);
}

bool IpcListener::AcceptAll(std::vector<Incoming>& incoming) {
    for (;;) {
        const int fd = ::accept4(m_listenFd.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return errno == EAGAIN || errno == EWOULDBLOCK;  // nothing more waiting
        }
        if (incoming.size() >= kMaxIncoming) {
            ::close(fd);
            continue;
        }
        Incoming in;
        in.fd.Reset(fd);
        in.deadline = DeadlineIn(kRequestMs);
        incoming.push_back(std::move(in));
    }
}

bool IpcListener::ReadSome(Incoming& in) {
    while (in.bytes.size() < in.need) {
        const size_t have = in.bytes.size();
        in.bytes.resize(in.need);
        const ssize_t n = ::recv(in.fd.Get(), in.bytes.data() + have, in.need - have, 0);
        in.bytes.resize(have + size_t(std::max<ssize_t>(n, 0)));
        if (n == 0) return false;  // the peer went away mid-request
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        if (!in.request && in.bytes.size() == kRequestHeaderSize) {
            uint32_t payloadSize = 0;
            in.request = DecodeRequestHeader(in.bytes.data(), payloadSize);
            if (!in.request) {
                Trace("ipc: dropped a malformed or oversized request");
                return false;
            }
            in.need = kRequestHeaderSize + payloadSize;
        }
    }
    return true;
}

void IpcListener::Dispatch(Incoming& in) {
    IpcRequest& r = *in.request;
    r.payload.assign(in.bytes.begin() + kRequestHeaderSize, in.bytes.end());
    switch (r.kind) {
        case IpcKind::kPost:
            if (m_handlers.post) m_handlers.post(Hwnd{r.hwnd}, r.msg, WPARAM(r.w), LPARAM(r.l));
            break;
        case IpcKind::kFind: {
            const std::string title(r.payload.begin(), r.payload.end());
            const Hwnd found = m_handlers.find ? m_handlers.find(FromUtf8(title)) : Hwnd{};
            Answer(in.fd.Get(), int64_t(found.value));
            break;
        }
        case IpcKind::kSend: {
            std::lock_guard lock(m_mutex);
            if (m_sends.size() >= kMaxQueuedSends) break;  // refused: closing tells the sender
            m_sends.push_back({std::move(in.fd), std::move(r)});
            m_cv.notify_one();
            break;
        }
        case IpcKind::kPointer:
            DispatchPointer(r);
            break;
        case IpcKind::kReply:
            break;
    }
}

// A point a peer names is any pair of 32-bit values; an action other than the three is dropped.
void IpcListener::DispatchPointer(const IpcRequest& r) {
    if (!m_handlers.pointer || r.msg > uint32_t(PointerAction::Up) || r.w > 0xFFFF) return;
    const int x = int(int32_t(uint32_t(uint64_t(r.l))));
    const int y = int(int32_t(uint32_t(uint64_t(r.l) >> 32)));
    m_handlers.pointer(Hwnd{r.hwnd}, PointerAction(r.msg), x, y, int(r.w));
}

void IpcListener::Answer(int fd, int64_t value) {
    const std::vector<uint8_t> bytes = EncodeReply({true, value});
    // A peer that gave up already is no error here.
    WriteAll(fd, bytes.data(), bytes.size(), DeadlineIn(kReplyMs));
}

void IpcListener::SendLoop() {
    for (;;) {
        QueuedSend item;
        {
            std::unique_lock lock(m_mutex);
            m_cv.wait(lock, [&] { return m_bStopping || !m_sends.empty(); });
            if (m_bStopping) return;
            item = std::move(m_sends.front());
            m_sends.pop_front();
        }
        const IpcRequest& r = item.request;
        LRESULT result = 0;
        if (m_handlers.send) {
            result = m_handlers.send(Hwnd{r.hwnd}, r.msg, WPARAM(r.w), LPARAM(r.l), Hwnd{r.from},
                                     uintptr_t(r.dwData), r.hasData ? &r.payload : nullptr);
        }
        Answer(item.fd.Get(), int64_t(result));
    }
}

}  // namespace plat::detail
