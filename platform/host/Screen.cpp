// The host screen: composition on the window thread, its hidden window for pointer events and
// screenshot requests, the screenshot options and the live window.
#include "platform/Screen.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "core/DesktopPointer.h"
#include "core/HostState.h"
#include "core/ScreenShots.h"
#include "core/WindowSystem.h"
#include "host/DesktopWindows.h"
#include "host/ScreenCompose.h"
#include "host/ScreenInput.h"
#include "host/ScreenLive.h"
#include "platform/Clock.h"
#include "platform/Trace.h"
#include "platform/WakeQueue.h"
#include "platform/Window.h"

namespace plat {

using namespace detail;

namespace {
// Composition at idle time is limited to this period; a burst of messages is composed once.
constexpr uint32_t kComposeIntervalMs = 10;
constexpr uint32_t kReadBackTimeoutMs = 2000;
std::atomic<bool> g_bScreenStarted{false};

// A recomposed region is drawn in bands of this many rows of the screen's width into a
// scratch, compared with what the picture held there, and copied in: the change is told from
// the region alone, and the scratch stays small.
constexpr int kBandRows = 64;

bool SameWindows(const std::vector<DesktopWindow>& a, const std::vector<DesktopWindow>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const DesktopWindow& x, const DesktopWindow& y) {
                          return x.rect == y.rect && x.title == y.title;
                      });
}

bool IsScreenSize(int w, int h) {
    return (w == 800 && h == 480) || (w == 1024 && h == 600);
}

// The background takes a moment to draw and never changes: drawn once per size.
const Surface& BackgroundOf(int w, int h) {
    static std::mutex mutex;
    static std::map<std::pair<int, int>, Surface> drawn;
    std::lock_guard lock(mutex);
    auto [it, added] = drawn.try_emplace({w, h});
    if (added) {
        it->second.Create(w, h);
        DrawHeadUnitBackground(it->second);
    }
    return it->second;
}
}  // namespace

// The screen's own hidden window: pointer events from the live window arrive here on the
// window thread, and so do screenshot requests from other programs. The pointer events wait
// in an in-process queue; the window's message only says that there are some, so a message
// of that number from another program finds nothing to deliver.
class ScreenWindow : public Window {
public:
    explicit ScreenWindow(HostScreen::Impl& screen) : m_screen(screen) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    HostScreen::Impl& m_screen;
};

struct HostScreen::Impl {
    ScreenOptions options;
    const Surface* background = nullptr;  // the drawn one of its size, shared, not copied
    // Made and drawn at the first compose: a screen nothing looks at (headless, no series, no
    // timed shot, no request yet) holds neither picture nor background.
    Surface picture;
    Surface band;                        // scratch of one band of a recomposed region
    std::vector<DesktopWindow> desktop;  // the other processes' windows as last composed
    Rect faces;                          // dialog faces with controls as last composed
    uint64_t compositions = 0;
    ThreadId thread = 0;
    ScreenWindow window{*this};
    PointerRouter router;
    ShotFolder folder;
    LiveWindow live;
    UINT screenshotMessage = 0;
    struct PointerEvent {
        PointerAction action = PointerAction::Down;
        int x = 0, y = 0, clicks = 0;
    };
    WakeQueue<PointerEvent> pointerEvents;
    uint32_t startTick = 0, lastCompose = 0;
    size_t firstBox = 0;           // message boxes raised before the screen started are not its own
    uint64_t composedChanges = 0;  // the window system's change count at the last compose
    bool composed = false, timedShotDone = false, started = false;
    // Something looks at every change: the live window, the screenshot series, or a reader of
    // the picture (a test, a benchmark) once it has asked for it.
    bool observed = false;

    // Something may look different since the last compose: a change of this program's, or of
    // the other programs' windows (their lists are read again at most every 200 ms).
    bool MayHaveChanged() const {
        return !composed || !faces.IsEmpty() ||
               WindowSystem::Get().ScreenChanges() != composedChanges ||
               !SameWindows(OtherProcessesWindows(RuntimeDir()), desktop);
    }

    Rect ScreenRect() const { return {0, 0, options.width, options.height}; }

