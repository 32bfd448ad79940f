// Key routing: the car's key and status codes turned into what the installed head unit
// understands. A key leaves the process as a key message of the head unit's message set
// (SendKey, by series code), as a message to a media player window found by its title, as a
// fixed message number broadcast to every top-level window, or as a synthesised key press.
// Also the screen-off key and the black screen mode, in which the trip window covers the
// display with black while timer 200 keeps it in front.
//
// KeyRouter keeps only its own two toggles (screen off, series-0 mute); the window's state,
// placement, timers, visibility operations and every message go through IKeyRoutingHost, so
// a test records what would leave the process.
// Threads: the window thread only (timer 6, touch handlers, commands; requests of the reader
// thread are posted to it first). Nothing blocks except the 100 ms pause when black screen
// mode ends by key while the window is hidden. The message vocabulary must be registered first.
#pragma once

#include <cstdint>

#include "platform/Types.h"

namespace headunit {

namespace keytimer {
constexpr uintptr_t kBlackScreen = 200;  // keeps the black screen in front, every second
constexpr plat::UINT kBlackScreenMs = 1000;
}  // namespace keytimer

// The key codes other applications receive.
namespace keycode {
constexpr int32_t kSource1 = 112;
constexpr int32_t kSource2 = 113;
constexpr int32_t kSeekUp = 118;
constexpr int32_t kSeekDown = 119;
constexpr int32_t kVolUp = 120;
constexpr int32_t kVolDown = 121;
constexpr int32_t kScreenOff = 124;    // single code
constexpr int32_t kScreenOffOn = 126;  // alternating with kScreenOffOff, this one first
constexpr int32_t kScreenOffOff = 125;
constexpr int32_t kSpeakerOn = 139;
constexpr int32_t kSpeakerOff = 140;
constexpr int32_t kMute = 143;
constexpr int32_t kCnsCommand = 1003;  // vendor 6: the command is the second parameter
}  // namespace keycode

// Fixed message numbers posted to the broadcast handle or to player windows.
namespace keymsg {
constexpr plat::UINT kFineKey = 49236;  // 0xC054, vendor 1
constexpr plat::UINT kMandoKey = 1146;  // vendors 2 and 4
constexpr plat::UINT kRunAppMode1 = 49175;
constexpr plat::UINT kRunAppMode2 = 49176;
constexpr plat::UINT kKeyUp = 257;
constexpr plat::UINT kPaint = 15;
}  // namespace keymsg

// The control of the main window that shows the AUX state.
constexpr int kAuxTextControl = 1000;

// Settings and head-unit codes the routing reads and never writes.
struct KeyRoutingSettings {
    int32_t nHuVendor = 0;
    int32_t nHuModel = 0;
    int32_t nHuSeries = 0;
    int32_t nForNavi = 0;
    int32_t nLcdOff = 0;
    int nScreenWidth = 800;
    int nScreenHeight = 480;
};

class IKeyRoutingHost {
public:
    virtual KeyRoutingSettings Settings() = 0;
    // Vehicle and visibility state of the trip window.
    virtual bool IsIdle() = 0;
    virtual bool IsAuxOn() = 0;
    virtual bool IsShown() = 0;
    virtual bool IsPip() = 0;
    virtual bool IsBlackScreen() = 0;
    virtual void SetBlackScreen(bool bBlack) = 0;
    virtual void SetHold(bool bHold) = 0;
    virtual int32_t PipPos() = 0;

    // The visibility operations of the trip window.
    virtual void KeepTripVisible() = 0;
    virtual void ToggleTripWindow() = 0;
    virtual void ShowTripWindow(int show) = 0;
    virtual void ShowPip(int mode) = 0;
    virtual void NotifyTripHidden(int w, int l) = 0;
    // Touch input: released, no button pressed.
    virtual void ResetTouchState() = 0;

    // Messages: to the process-manager window (or all top-level windows when it was not
    // found), to a given window or the broadcast handle; windows found by exact title.
    virtual void PostToProcMgr(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) = 0;
    virtual void PostMessage(plat::Hwnd to, plat::UINT message, plat::WPARAM wParam,
                             plat::LPARAM lParam) = 0;
    virtual plat::Hwnd FindWindow(plat::WStringView title) = 0;
    // One keyboard event into the system input queue.
    virtual void KeybdEvent(plat::BYTE vk, plat::BYTE scan, plat::DWORD flags) = 0;

    // The trip window itself.
    virtual void StartTimer(uintptr_t id, plat::UINT periodMs) = 0;
    virtual void StopTimer(uintptr_t id) = 0;
    // Place the window at (x, y) with size cx by cy, in or out of the top-most band, and
    // show or hide it.
    virtual void PlaceWindow(bool bTopMost, int x, int y, int cx, int cy, bool bShow) = 0;
    virtual void InvalidateWindow() = 0;  // the whole window, without erasing
    virtual void BringToForeground() = 0;
    virtual void EndWaitCursor() = 0;
    virtual void SetControlText(int id, plat::WStringView text) = 0;
    virtual void Sleep(plat::UINT ms) = 0;

protected:
    ~IKeyRoutingHost() = default;
};

// The trace label of a vendor code; "NONE" outside 0..6.
const char* VendorLabel(int32_t vendor);

class KeyRouter {
public:
    explicit KeyRouter(IKeyRoutingHost& host) : m_host(host) {}

    // Relays one key to the head unit by series code; series 3, 4 and any series outside
    // 0..9 send nothing.
    void SendKey(int32_t key, int32_t param);
    // Routes one status code of the MCU (timer 6 passes the last one).
    void RouteStatusCode(int32_t code);
    // The screen-off key: status code 3 and the touch buttons.
    void ScreenOffKey();
    // Black screen on or off from a touch button (no hidden notification when it ends).
    void ToggleBlackScreenByTouch() { ToggleBlackScreen(false); }
    // Timer 200: keep the black screen in front.
    void OnBlackScreenTimer();

    bool ScreenOff() const { return m_bScreenOff; }
    bool MuteToggle() const { return m_bMuteToggle; }

private:
    void ToggleBlackScreen(bool bKeyForm);
    void SendSeries7Key(int32_t key);
    void RouteIdleKey(int32_t code, const KeyRoutingSettings& s);
    void RouteAux(const KeyRoutingSettings& s);
    // Vendor 1's form of the screen-off, volume down and volume up codes (3, 11, 12).
    void FineKey(int32_t code);
    // Codes 1, 2, 4 and 5 by vendor (MediaKeys.cpp).
    void RunMediaHandler(int32_t code, const KeyRoutingSettings& s);
    bool RunMediaAction(int32_t code, const KeyRoutingSettings& s);
    bool PostToPlayer(int32_t code, const KeyRoutingSettings& s);
    void PressKey(plat::BYTE vk);
    void EndTripVisit();

    IKeyRoutingHost& m_host;
    bool m_bScreenOff = false;
    bool m_bMuteToggle = false;
};

}  // namespace headunit
