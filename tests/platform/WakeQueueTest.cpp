// The in-process hand-over to a window thread: what another thread queues arrives in order
// behind one wake-up, a drained queue wakes the window again, a forged wake-up finds nothing,
// and a wake-up that could not be posted is posted again.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/WakeQueue.h"
#include "platform/Window.h"

using namespace plat;

namespace {

constexpr UINT kWake = WM_APP + 5;

class DrainingWindow : public Window {
public:
    WakeQueue<int> queue;
    std::vector<int> handled;
    int wakeUps = 0;
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
        if (message != kWake) return DefWindowProc(message, w, l);
        ++wakeUps;
        for (int item; queue.TakeFirst(item);) handled.push_back(item);
        return 0;
    }
    bool Push(int item) { return queue.PushAndWake(item, GetSafeHwnd(), kWake); }
};

TEST(WakeQueueTest, ItemsOfAnotherThreadArriveInOrderBehindOneWakeUp) {
    DrainingWindow window;
    ASSERT_TRUE(window.Create({u"drain", {0, 0, 10, 10}, false}));
    std::thread other([&] {
        for (int i = 1; i <= 3; ++i) window.Push(i);
    });
    other.join();
    PumpMessages();
    EXPECT_EQ(window.handled, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(window.wakeUps, 1);
    // Drained, the queue wakes the window again for the next item; a wake-up posted from
    // elsewhere, with parameters, finds nothing.
    window.Push(4);
    PostMessage(window.GetSafeHwnd(), kWake, 3, 4);
    PumpMessages();
    EXPECT_EQ(window.handled, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(window.wakeUps, 3);
    window.Destroy();
}

// A wake-up that could not be posted leaves nothing stuck: the next push wakes the window, and
// both items arrive.
TEST(WakeQueueTest, AWakeUpThatFailedIsPostedByTheNextPush) {
    DrainingWindow window;
    ASSERT_TRUE(window.Create({u"drain", {0, 0, 10, 10}, false}));
    EXPECT_FALSE(window.queue.PushAndWake(1, Hwnd{}, kWake));
    EXPECT_TRUE(window.Push(2));
    PumpMessages();
    EXPECT_EQ(window.handled, (std::vector<int>{1, 2}));
    window.Destroy();
}

// Handling an item may run a nested message loop (a modal message box): what another thread
// queues meanwhile is handled inside that loop, not only once the box has gone.
TEST(WakeQueueTest, ItemsQueuedDuringANestedLoopAreHandledInIt) {
    struct ModalWindow : DrainingWindow {
        std::vector<int> handledInside;
        bool inside = false;
        LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
            if (message != kWake) return DefWindowProc(message, w, l);
            for (int item; queue.TakeFirst(item);) {
                handled.push_back(item);
                if (inside) handledInside.push_back(item);
                if (item != 1) continue;
                std::thread other([&] { Push(2); });
                other.join();
                inside = true;
                PumpMessages();
                inside = false;
            }
            return 0;
        }
    } window;
    ASSERT_TRUE(window.Create({u"modal", {0, 0, 10, 10}, false}));
    window.Push(1);
    PumpMessages();
    EXPECT_EQ(window.handled, (std::vector<int>{1, 2}));
    EXPECT_EQ(window.handledInside, (std::vector<int>{2}));
    window.Destroy();
}

}  // namespace