    // The region to recompose: what the window system reports as changed, the dialog faces,
    // and everything when the others' windows or the message boxes changed or nothing was
    // composed yet.
    Rect TakeRegion(const std::vector<DesktopWindow>& others) {
        const WindowSystem::ScreenDamage damage = WindowSystem::Get().TakeDamage();
        if (!composed || damage.wholeScreen || !SameWindows(others, desktop)) return ScreenRect();
        return Intersect(Union(damage.rect, faces), ScreenRect());
    }

    // Composes `area` into the band scratch, and into the picture where it differs.
    bool ComposeBand(const Rect& area, Rect& facesOut) {
        facesOut = ComposeWindows(band, area, *background, desktop);
        DrawMessageBoxes(band, {area.left, area.top}, ScreenRect(), firstBox);
        bool changed = false;
        const size_t rowBytes = size_t(area.Width()) * 4;
        for (int y = 0; y < area.Height(); ++y) {
            uint32_t* shown = picture.Row(area.top + y) + area.left;
            if (std::memcmp(shown, band.Row(y), rowBytes) == 0) continue;
            std::memcpy(shown, band.Row(y), rowBytes);
            changed = true;
        }
        return changed;
    }

    bool Compose() {
        composedChanges = WindowSystem::Get().ScreenChanges();
        std::vector<DesktopWindow> others = OtherProcessesWindows(RuntimeDir());
        const Rect region = TakeRegion(others);
        desktop = std::move(others);
        bool changed = !composed;
        if (!composed) {
            background = &BackgroundOf(options.width, options.height);
            picture.Create(options.width, options.height);
            band.Create(options.width, kBandRows);
        }
        Rect shownFaces = faces;
        for (int top = region.top; top < region.bottom; top += kBandRows) {
            const Rect area{region.left, top, region.right,
                            std::min(region.bottom, top + kBandRows)};
            changed = ComposeBand(area, shownFaces) || changed;
        }
        faces = shownFaces;
        ++compositions;
        composed = true;
        lastCompose = GetTickCount();
        if (changed) {
            if (live.IsRunning()) live.Present(picture);
            folder.Offer(picture, lastCompose);
        }
        return changed;
    }

    const Surface& Observe() {
        observed = true;
        if (!composed) Compose();
        return picture;
    }

    // With a live window the shot is what the window shows, read back from its surface (on
    // Win32 from its device context); the picture is handed to it first, so both agree.
    // What a screenshot shows: the live window's picture when it shows one (read into
    // `shown`), else the composed one.
    const Surface& ShotPicture(Surface& shown) {
        Compose();
        const bool fromWindow =
            live.IsRunning() && live.WaitOpen(0) && live.ReadBack(shown, kReadBackTimeoutMs);
        return fromWindow ? shown : picture;
    }

    bool WriteShot(const std::string& path) {
        Surface shown;
        const bool ok = WritePngFile(ShotPicture(shown), path);
        TraceF(ok ? "screenshot written to %s" : "screenshot to %s failed", path.c_str());
        return ok;
    }

    uint32_t TimedShot(uint32_t now) {
        if (options.screenshotFile.empty() || timedShotDone) return UINT32_MAX;
        const uint32_t since = TicksSince(now, startTick);
        if (since < options.screenshotAfterMs) return options.screenshotAfterMs - since;
        timedShotDone = true;
        WriteShot(options.screenshotFile);
        return UINT32_MAX;
    }

    uint32_t Idle() {
        const uint32_t now = GetTickCount();
        uint32_t wait = UINT32_MAX;
        const uint32_t since = TicksSince(now, lastCompose);
        if (!observed || !MayHaveChanged())
            wait = UINT32_MAX;  // a change wakes the window thread (or happens on it)
        else if (!composed || since >= kComposeIntervalMs)
            Compose();
        else
            wait = kComposeIntervalMs - since;
        wait = std::min(wait, TimedShot(now));
        return std::min(wait, folder.Flush(picture, now));
    }

    // Any thread: queue a pointer event and wake the window thread (unless a wake-up is
    // already on its way).
    bool QueuePointer(PointerAction action, int x, int y, int clicks) {
        return pointerEvents.PushAndWake({action, x, y, clicks}, window.GetSafeHwnd(), kMsgPointer);
    }

    void DeliverPointerEvents() {
        for (PointerEvent e; pointerEvents.TakeFirst(e);)
            router.Handle(e.action, e.x, e.y, e.clicks);
    }

