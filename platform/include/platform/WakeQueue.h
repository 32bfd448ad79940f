// WakeQueue: work that a thread of this process hands to a window's thread, kept in order
// inside the process. The window thread is woken by one private message whose parameters mean
// nothing; its handler takes the items one by one until none is left.
//
// The window system cannot tell who posted a message, so another process can post the wake-up
// number too; a forged wake-up finds the queue empty (or takes what this process queued a
// moment early). What the work is and how much of it there is never travel in a message.
//
// A wake-up is posted only when none is on its way: after a push that posted one, and until
// the window thread takes the last item or finds the queue empty. A handler that empties the queue
// before a push so makes that push post the next one, and nothing waits for a wake-up that never
// comes. A post that fails (a full message queue, which a flood from another program can cause on
// the target) leaves no wake-up on its way, so the next push tries again instead of leaving the
// queue stalled for good. Taking one item at a time keeps the order when handling an item
// runs a nested message loop (a modal message box): the wake-up handled inside takes the next
// items, in order, and the outer handler then finds the queue empty.
//
// Threads: Push on any thread, TakeFirst on the window thread. Neither blocks beyond the
// queue's own short lock.
#pragma once

#include <deque>
#include <mutex>
#include <utility>

#include "platform/Types.h"
#include "platform/Window.h"

namespace plat {

template <class T>
class WakeQueue {
public:
    // Returns true when no wake-up is on its way, i.e. one is needed.
    bool Push(const T& item) {
        std::lock_guard lock(m_mutex);
        m_items.push_back(item);
        return !std::exchange(m_bWakePending, true);
    }
    // Pushes, and posts `wakeMessage` (parameters 0, 0) to `hWnd` when a wake-up is needed.
    // False when that post failed; the item stays queued for the next wake-up.
    bool PushAndWake(const T& item, Hwnd hWnd, UINT wakeMessage) {
        if (!Push(item) || PostMessage(hWnd, wakeMessage, 0, 0)) return true;
        std::lock_guard lock(m_mutex);
        m_bWakePending = false;
        return false;
    }
    // The oldest item into `item`; false when the queue is empty.
    bool TakeFirst(T& item) {
        std::lock_guard lock(m_mutex);
        if (m_items.empty()) {
            m_bWakePending = false;
            return false;
        }
        item = m_items.front();
        m_items.pop_front();
        // Handling the last item may run a nested message loop: a push meanwhile must post a
        // wake-up for that loop to take it.
        if (m_items.empty()) m_bWakePending = false;
        return true;
    }

private:
    std::mutex m_mutex;
    std::deque<T> m_items;
    bool m_bWakePending = false;
};

}  // namespace plat
