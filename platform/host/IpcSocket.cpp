#include "host/IpcSocket.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace plat::detail {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
}

int UniqueFd::Release() {
    const int fd = m_nFd;
    m_nFd = -1;
    return fd;
}

void UniqueFd::Reset(int fd) {
    // close() is not retried on EINTR: on Linux the descriptor is released either way.
    if (m_nFd >= 0) ::close(m_nFd);
    m_nFd = fd;
}

Deadline DeadlineIn(uint32_t ms) {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}

int MsLeft(Deadline deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return 0;
    return left.count() > 0x7FFFFFFF ? 0x7FFFFFFF : int(left.count());
}

bool WaitFd(int fd, short events, Deadline deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, MsLeft(deadline));
        // Hang-up and error count as ready: the following call then reports the failure.
        if (n > 0) return !(p.revents & POLLNVAL);
        if (n == 0) return false;
        if (errno != EINTR) return false;
    }
}

bool WriteAll(int fd, const uint8_t* data, size_t size, Deadline deadline) {
    while (size > 0) {
        // MSG_NOSIGNAL: a peer that vanished must not kill this process with SIGPIPE.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n > 0) {
            data += n;
            size -= size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitFd(fd, POLLOUT, deadline)) return false;
            continue;
        }
        return false;
    }
    return true;
}

bool ReadAll(int fd, uint8_t* data, size_t size, Deadline deadline) {
    while (size > 0) {
        const ssize_t n = ::recv(fd, data, size, 0);
        if (n > 0) {
            data += n;
            size -= size_t(n);
            continue;
        }
        if (n == 0) return false;  // the peer closed before sending everything
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!WaitFd(fd, POLLIN, deadline)) return false;
            continue;
        }
        return false;
    }
    return true;
}

bool FitsSocketPath(const std::string& path) {
    return !path.empty() && path.size() < sizeof(sockaddr_un::sun_path);
}

ConnectResult ConnectUnix(const std::string& path, Deadline deadline, UniqueFd& out) {
    if (!FitsSocketPath(path)) return ConnectResult::kFailed;
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.IsValid()) return ConnectResult::kFailed;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    for (;;) {
        // A blocking connect waits while the listener's backlog is full; the send time-out
        // bounds that wait.
        const int ms = MsLeft(deadline);
        if (ms == 0) return ConnectResult::kFailed;
        timeval tv{ms / 1000, (ms % 1000) * 1000};
        ::setsockopt(fd.Get(), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) break;
        if (errno == EINTR) continue;
        if (errno == ECONNREFUSED) return ConnectResult::kRefused;
        if (errno == ENOENT) return ConnectResult::kMissing;
        return ConnectResult::kFailed;
    }
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags | O_NONBLOCK) < 0)
        return ConnectResult::kFailed;
    out = std::move(fd);
    return ConnectResult::kOk;
}

bool MakeDirs(const std::string& dir) {
    if (dir.empty()) return false;
    for (size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos != dir.size() && dir[pos] != '/') continue;
        const std::string part = dir.substr(0, pos);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool LockFile(int fd, int op) {
    for (;;) {
        if (::flock(fd, op) == 0) return true;
        if (errno != EINTR) return false;
    }
}

UniqueFd OpenRw(const std::string& path) {
    for (;;) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EINTR) return UniqueFd(fd);
    }
}

bool ProcessAlive(uint32_t pid) {
    if (pid == 0 || pid > 0x7FFFFFFF) return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

}  // namespace plat::detail
