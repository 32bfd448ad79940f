// CReaderRequestQueue: what the serial reader thread asks of the window thread (set or stop a
// timer, save or apply the settings, check the firmware, pop up quietly, relay a key, the
// first bytes while hidden), kept in order inside this process.
//
// The window thread is woken by one private message whose parameters mean nothing; its
// handler drains the queue. Another process can post that number too (the window system
// cannot tell who posted a message), but a forged wake-up finds the queue empty, so nothing
// from outside can start a timer, an update or a key through this path.
//
// Threads: Push on any thread (the reader), TakeAll on the window thread. Neither blocks
// beyond the queue's own short lock.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>

namespace trip {

enum class ReaderRequestKind : uint8_t {
    kSetTimer,    // first: timer id, second: period in ms
    kKillTimer,   // first: timer id
    kSaveConfig,  // the car type changed
    kApplyCarType,
    kCheckFirmware,  // and apply the car type if no update starts
    kShowPipQuiet,   // first: position
    kSendKey,        // first: key, second: value
    kFirstData,      // first bytes while hidden (navigation mode 1)
};

struct ReaderRequest {
    ReaderRequestKind kind;
    int64_t first = 0;
    int64_t second = 0;
};

class CReaderRequestQueue {
public:
    // Returns true when the queue was empty before, i.e. a wake-up is needed.
    bool Push(const ReaderRequest& request);
    // Everything queued so far, oldest first; the queue is empty afterwards.
    std::deque<ReaderRequest> TakeAll();

private:
    std::mutex m_mutex;
    std::deque<ReaderRequest> m_requests;
};

}  // namespace trip
