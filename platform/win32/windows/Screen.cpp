// The host screen when the program's windows are real: the display itself is the screen. A
// bottom-most window of the screen size shows the head unit's background, the program's own
// windows are shown by the system above it, and a screenshot is read from the screen's device
// context. A hidden window titled like the portable screen's answers other processes'
// screenshot requests, and its timers write the timed and the per-change screenshots.
#include "platform/Screen.h"

#include <atomic>
#include <cstring>

#include "core/ScreenShots.h"
#include "host/ScreenCompose.h"
#include "win32/Dib.h"
#include "win32/Wide.h"

namespace plat {

using namespace detail;

namespace {

constexpr uintptr_t kTimedShotTimer = 1;
constexpr uintptr_t kFolderTimer = 2;
std::atomic<bool> g_bScreenStarted{false};

bool IsScreenSize(int w, int h) {
    return (w == 800 && h == 480) || (w == 1024 && h == 600);
}

// The screen's top left w x h, as the display shows it.
bool ReadScreen(Surface& out, int w, int h) {
    if (!out.Create(w, h)) return false;
    HDC screen = ::GetDC(nullptr);
    HDC mem = ::CreateCompatibleDC(screen);
    BITMAPINFO bmi = win32::TopDown32(w, h);
    void* bits = nullptr;
    HBITMAP dib = ::CreateDIBSection(screen, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = false;
    if (dib && bits) {
        HGDIOBJ old = ::SelectObject(mem, dib);
        ok = ::BitBlt(mem, 0, 0, w, h, screen, 0, 0, SRCCOPY) != 0;
        // Deselecting the bitmap also ends any batch of drawing, so its bits are complete.
        ::SelectObject(mem, old);
        const auto* src = static_cast<const uint32_t*>(bits);
        uint32_t* dst = out.Pixels();
        for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i) dst[i] = src[i] & 0x00FFFFFFu;
    }
    if (dib) ::DeleteObject(dib);
    ::DeleteDC(mem);
    ::ReleaseDC(nullptr, screen);
    return ok;
}

class BackgroundWindow : public Window {
public:
    Surface picture;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != WM_PAINT) return DefWindowProc(message, wParam, lParam);
        PaintStruct ps;
        if (Surface* s = BeginPaint(GetSafeHwnd(), ps);
            s && s->Width() == picture.Width() && s->Height() == picture.Height())
            std::memcpy(s->Pixels(), picture.Pixels(), picture.ByteSize());
        EndPaint(GetSafeHwnd(), ps);
        return 0;
    }
};

}  // namespace

class ScreenWindow;

struct HostScreen::Impl {
    ScreenOptions options;
    Surface picture;
    BackgroundWindow background;
    std::unique_ptr<ScreenWindow> window;
    ShotFolder folder;
    UINT screenshotMessage = 0;
    uint64_t compositions = 0;
    bool started = false, timedShotDone = false;

    bool Compose() {
        Surface now;
        if (!ReadScreen(now, options.width, options.height)) return false;
        ++compositions;
        const bool changed = picture.Width() != now.Width() ||
                             std::memcmp(now.Pixels(), picture.Pixels(), now.ByteSize()) != 0;
        picture = std::move(now);
        if (changed) folder.Offer(picture, GetTickCount());
        return changed;
    }

    bool WriteShot(const std::string& path) {
        Compose();
        const bool ok = WritePngFile(picture, path);
        TraceF(ok ? "screenshot written to %s" : "screenshot to %s failed", path.c_str());
        return ok;
    }
};

class ScreenWindow : public Window {
public:
    explicit ScreenWindow(HostScreen::Impl& screen) : m_screen(screen) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (m_screen.screenshotMessage && message == m_screen.screenshotMessage) {
            m_screen.Compose();
            return WriteScreenshotAnswer(m_screen.picture, uint32_t(wParam)) ? 1 : 0;
        }
        if (message == WM_TIMER && wParam == kTimedShotTimer) {
            KillTimer(GetSafeHwnd(), kTimedShotTimer);
            m_screen.timedShotDone = true;
            m_screen.WriteShot(m_screen.options.screenshotFile);
            return 0;
        }
        if (message == WM_TIMER && wParam == kFolderTimer) {
            m_screen.Compose();
            m_screen.folder.Flush(m_screen.picture, GetTickCount());
            return 0;
        }
        return DefWindowProc(message, wParam, lParam);
    }

