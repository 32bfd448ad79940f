// Internal to the host backends: the live window of the host screen. One thread of its own
// owns the window: it opens it when the first picture arrives, shows each new picture, and
// hands left-button events to a sink. The thread and its handshakes are shared
// (core/LiveWindow.cpp); each backend supplies the window itself (host/ScreenLive.cpp on SDL,
// win32/ScreenLive.cpp on Win32).
//
// Threads: Start and Stop on one thread (the screen's); Present, Inject, WaitOpen and ReadBack
// from any thread. Stop blocks until the window's thread ended.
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
    // Called on the window's thread with window coordinates.
    using PointerSink = std::function<void(PointerAction, int x, int y, int clicks)>;

    ~LiveWindow() { Stop(); }
    bool Start(int width, int height, PointerSink sink);
    void Stop();
    bool IsRunning() const { return m_thread.joinable(); }

    // Shows the picture (copied); the first one opens the window.
    void Present(const Surface& picture);
    // Queues a left-button event for the window, as if the user made it there.
    bool Inject(PointerAction action, int x, int y, int clicks);
    // Queues what the system sends when the user closes the window.
    bool InjectClose();
    // Real time. True once the window is open and has shown a picture.
    bool WaitOpen(uint32_t timeoutMs);
    // What the window shows now (read from the window on its thread).
    bool ReadBack(Surface& out, uint32_t timeoutMs);

private:
    friend struct LiveWindowAccess;  // the Win32 window procedure
    // Shared, on the window's thread.
    void Run();
    // Shows a waiting picture, then answers a waiting read-back; what every wake leads to.
    void Serve();
    void ShowFrame();
    void AnswerReadBack();

    // The backend's own, on the window's thread except Wake.
    bool Open();
    void Close();
    // Handles the window's events until m_bStop, calling Serve after each wake.
    void Loop();
    // Puts m_frame on the window and clears m_bFrameReady; false if it could not.
    bool DrawFrame();
    // What the window shows, m_nWidth * m_nHeight words 0x00RRGGBB.
    std::vector<uint32_t> ReadPixels();
    // Any thread: makes the window's thread look at the flags (Serve, m_bStop).
    void Wake();
    // SDL only.
    void PumpEvents();
    void HandleEvent(const void* event);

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
    // Set by Stop, read by the window's thread.
    std::atomic<bool> m_bStop{false};
    // Set by the window's thread once the window is open (SDL's id and wake event before it),
    // read by Inject and Wake.
    std::atomic<bool> m_bOpen{false};
    std::atomic<uint32_t> m_nWindowId{0};
    std::atomic<uint32_t> m_nWakeEvent{0};
    // Written by the window's own thread; the Win32 window is posted to from others.
    std::atomic<void*> m_pWindow{nullptr};
};

}  // namespace plat::detail
