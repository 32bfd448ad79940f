#include "core/WindowSystem.h"

#include <algorithm>
#include <chrono>

#include "core/DesktopPointer.h"
#include "core/HostState.h"
#include "platform/Clock.h"
#include "platform/Trace.h"

namespace plat::detail {

namespace {
// How often a blocked GetMessage looks at the clock when it is not the real one.
constexpr auto kVirtualPoll = std::chrono::milliseconds(5);
}  // namespace

WindowSystem& WindowSystem::Get() {
    static WindowSystem system;
    return system;
}

bool WindowSystem::IsLocal(Hwnd hwnd) {
    return uint32_t(hwnd.value >> 32) == ProcessId();
}

Hwnd WindowSystem::MakeHwnd(uint32_t id) {
    return Hwnd{(uint64_t(ProcessId()) << 32) | id};
}

ThreadQueue& WindowSystem::QueueOf(ThreadId thread) {
    return m_queues[thread];
}

void WindowSystem::Wake(ThreadId thread) {
    auto it = m_queues.find(thread);
    if (it != m_queues.end()) it->second.cv.notify_all();
}

Hwnd WindowSystem::Add(Window* obj, const Window::CreateParams& params) {
    std::lock_guard lock(m_mutex);
    const uint32_t id = m_nNextId++;
    WindowRec& rec = m_windows[id];
    rec.obj = obj;
    rec.thread = CurrentThreadId();
    rec.title = params.title;
    rec.rect = params.rect;
    rec.visible = params.visible;
    rec.topMost = params.topMost;
    rec.owner = params.owner;
    // A window that starts visible is painted like one that is shown later.
    if (rec.visible) rec.invalid = {0, 0, rec.rect.Width(), rec.rect.Height()}, rec.erase = true;
    QueueOf(rec.thread);
    m_zOrder.push_back(id);
    Raise(id, true);
    if (rec.visible) DamageLocked(rec.rect);
    ScreenChanged();
    return MakeHwnd(id);
}

void WindowSystem::Remove(Hwnd hwnd) {
    std::lock_guard lock(m_mutex);
    const uint32_t id = LocalId(hwnd);
    if (auto it = m_windows.find(id); it != m_windows.end() && it->second.visible)
        DamageLocked(it->second.rect);
    m_windows.erase(id);
    std::erase(m_zOrder, id);
    if (foreground == hwnd) foreground = Hwnd{};
    ScreenChanged();
}

Window* WindowSystem::Find(Hwnd hwnd) {
    std::lock_guard lock(m_mutex);
    if (!IsLocal(hwnd)) return nullptr;
    auto it = m_windows.find(LocalId(hwnd));
    return it == m_windows.end() ? nullptr : it->second.obj;
}

// Moves a window to the top (or bottom) of its band: top-most windows stay above the others.
bool WindowSystem::Raise(uint32_t id, bool toTop) {
    auto it = m_windows.find(id);
    if (it == m_windows.end()) return false;
    const std::vector<uint32_t> before = m_zOrder;
    std::erase(m_zOrder, id);
    const bool topMost = it->second.topMost;
    auto isTopMost = [&](uint32_t other) { return m_windows[other].topMost; };
    if (toTop) {
        // Insert below the first window of a higher band.
        auto pos = std::find_if(m_zOrder.begin(), m_zOrder.end(),
                                [&](uint32_t o) { return !topMost && isTopMost(o); });
        m_zOrder.insert(pos, id);
    } else {
        auto pos = std::find_if(m_zOrder.begin(), m_zOrder.end(),
                                [&](uint32_t o) { return !topMost || isTopMost(o); });
        m_zOrder.insert(pos, id);
    }
    KeepOwnedAbove();
    // Only windows that changed places can show differently, and only inside their own
    // rectangles; a raise that keeps the order (a window already on top) changes nothing.
    bool changed = false;
    for (size_t i = 0; i < m_zOrder.size(); ++i)
        if (i >= before.size() || before[i] != m_zOrder[i]) {
            changed = true;
            if (const WindowRec& moved = m_windows[m_zOrder[i]]; moved.visible)
                DamageLocked(moved.rect);
        }
    if (changed) ScreenChanged();
    return changed;
}

void WindowSystem::DamageWholeScreen() {
    std::lock_guard lock(m_mutex);
    m_bDamageWholeScreen = true;
}

WindowSystem::ScreenDamage WindowSystem::TakeDamage() {
    std::lock_guard lock(m_mutex);
    const ScreenDamage taken{m_damage, m_bDamageWholeScreen};
    m_damage = Rect{};
    m_bDamageWholeScreen = false;
    return taken;
}

// As on the target, an owned window stays above its owner, in the owner's band or higher: a
// dialog never disappears under the window that owns it when that window comes forward.
void WindowSystem::KeepOwnedAbove() {
    // Each pass moves one window; an owner chain of any length settles within size² passes.
    for (size_t pass = 0; pass < m_zOrder.size() * m_zOrder.size() + 1; ++pass) {
        bool moved = false;
        for (size_t i = 0; i < m_zOrder.size() && !moved; ++i) {
            WindowRec& rec = m_windows[m_zOrder[i]];
            if (!rec.owner || !IsLocal(rec.owner)) continue;
            const uint32_t ownerId = LocalId(rec.owner);
            const auto owner = std::find(m_zOrder.begin(), m_zOrder.end(), ownerId);
            if (owner == m_zOrder.end() || ownerId == m_zOrder[i]) continue;
            if (m_windows[ownerId].topMost) rec.topMost = true;
            const size_t ownerIndex = size_t(owner - m_zOrder.begin());
            if (i > ownerIndex) continue;
            const uint32_t id = m_zOrder[i];
            m_zOrder.erase(m_zOrder.begin() + ptrdiff_t(i));
            m_zOrder.insert(m_zOrder.begin() + ptrdiff_t(ownerIndex), id);  // just above it
            moved = true;
        }
        if (!moved) return;
    }
}

std::vector<Hwnd> WindowSystem::ZOrder() {
    std::lock_guard lock(m_mutex);
    std::vector<Hwnd> out;
    for (uint32_t id : m_zOrder)
        if (m_windows[id].visible) out.push_back(MakeHwnd(id));
    return out;
}

Hwnd WindowSystem::FindLocal(WStringView title) {
    std::lock_guard lock(m_mutex);
    for (auto& [id, rec] : m_windows)
        if (rec.title == title) return MakeHwnd(id);
    return Hwnd{};
}

bool WindowSystem::Post(Hwnd hwnd, const Msg& msg) {
    if (IsSendOnly(msg.message)) return false;
    std::lock_guard lock(m_mutex);
    auto it = m_windows.find(LocalId(hwnd));
    if (!IsLocal(hwnd) || it == m_windows.end()) return false;
    ThreadQueue& q = QueueOf(it->second.thread);
    q.posted.push_back(msg);
    q.cv.notify_all();
    return true;
}

void WindowSystem::PostToAllLocal(const Msg& msg) {
    if (IsSendOnly(msg.message)) return;
    std::lock_guard lock(m_mutex);
    for (auto& [id, rec] : m_windows) {
        ThreadQueue& q = QueueOf(rec.thread);
        Msg m = msg;
        m.hwnd = MakeHwnd(id);
        q.posted.push_back(m);
        q.cv.notify_all();
    }
}

// Runs one message sent to the calling thread, if any. The lock is released around the call.
bool WindowSystem::DispatchOneSent(std::unique_lock<std::mutex>& lock) {
    ThreadQueue& q = QueueOf(CurrentThreadId());
    if (q.sent.empty()) return false;
    std::shared_ptr<SentMessage> sm = q.sent.front();
    q.sent.pop_front();
    auto it = m_windows.find(LocalId(sm->msg.hwnd));
    Window* obj = it == m_windows.end() ? nullptr : it->second.obj;
    lock.unlock();
    LRESULT result = 0;
    if (obj) {
        LPARAM l = sm->msg.lParam;
        if (sm->msg.message == WM_COPYDATA) l = reinterpret_cast<LPARAM>(&sm->copy);
        result = obj->WindowProc(sm->msg.message, sm->msg.wParam, l);
    }
    lock.lock();
    sm->result = result;
    sm->done = true;
    Wake(sm->sender);
    return true;
}

LRESULT WindowSystem::Send(Hwnd hwnd, UINT message, WPARAM w, LPARAM l,
                           const std::vector<uint8_t>* copyBytes, uintptr_t dwData) {
    std::unique_lock lock(m_mutex);
    auto it = m_windows.find(LocalId(hwnd));
    if (!IsLocal(hwnd) || it == m_windows.end()) return 0;
    auto sm = std::make_shared<SentMessage>();
    sm->msg = {hwnd, message, w, l};
    sm->sender = CurrentThreadId();
    if (copyBytes) {
        sm->bytes = *copyBytes;
        sm->copy = {dwData, uint32_t(sm->bytes.size()), sm->bytes.data()};
    }
    if (it->second.thread == sm->sender) {
        Window* obj = it->second.obj;
        lock.unlock();
        if (message == WM_COPYDATA) l = reinterpret_cast<LPARAM>(&sm->copy);
        return obj->WindowProc(message, w, l);
    }
    ThreadQueue& target = QueueOf(it->second.thread);
    target.sent.push_back(sm);
    target.cv.notify_all();
    // While waiting, handle what other threads send to this one, so two threads sending to
    // each other cannot deadlock.
    ThreadQueue& own = QueueOf(sm->sender);
    while (!sm->done) {
        if (DispatchOneSent(lock)) continue;
        own.cv.wait_for(lock, std::chrono::milliseconds(50));
        if (!sm->done && m_windows.find(LocalId(hwnd)) == m_windows.end()) break;  // receiver gone
    }
    return sm->result;
}

bool WindowSystem::TakeDueTimer(Msg& msg, const uint32_t* horizon) {
    const ThreadId self = CurrentThreadId();
    const uint32_t now = GetTickCount();
    const uint32_t limit = horizon ? *horizon : now;
    WindowRec* best = nullptr;
    TimerRec* bestTimer = nullptr;
    uint32_t bestId = 0;
    for (auto& [id, rec] : m_windows) {
        if (rec.thread != self) continue;
        for (TimerRec& t : rec.timers) {
            if (!TickReached(now, t.due) || !TickReached(limit, t.due)) continue;
            const bool earlier = !bestTimer || int32_t(t.due - bestTimer->due) < 0 ||
                                 (t.due == bestTimer->due && t.seq < bestTimer->seq);
            if (earlier) best = &rec, bestTimer = &t, bestId = id;
        }
    }
    if (!best) return false;
    bestTimer->due = now + bestTimer->period;
    bestTimer->seq = ++m_nTimerSeq;
    msg = {MakeHwnd(bestId), WM_TIMER, bestTimer->id, 0};
    return true;
}

bool WindowSystem::TakePaint(Msg& msg) {
    const ThreadId self = CurrentThreadId();
    for (auto& [id, rec] : m_windows) {
        if (rec.thread == self && !rec.invalid.IsEmpty()) {
            msg = {MakeHwnd(id), WM_PAINT, 0, 0};
            return true;
        }
    }
    return false;
}

bool WindowSystem::Peek(Msg& msg, bool remove, const uint32_t* timerHorizon) {
    std::unique_lock lock(m_mutex);
    while (DispatchOneSent(lock)) {
    }
    ThreadQueue& q = QueueOf(CurrentThreadId());
    if (!q.posted.empty()) {
        msg = q.posted.front();
        if (remove) q.posted.pop_front();
        return true;
    }
    if (q.quit) {
        msg = {Hwnd{}, WM_QUIT, WPARAM(q.quitCode), 0};
        if (remove) q.quit = false;
        return true;
    }
    // Paint and timer messages are made when asked for; a peek without removal must not
    // consume a timer period, so it only looks.
    if (TakePaint(msg)) return true;
    if (!remove) {
        uint32_t due;
        lock.unlock();
        if (NextTimerDue(due) && TickReached(GetTickCount(), due)) {
            msg = {Hwnd{}, WM_TIMER, 0, 0};
            return true;
        }
        return false;
    }
    return TakeDueTimer(msg, timerHorizon);
}

bool WindowSystem::NextTimerDue(uint32_t& due) {
    std::lock_guard lock(m_mutex);
    const ThreadId self = CurrentThreadId();
    bool any = false;
    for (auto& [id, rec] : m_windows) {
        if (rec.thread != self) continue;
        for (const TimerRec& t : rec.timers) {
            if (!any || int32_t(t.due - due) < 0) due = t.due;
            any = true;
        }
    }
    return any;
}

void WindowSystem::SetIdleHook(ThreadId thread, IdleHook hook) {
    std::lock_guard lock(m_mutex);
    m_idleThread = hook ? thread : 0;
    m_pIdleHook = hook ? std::make_shared<IdleHook>(std::move(hook)) : nullptr;
}

// Runs the idle hook when it belongs to the calling thread; the longest wait it allows.
uint32_t WindowSystem::RunIdleHook() {
    std::shared_ptr<IdleHook> hook;
    {
        std::lock_guard lock(m_mutex);
        if (m_idleThread == CurrentThreadId()) hook = m_pIdleHook;
    }
    return hook ? (*hook)() : UINT32_MAX;
}

// Blocks until the calling thread has something to do: a message, a paint, a due timer.
bool WindowSystem::WaitMessage() {
    for (;;) {
        Msg probe;
        if (Peek(probe, false)) return true;
        const uint32_t idleWait = RunIdleHook();
        uint32_t due = 0;
        const bool hasTimer = NextTimerDue(due);
        std::unique_lock lock(m_mutex);
        ThreadQueue& q = QueueOf(CurrentThreadId());
        if (!q.posted.empty() || !q.sent.empty() || q.quit) continue;
        auto wait = std::chrono::milliseconds(1000);
        if (hasTimer) {
            const int32_t left = int32_t(due - GetTickCount());
            wait = std::chrono::milliseconds(std::max(left, 0));
        }
        if (!IsRealClock()) wait = std::min(wait, kVirtualPoll);
        if (idleWait != UINT32_MAX) wait = std::min(wait, std::chrono::milliseconds(idleWait));
        q.cv.wait_for(lock, wait);
    }
}

void WindowSystem::PostQuit(int code) {
    std::lock_guard lock(m_mutex);
    ThreadQueue& q = QueueOf(CurrentThreadId());
    q.quit = true;
    q.quitCode = code;
}

Surface* SizedSurface(WindowRec& rec) {
    const int width = rec.rect.Width(), height = rec.rect.Height();
    if (width <= 0 || height <= 0) {
        rec.surface.Release();  // nothing of it can show
        return nullptr;
    }
    if (rec.surface.Width() != width || rec.surface.Height() != height)
        rec.surface.Create(width, height);
    return &rec.surface;
}

IpcHandlers WindowSystemIpcHandlers() {
    IpcHandlers h;
    h.post = [](Hwnd hwnd, UINT message, WPARAM w, LPARAM l) {
        if (hwnd == kHwndBroadcast)
            WindowSystem::Get().PostToAllLocal({hwnd, message, w, l});
        else
            WindowSystem::Get().Post(hwnd, {hwnd, message, w, l});
    };
    h.send = [](Hwnd hwnd, UINT message, WPARAM w, LPARAM l, Hwnd from, uintptr_t dwData,
                const std::vector<uint8_t>* data) -> LRESULT {
        if (message == WM_COPYDATA)
            return WindowSystem::Get().Send(hwnd, message, WPARAM(from.value), 0, data, dwData);
        return WindowSystem::Get().Send(hwnd, message, w, l, nullptr, 0);
    };
    h.find = [](WStringView title) { return WindowSystem::Get().FindLocal(title); };
    h.pointer = [](Hwnd target, PointerAction action, int x, int y, int clicks) {
        DeliverPointer(target, action, x, y, clicks);
    };
    return h;
}

}  // namespace plat::detail
