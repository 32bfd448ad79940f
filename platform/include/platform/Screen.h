// The host screen: what the head unit's display would show. It composes the visible top-level
// windows of this process in their z-order (the top-most band above the others) over a
// head-unit background of its own, a stylised navigation map, into a picture of the screen
// size (800 x 480 or 1024 x 600). A dialog that shows controls is drawn the way the target's
// framework draws a dialog that leaves painting to it: its face colour and its controls.
//
// Live (a display and no --headless): an SDL window of the screen size shows the picture, and
// its pointer becomes WM_LBUTTONDOWN / WM_MOUSEMOVE (left button held) / WM_LBUTTONUP /
// WM_LBUTTONDBLCLK for the topmost visible window under it, lParam = MAKELPARAM(client x,
// client y). As on a touch screen, the window that got the press gets the moves and the
// release. Closing the SDL window requests the end of the program (RequestQuit).
//
// Screenshots are PNG files: one after a given time, one on every change into a folder (at
// most a given number per second), and one on request from another program of the desktop
// (RequestScreenshot, `trip --screenshot-request FILE`).
//
// Only the host entry point and tests use this; the system's own code never does.
//
// Threads: Start, Stop, Compose, Picture (it composes when nothing was composed yet),
// WriteScreenshot and Idle run on the window thread, the thread that owns the windows shown
// (window surfaces are written there during painting, so they are read there too); windows of
// other threads are not shown. Start makes the message loop of that thread compose whenever
// it has nothing else to do. The SDL window has a thread of its
// own that makes every SDL video call; it only hands pointer events to the window thread as
// posted messages and shows the pictures the window thread hands it. Nothing blocks except
// Stop (it joins the SDL thread) and the Wait/Read calls for tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Surface.h"
#include "platform/Types.h"

namespace plat {

struct ScreenOptions {
    int width = 800;
    int height = 480;
    bool live = false;  // show the screen in a window on the display
    // Written once, `screenshotAfterMs` after Start.
    std::string screenshotFile;
    uint32_t screenshotAfterMs = 0;
    // A numbered PNG (screen-000001.png, ...) for every change, at most
    // `screenshotsPerSecond` a second; the last picture of a burst is always written.
    std::string screenshotDir;
    int screenshotsPerSecond = 4;
};

// The entry point's screen options, each followed by a value: --screen-size WxH,
// --screenshot FILE, --screenshot-after MS, --screenshot-dir DIR, --screenshot-rate N.
bool IsScreenOption(std::string_view arg);
// False when the value does not suit the option (the size must be 800x480 or 1024x600).
bool ParseScreenOption(std::string_view arg, const char* value, ScreenOptions& options);

enum class PointerAction { Down, Move, Up };

class HostScreen {
public:
    HostScreen();
    ~HostScreen();
    HostScreen(const HostScreen&) = delete;
    HostScreen& operator=(const HostScreen&) = delete;

    // False for a size other than the two screens or when the window thread already has a
    // screen. The live window opens with the first picture, so a copy of the program that
    // ends before showing anything never opens one.
    bool Start(const ScreenOptions& options);
    void Stop();
    bool IsLive() const;

    // Composes the picture now; true when it differs from the previous one. A changed
    // picture goes to the live window and the screenshot folder.
    // A compose redraws only the part of the screen that changed since the previous one.
    bool Compose();
    // The picture as last composed. Until something looks at the screen (the live window, the
    // screenshot series, a screenshot, this call) nothing is composed and no picture is held;
    // the first call composes, and from then on the idle work keeps the picture up to date.
    const Surface& Picture() const;
    // For tests: composes the whole screen again, as the first compose does; true when that
    // changed the picture (a compose of the changed part missed something).
    bool ComposeWholeScreen();
    // For tests and benchmarks: how many times the picture was composed since Start.
    uint64_t Compositions() const;
    // Composes and writes the picture as PNG (written beside and renamed into place).
    bool WriteScreenshot(const std::string& path);
    // What the message loop runs when it has nothing to dispatch: composes (at most every
    // few ms), writes due screenshots; returns the longest time in ms until it wants to run
    // again (UINT32_MAX: no wish).
    uint32_t Idle();

    // For tests: a pointer event at screen (x, y) as the live window delivers it (through
    // SDL's event queue when live, else straight to the window thread's queue).
    bool InjectPointer(PointerAction action, int x, int y, int clicks = 1);
    // For tests: the user closes the live window.
    bool InjectClose();
    // For tests: waits (real time) until the live window shows a picture; reads back what it
    // shows.
    bool WaitLive(uint32_t timeoutMs);
    bool ReadLive(Surface& out, uint32_t timeoutMs);

    struct Impl;

private:
    std::unique_ptr<Impl> m_pImpl;
};

// A finger on the desktop's screen at screen (x, y), from any program of the desktop (a
// simulated head unit, a test): the program that shows the screen takes it as a touch of its
// screen, the window under the point gets the mouse message as from the live window (the
// window that got the press gets the moves and the release), whichever program owns it. Needs
// InitHost. False when no screen runs on this desktop or it could not be reached.
bool TouchDesktop(PointerAction action, int x, int y, int clicks = 1);

// Asks the running copy of the program on this desktop to write its screen to `path` as PNG
// and waits for the answer (a few seconds at most). Needs InitHost. False when no copy with a
// screen runs or it could not write the file.
bool RequestScreenshot(const std::string& path);

}  // namespace plat
