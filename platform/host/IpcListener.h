// Internal to the host backend: the receiving side of the cross-process transport. One
// listener thread accepts connections on this process's socket, reads each request with a
// deadline and hands posts and finds to the handlers at once; sends go to a worker thread so
// that a window that is slow to answer never holds up finds and posts from other processes.
//
// Threads: Start and Stop from any thread, not from inside a handler. Stop blocks until both
// threads have ended (a send handler in progress is waited for).
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/Ipc.h"
#include "host/IpcSocket.h"
#include "host/IpcWire.h"

struct pollfd;

namespace plat::detail {

class IpcListener {
public:
    IpcListener() = default;
    ~IpcListener() { Stop(); }
    IpcListener(const IpcListener&) = delete;
    IpcListener& operator=(const IpcListener&) = delete;

    // Listens on `socketPath` (bound under `bindingPath` first, then renamed into place).
    bool Start(const std::string& socketPath, const std::string& bindingPath, IpcHandlers handlers);
    void Stop();

private:
    // A connection whose request is still arriving.
    struct Incoming {
        UniqueFd fd;
        std::vector<uint8_t> bytes;
        size_t need = kRequestHeaderSize;
        std::optional<IpcRequest> request;  // set once the header is read
        Deadline deadline;
    };
    struct QueuedSend {
        UniqueFd fd;
        IpcRequest request;
    };

    void ListenLoop();
    void SendLoop();
    void ServeIncoming(std::vector<Incoming>& incoming, const pollfd* ready);
    bool AcceptAll(std::vector<Incoming>& incoming);  // false: accepting failed
    bool ReadSome(Incoming& in);                      // false: drop the connection
    void Dispatch(Incoming& in);
    void DispatchPointer(const IpcRequest& r);
    void Answer(int fd, int64_t value);

    IpcHandlers m_handlers;
    std::string m_socketPath;
    UniqueFd m_listenFd;
    UniqueFd m_wakeFd;
    std::thread m_listener;
    std::thread m_sender;
    std::mutex m_mutex;  // guards the two members below
    std::condition_variable m_cv;
    std::deque<QueuedSend> m_sends;
    bool m_bStopping = false;
};

}  // namespace plat::detail
