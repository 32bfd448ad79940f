// The live window's thread and its handshakes with the screen's thread, the same on every
// backend; the window itself is the backend's (host/ScreenLive.cpp, win32/ScreenLive.cpp).
#include <algorithm>
#include <chrono>
#include <utility>

#include "host/ScreenLive.h"

namespace plat::detail {

bool LiveWindow::Start(int width, int height, PointerSink sink) {
    if (IsRunning() || width <= 0 || height <= 0) return false;
    m_nWidth = width;
    m_nHeight = height;
    m_sink = std::move(sink);
    m_bStop = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void LiveWindow::Stop() {
    if (!m_thread.joinable()) return;
    {
        std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    m_cv.notify_all();
    Wake();
    m_thread.join();
}

void LiveWindow::Present(const Surface& picture) {
    // The window's rows are m_nWidth apart: a picture of another size would be read past.
    if (!picture.IsValid() || picture.Width() != m_nWidth || picture.Height() != m_nHeight) return;
    {
        std::lock_guard lock(m_mutex);
        m_frame.assign(picture.Pixels(), picture.Pixels() + size_t(m_nWidth) * m_nHeight);
        m_bFrameReady = true;
    }
    m_cv.notify_all();
    Wake();
}

bool LiveWindow::WaitOpen(uint32_t timeoutMs) {
    std::unique_lock lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return m_bShown || m_bFailed;
    }) && m_bShown;
}

bool LiveWindow::ReadBack(Surface& out, uint32_t timeoutMs) {
    std::unique_lock lock(m_mutex);
    if (!m_bShown) return false;
    m_bReadWanted = true;
    m_bReadDone = false;
    lock.unlock();
    Wake();
    lock.lock();
    if (!m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_bReadDone; }))
        return false;
    if (!out.Create(m_nWidth, m_nHeight)) return false;
    std::copy(m_readPixels.begin(), m_readPixels.end(), out.Pixels());
    return true;
}

void LiveWindow::Run() {
    // The window opens with the first picture, so that it never shows an empty one.
    {
        std::unique_lock lock(m_mutex);
        m_cv.wait(lock, [&] { return m_bFrameReady || m_bStop; });
        if (m_bStop) return;
    }
    if (!Open()) {
        std::lock_guard lock(m_mutex);
        m_bFailed = true;
        m_cv.notify_all();
        return;
    }
    Loop();
    Close();
}

void LiveWindow::Serve() {
    bool frame = false, read = false;
    {
        std::lock_guard lock(m_mutex);
        frame = m_bFrameReady;
        read = m_bReadWanted;
    }
    if (frame) ShowFrame();
    if (read) AnswerReadBack();
}

void LiveWindow::ShowFrame() {
    if (!DrawFrame()) return;
    std::lock_guard lock(m_mutex);
    if (!m_bShown) {
        m_bShown = true;
        m_cv.notify_all();
    }
}

void LiveWindow::AnswerReadBack() {
    std::vector<uint32_t> pixels = ReadPixels();
    std::lock_guard lock(m_mutex);
    m_readPixels = std::move(pixels);
    m_bReadWanted = false;
    m_bReadDone = true;
    m_cv.notify_all();
}

}  // namespace plat::detail