    LRESULT AnswerRequest(uint32_t pid) {
        Surface shown;
        return WriteScreenshotAnswer(ShotPicture(shown), pid) ? 1 : 0;
    }
};

LRESULT ScreenWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kMsgPointer) {
        m_screen.DeliverPointerEvents();
        return 0;
    }
    if (m_screen.screenshotMessage && message == m_screen.screenshotMessage)
        return m_screen.AnswerRequest(uint32_t(wParam));
    return DefWindowProc(message, wParam, lParam);
}

HostScreen::HostScreen() : m_pImpl(std::make_unique<Impl>()) {}

HostScreen::~HostScreen() {
    Stop();
}

bool HostScreen::Start(const ScreenOptions& options) {
    Impl& s = *m_pImpl;
    if (s.started || !IsScreenSize(options.width, options.height)) return false;
    if (g_bScreenStarted.exchange(true)) return false;
    s.options = options;
    s.thread = CurrentThreadId();
    s.firstBox = MessageBoxes().size();
    if (!options.screenshotDir.empty() &&
        !s.folder.Open(options.screenshotDir, options.screenshotsPerSecond)) {
        TraceF("cannot use the screenshot folder %s", options.screenshotDir.c_str());
        g_bScreenStarted = false;
        return false;
    }
    s.window.Create({kScreenWindowTitle, Rect{}, false, false, Hwnd{}});
    const Hwnd self = s.window.GetSafeHwnd();
    s.router.SetSelf(self);
    // A finger from another program of the desktop is taken like the live window's pointer.
    SetScreenPointerSink(
        self, [&s](PointerAction a, int x, int y, int n) { return s.QueuePointer(a, x, y, n); });
    s.screenshotMessage = RegisterWindowMessage(kScreenshotMessage);
    if (options.live)
        s.live.Start(options.width, options.height,
                     [&s](PointerAction a, int x, int y, int n) { s.QueuePointer(a, x, y, n); });
    s.startTick = GetTickCount();
    s.composed = s.timedShotDone = false;
    s.observed = options.live || !options.screenshotDir.empty();
    s.faces = Rect{};
    s.desktop.clear();
    s.compositions = 0;
    s.started = true;
    WindowSystem::Get().SetIdleHook(s.thread, [&s] { return s.Idle(); });
    return true;
}

void HostScreen::Stop() {
    Impl& s = *m_pImpl;
    if (!s.started) return;
    WindowSystem::Get().SetIdleHook(s.thread, {});
    SetScreenPointerSink(s.window.GetSafeHwnd(), {});
    s.live.Stop();
    s.window.Destroy();
    s.started = false;
    g_bScreenStarted = false;
}

bool HostScreen::IsLive() const {
    return m_pImpl->live.IsRunning();
}

bool HostScreen::Compose() {
    return m_pImpl->started && m_pImpl->Compose();
}

bool HostScreen::ComposeWholeScreen() {
    if (!m_pImpl->started) return false;
    WindowSystem::Get().DamageWholeScreen();
    return m_pImpl->Compose();
}

const Surface& HostScreen::Picture() const {
    return m_pImpl->started ? m_pImpl->Observe() : m_pImpl->picture;
}

bool HostScreen::WriteScreenshot(const std::string& path) {
    return m_pImpl->started && m_pImpl->WriteShot(path);
}

uint64_t HostScreen::Compositions() const {
    return m_pImpl->compositions;
}

uint32_t HostScreen::Idle() {
    return m_pImpl->started ? m_pImpl->Idle() : UINT32_MAX;
}

bool HostScreen::InjectPointer(PointerAction action, int x, int y, int clicks) {
    Impl& s = *m_pImpl;
    if (!s.started) return false;
    if (s.live.IsRunning()) return s.live.Inject(action, x, y, clicks);
    return s.QueuePointer(action, x, y, clicks);
}

bool HostScreen::InjectClose() {
    return m_pImpl->live.InjectClose();
}

bool HostScreen::WaitLive(uint32_t timeoutMs) {
    return m_pImpl->live.WaitOpen(timeoutMs);
}

bool HostScreen::ReadLive(Surface& out, uint32_t timeoutMs) {
    return m_pImpl->live.ReadBack(out, timeoutMs);
}

}  // namespace plat
