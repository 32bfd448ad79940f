// The live window on SDL: every SDL call but SDL_PushEvent is made on the window's thread.
// SDL_WaitEventTimeout wakes for the event Wake pushes, or at the latest after kEventWaitMs.
#include "host/ScreenLive.h"

#include <SDL.h>

#include <algorithm>

#include "platform/Host.h"
#include "platform/Text.h"
#include "platform/Trace.h"

namespace plat::detail {

namespace {
// SDL waits at most this long for an event before it looks at the stop flag again.
constexpr int kEventWaitMs = 100;
// Our pixels read as 32-bit words 0x00RRGGBB: SDL's RGB888.
constexpr Uint32 kOurFormat = SDL_PIXELFORMAT_RGB888;
}  // namespace

void LiveWindow::Wake() {
    if (!m_bOpen) return;
    SDL_Event e{};
    e.type = m_nWakeEvent;
    SDL_PushEvent(&e);
}

bool LiveWindow::Inject(PointerAction action, int x, int y, int clicks) {
    if (!m_bOpen) return false;
    SDL_Event e{};
    if (action == PointerAction::Move) {
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = m_nWindowId;
        e.motion.state = SDL_BUTTON_LMASK;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.type = action == PointerAction::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = m_nWindowId;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = action == PointerAction::Down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = Uint8(std::clamp(clicks, 0, 255));
        e.button.x = x;
        e.button.y = y;
    }
    return SDL_PushEvent(&e) == 1;
}

bool LiveWindow::InjectClose() {
    if (!m_bOpen) return false;
    SDL_Event e{};
    e.type = SDL_QUIT;
    return SDL_PushEvent(&e) == 1;
}

bool LiveWindow::Open() {
    // The host backend turns signals into a close request itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The picture is copied into the window's own framebuffer; no GL renderer is needed.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        TraceF("no live screen: %s", SDL_GetError());
        return false;
    }
    const std::string title = Format("TRIP head unit %dx%d", m_nWidth, m_nHeight);
    SDL_Window* window =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, m_nWidth,
                         m_nHeight, SDL_WINDOW_SHOWN);
    if (!window) {
        TraceF("no live screen: %s", SDL_GetError());
        SDL_Quit();
        return false;
    }
    m_pWindow = window;
    m_nWindowId = SDL_GetWindowID(window);
    m_nWakeEvent = SDL_RegisterEvents(1);
    m_bOpen = true;
    return true;
}

void LiveWindow::Close() {
    m_bOpen = false;
    SDL_DestroyWindow(static_cast<SDL_Window*>(m_pWindow.load()));
    m_pWindow = nullptr;
    SDL_Quit();
}

void LiveWindow::Loop() {
    while (!m_bStop) {
        PumpEvents();
        Serve();
    }
}

void LiveWindow::PumpEvents() {
    SDL_Event e;
    if (!SDL_WaitEventTimeout(&e, kEventWaitMs)) return;
    do {
        HandleEvent(&e);
    } while (SDL_PollEvent(&e));
}

void LiveWindow::HandleEvent(const void* event) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(event);
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT || !m_sink) return;
            m_sink(e.type == SDL_MOUSEBUTTONDOWN ? PointerAction::Down : PointerAction::Up,
                   e.button.x, e.button.y, e.button.clicks);
            return;
        case SDL_MOUSEMOTION:
            if ((e.motion.state & SDL_BUTTON_LMASK) && m_sink)
                m_sink(PointerAction::Move, e.motion.x, e.motion.y, 0);
            return;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED)
                SDL_UpdateWindowSurface(static_cast<SDL_Window*>(m_pWindow.load()));
            return;
        case SDL_QUIT:
            Trace("live screen closed: ending the program");
            RequestQuit();
            return;
        default:
            return;
    }
}

bool LiveWindow::DrawFrame() {
    SDL_Window* window = static_cast<SDL_Window*>(m_pWindow.load());
    {
        std::lock_guard lock(m_mutex);
        m_bFrameReady = false;
        SDL_Surface* target = SDL_GetWindowSurface(window);
        if (!target) return false;
        const int w = std::min(m_nWidth, target->w), h = std::min(m_nHeight, target->h);
        if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
        // Rows of the picture are m_nWidth apart; only the overlapping part is converted.
        SDL_ConvertPixels(w, h, kOurFormat, m_frame.data(), m_nWidth * 4, target->format->format,
                          target->pixels, target->pitch);
        if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    }
    SDL_UpdateWindowSurface(window);
    return true;
}

std::vector<uint32_t> LiveWindow::ReadPixels() {
    std::vector<uint32_t> pixels(size_t(m_nWidth) * m_nHeight, 0);
    SDL_Surface* source = SDL_GetWindowSurface(static_cast<SDL_Window*>(m_pWindow.load()));
    if (!source) return pixels;
    const int w = std::min(m_nWidth, source->w), h = std::min(m_nHeight, source->h);
    if (SDL_MUSTLOCK(source)) SDL_LockSurface(source);
    SDL_ConvertPixels(w, h, source->format->format, source->pixels, source->pitch, kOurFormat,
                      pixels.data(), m_nWidth * 4);
    if (SDL_MUSTLOCK(source)) SDL_UnlockSurface(source);
    return pixels;
}

}  // namespace plat::detail
