// Internal to the platform layer: the window table and the per-thread message queues behind
// Window.h. One instance per process, guarded by one mutex; window procedures always run
// without that mutex held.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/Ipc.h"
#include "platform/Resources.h"
#include "platform/Surface.h"
#include "platform/Sync.h"
#include "platform/Window.h"

namespace plat::detail {

struct TimerRec {
    uintptr_t id = 0;
    uint32_t period = 0;
    uint32_t due = 0;
    uint64_t seq = 0;  // setting order, breaks ties between timers due at the same tick
};

struct WindowRec {
    Window* obj = nullptr;
    ThreadId thread = 0;
    WString title;
    Rect rect;  // screen coordinates
    bool visible = false;
    bool topMost = false;
    Hwnd owner;
    const Icon* iconBig = nullptr;
    const Icon* iconSmall = nullptr;
    std::vector<TimerRec> timers;
    Rect invalid;  // client coordinates; empty when valid
    bool erase = false;
    Surface surface;  // backing store, resized to the client size on the window's thread
};

// A message sent from another thread, waiting for its result.
struct SentMessage {
    Msg msg;
    ThreadId sender = 0;
    LRESULT result = 0;
    bool done = false;
    // WM_COPYDATA: the receiver's copy of the record and bytes.
    CopyDataStruct copy;
    std::vector<uint8_t> bytes;
};

struct ThreadQueue {
    std::deque<Msg> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;
    bool quit = false;
    int quitCode = 0;
    std::condition_variable cv;
};

// Messages that can only be sent, never posted: the copy-data record exists only while a send
// is handled. Every way into a queue refuses them, also posts that arrive from another process
// whose sender did not go through this layer.
constexpr bool IsSendOnly(UINT message) {
    return message == WM_COPYDATA;
}

class WindowSystem {
public:
    static WindowSystem& Get();

    Hwnd Add(Window* obj, const Window::CreateParams& params);
    void Remove(Hwnd hwnd);
    Window* Find(Hwnd hwnd);

    // Both refuse send-only messages (nothing is queued).
    bool Post(Hwnd hwnd, const Msg& msg);
    void PostToAllLocal(const Msg& msg);
    LRESULT Send(Hwnd hwnd, UINT message, WPARAM w, LPARAM l, const std::vector<uint8_t>* copyBytes,
                 uintptr_t dwData);
    // `timerHorizon`, when given, leaves timers due after that tick in place (a pump that
    // only dispatches what was due when it began).
    bool Peek(Msg& msg, bool remove, const uint32_t* timerHorizon = nullptr);
    bool WaitMessage();  // false once WM_QUIT is due
    void PostQuit(int code);
    bool NextTimerDue(uint32_t& due);

    // A function run on one thread each time that thread has nothing to dispatch and is about
    // to wait (the host screen composes there, on the thread that owns the windows). It
    // returns how long, in ms, the thread may then wait at most before running it again. One
    // hook at a time; an empty function removes it. Run without the table lock held.
    using IdleHook = std::function<uint32_t()>;
    void SetIdleHook(ThreadId thread, IdleHook hook);

    // Everything below takes the table lock itself.
    template <typename F>
    auto WithWindow(Hwnd hwnd, F&& f) -> decltype(f(std::declval<WindowRec&>())) {
        std::lock_guard lock(m_mutex);
        auto it = m_windows.find(LocalId(hwnd));
        using R = decltype(f(std::declval<WindowRec&>()));
        if (it == m_windows.end() || !IsLocal(hwnd)) return R{};
        return f(it->second);
    }
    void Wake(ThreadId thread);
    std::vector<Hwnd> ZOrder();
    // Whether the order changed (a window already in its place stays, and nothing shows it).
    bool Raise(uint32_t id, bool toTop);
    Hwnd FindLocal(WStringView title);

    // Counts every change that can alter what the screen shows: windows made, removed, moved,
    // shown, hidden or raised, and every hand-out of a window's surface for drawing. The host
    // screen composes only when it moved on. Any thread; no lock.
    void ScreenChanged() { m_nScreenChanges.fetch_add(1, std::memory_order_relaxed); }
    uint64_t ScreenChanges() const { return m_nScreenChanges.load(std::memory_order_relaxed); }

    // The screen rectangle those changes can have altered since the host screen last took it,
    // so a compose redraws only there: a paint's invalid rectangle (a paint draws only inside
    // it, as the target clips it), a surface handed out whole, old and new places of a window
    // moved, shown, hidden or raised. A change whose place is not known (a message box) marks
    // the whole screen. DamageLocked wants the table lock held.
    void DamageLocked(const Rect& screenRect) { m_damage = Union(m_damage, screenRect); }
    void DamageWholeScreen();
    struct ScreenDamage {
        Rect rect;
        bool wholeScreen = false;
    };
    ScreenDamage TakeDamage();

    static bool IsLocal(Hwnd hwnd);
    static uint32_t LocalId(Hwnd hwnd) { return uint32_t(hwnd.value & 0xFFFFFFFFu); }
    static Hwnd MakeHwnd(uint32_t id);

    // The table, guarded by m_mutex. Internal to the platform layer, so the public window
    // functions work on it directly.
    std::mutex m_mutex;
    Hwnd foreground;
    std::map<uint32_t, WindowRec> m_windows;
    uint64_t m_nTimerSeq = 0;

private:
    ThreadQueue& QueueOf(ThreadId thread);  // lock held
    bool DispatchOneSent(std::unique_lock<std::mutex>& lock);
    bool TakeDueTimer(Msg& msg, const uint32_t* horizon);  // lock held
    bool TakePaint(Msg& msg);                              // lock held
    uint32_t RunIdleHook();                                // lock not held
    void KeepOwnedAbove();                                 // lock held

    std::map<ThreadId, ThreadQueue> m_queues;
    std::vector<uint32_t> m_zOrder;  // bottom to top
    uint32_t m_nNextId = 0x100;
    ThreadId m_idleThread = 0;
    std::shared_ptr<IdleHook> m_pIdleHook;
    std::atomic<uint64_t> m_nScreenChanges{0};
    Rect m_damage;  // guarded by m_mutex
    bool m_bDamageWholeScreen = false;
};

// The window's backing surface at its client size, made or remade (black) when the size
// differs, so a window that shrinks gives the memory back; released, and nullptr, for an empty
// client. Table lock held, on the window's thread.
Surface* SizedSurface(WindowRec& rec);

// BeginPaint for a window that draws nothing itself (the default paint): the update region is
// taken, and a surface is sized only if the window already has one. Its result may be nullptr.
Surface* BeginPaintWithout(Hwnd hwnd, PaintStruct& ps);

// Called by the host backend once at start-up so that messages from other processes reach
// local windows.
IpcHandlers WindowSystemIpcHandlers();

}  // namespace plat::detail