private:
    HostScreen::Impl& m_screen;
};

HostScreen::HostScreen() : m_pImpl(std::make_unique<Impl>()) {}

HostScreen::~HostScreen() {
    Stop();
}

bool HostScreen::Start(const ScreenOptions& options) {
    Impl& s = *m_pImpl;
    if (s.started || !IsScreenSize(options.width, options.height)) return false;
    if (g_bScreenStarted.exchange(true)) return false;
    s.options = options;
    if (!options.screenshotDir.empty() &&
        !s.folder.Open(options.screenshotDir, options.screenshotsPerSecond)) {
        TraceF("cannot use the screenshot folder %s", options.screenshotDir.c_str());
        g_bScreenStarted = false;
        return false;
    }
    s.background.picture.Create(options.width, options.height);
    DrawHeadUnitBackground(s.background.picture);
    // Shown below everything without taking the foreground from the program's windows.
    s.background.Create({u"", Rect{0, 0, options.width, options.height}, false, false, Hwnd{}});
    SetWindowPos(s.background.GetSafeHwnd(), kHwndBottom, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    s.window = std::make_unique<ScreenWindow>(s);
    s.window->Create({kScreenWindowTitle, Rect{}, false, false, Hwnd{}});
    s.screenshotMessage = RegisterWindowMessage(kScreenshotMessage);
    if (!options.screenshotFile.empty())
        SetTimer(s.window->GetSafeHwnd(), kTimedShotTimer,
                 std::max<uint32_t>(1, options.screenshotAfterMs));
    if (s.folder.IsOpen())
        SetTimer(s.window->GetSafeHwnd(), kFolderTimer,
                 UINT(1000 / std::max(1, options.screenshotsPerSecond)));
    s.timedShotDone = false;
    s.started = true;
    return true;
}

void HostScreen::Stop() {
    Impl& s = *m_pImpl;
    if (!s.started) return;
    if (s.window) s.window->Destroy();
    s.window.reset();
    s.background.Destroy();
    s.started = false;
    g_bScreenStarted = false;
}

bool HostScreen::IsLive() const {
    return m_pImpl->started && m_pImpl->options.live;
}

bool HostScreen::Compose() {
    return m_pImpl->started && m_pImpl->Compose();
}

// The display composes the whole screen every time here.
bool HostScreen::ComposeWholeScreen() {
    return Compose();
}

const Surface& HostScreen::Picture() const {
    return m_pImpl->picture;
}

uint64_t HostScreen::Compositions() const {
    return m_pImpl->compositions;
}

bool HostScreen::WriteScreenshot(const std::string& path) {
    return m_pImpl->started && m_pImpl->WriteShot(path);
}

// The system runs the loop: nothing to do when it is idle.
uint32_t HostScreen::Idle() {
    return UINT32_MAX;
}

// As the display would deliver it: to the window under the point, in its client coordinates.
bool HostScreen::InjectPointer(PointerAction action, int x, int y, int clicks) {
    if (!m_pImpl->started) return false;
    POINT p{x, y};
    HWND target = ::WindowFromPoint(p);
    if (!target) return false;
    ::ScreenToClient(target, &p);
    UINT message = WM_MOUSEMOVE;
    WPARAM keys = MK_LBUTTON;
    if (action == PointerAction::Down) message = clicks >= 2 ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
    if (action == PointerAction::Up) message = WM_LBUTTONUP, keys = 0;
    return ::PostMessageW(target, message, keys, MAKELPARAM(p.x, p.y)) != 0;
}

bool HostScreen::InjectClose() {
    if (!m_pImpl->started) return false;
    RequestQuit();
    return true;
}

bool HostScreen::WaitLive(uint32_t) {
    return IsLive();
}

bool HostScreen::ReadLive(Surface& out, uint32_t) {
    return m_pImpl->started && ReadScreen(out, m_pImpl->options.width, m_pImpl->options.height);
}

}  // namespace plat
