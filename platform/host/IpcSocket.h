// Internal to the host backend: the descriptor helpers under the cross-process transport.
// Unix-domain stream sockets with deadlines, folders created with their parents, and an
// owning descriptor. Every descriptor is opened close-on-exec so child programs never inherit
// a socket or a lock.
//
// Threads: any thread. Calls block at most until their deadline; EINTR is retried.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat::detail {

// Owns one descriptor; closes it when destroyed.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_nFd(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& other) noexcept : m_nFd(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const { return m_nFd; }
    bool IsValid() const { return m_nFd >= 0; }
    int Release();
    void Reset(int fd = -1);

private:
    int m_nFd = -1;
};

// A point in real time (the transport talks to real processes, not the virtual clock).
using Deadline = std::chrono::steady_clock::time_point;
Deadline DeadlineIn(uint32_t ms);
// Milliseconds left, 0 when passed.
int MsLeft(Deadline deadline);

// Waits until `fd` is ready for `events` (poll flags); false on time-out or error.
bool WaitFd(int fd, short events, Deadline deadline);
// Whole transfers on a non-blocking socket; false on time-out, error or end of stream.
bool WriteAll(int fd, const uint8_t* data, size_t size, Deadline deadline);
bool ReadAll(int fd, uint8_t* data, size_t size, Deadline deadline);

// Result of connecting to a socket path.
enum class ConnectResult {
    kOk,
    kRefused,  // the path exists but nobody listens on it: left behind
    kMissing,  // no such path
    kFailed,   // time-out (listener not accepting) or another error
};
// Connects to the Unix-domain socket at `path`; the descriptor is non-blocking afterwards.
ConnectResult ConnectUnix(const std::string& path, Deadline deadline, UniqueFd& out);

// True when `path` fits a Unix-domain socket address.
bool FitsSocketPath(const std::string& path);

// Creates `dir` and its missing parents (mode 0700 for new folders).
bool MakeDirs(const std::string& dir);

// flock() with EINTR retried; `op` as for flock (LOCK_EX, LOCK_SH, optionally LOCK_NB).
bool LockFile(int fd, int op);

// Opens (creating it when missing) a file for reading and writing, close-on-exec.
UniqueFd OpenRw(const std::string& path);

// True while a process with this pid exists.
bool ProcessAlive(uint32_t pid);

}  // namespace plat::detail
