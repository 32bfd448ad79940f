// Internal to the host backend: the live SDL window of the host screen. One thread of its own
// makes every SDL call except SDL_PushEvent: it opens the window when the first picture
// arrives, shows each new picture, and hands left-button events to a sink.
//
// Threads: Start and Stop on one thread (the window thread); Present, Inject, WaitOpen and
// ReadBack from any thread. Stop blocks until the SDL thread ended.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Screen.h"
#include "platform/Surface.h"

namespace plat::detail {

struct LiveWindowAccess;

class LiveWindow {
public:
    // Called on the SDL thread with window coordinates.
    using PointerSink = std::function<void(PointerAction, int x, int y, int clicks)>;

    ~LiveWindow() { Stop(); }
    bool Start(int width, int height, PointerSink sink);
    void Stop();
    bool IsRunning() const { return m_thread.joinable(); }

    // Shows the picture (copied); the first one opens the window.
    void Present(const Surface& picture);
    // Pushes a left-button event into SDL's queue, as if it came from the window.
    bool Inject(PointerAction action, int x, int y, int clicks);
    // Pushes the quit event SDL makes when the user closes the window.
    bool InjectClose();
    // Real time. True once the window is open and has shown a picture.
    bool WaitOpen(uint32_t timeoutMs);
    // What the window shows now (read from its surface on the SDL thread).
    bool ReadBack(Surface& out, uint32_t timeoutMs);

private:
    friend struct LiveWindowAccess;  // the Win32 window procedure
    void Run();
    bool Open();
    void Close();
    void PumpEvents();
    void HandleEvent(const void* event);
    void ShowFrame();
    void AnswerReadBack();
    void Wake();

    int m_nWidth = 0, m_nHeight = 0;
    PointerSink m_sink;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    // Guarded by m_mutex.
    std::vector<uint32_t> m_frame;
    bool m_bFrameReady = false;
    bool m_bShown = false;
    bool m_bFailed = false;
    bool m_bReadWanted = false;
    bool m_bReadDone = false;
    std::vector<uint32_t> m_readPixels;
    // Set by the SDL thread once SDL runs, read by Inject and Wake.
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bOpen{false};
    std::atomic<uint32_t> m_nWindowId{0};
    std::atomic<uint32_t> m_nWakeEvent{0};
    // Written by the window's own thread; the Win32 window is posted to from others.
    std::atomic<void*> m_pWindow{nullptr};
};

}  // namespace plat::detail
