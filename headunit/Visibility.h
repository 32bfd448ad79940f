// The visibility operations of the trip window (full screen, picture-in-picture, hidden,
// toggle) with the auto-hide timer, and the handlers of the requests the head unit sends.
// Every change tells the head unit through the notifications of its series.
//
// The state stays with the trip window: VisibilityOps reads and writes it, places the window,
// runs timers and talks to the MCU only through IVisibilityHost, and keeps nothing itself.
// Threads: the window thread only (timers can only be set there). Nothing blocks except
// the synchronous "GiNi" state message. The message vocabulary must be registered first.
#pragma once

#include <cstdint>

#include "headunit/Notifications.h"
#include "platform/Types.h"

namespace headunit {

// The trip window's timers these operations start and stop.
namespace vistimer {
constexpr uintptr_t kAutoHide = 1;
constexpr uintptr_t kRefresh = 9;
constexpr uintptr_t kGiniState = 11;    // repeats the "GiNi" hidden state 5 s after a hide
constexpr uintptr_t kPopupNotify = 12;  // series 7: repeats the hidden pop-up message
constexpr uintptr_t kBlackScreen = 200;
}  // namespace vistimer

// Settings, head-unit codes and layout values the operations read and never write.
struct VisibilitySettings {
    int32_t nTimerType = 1;
    int32_t nCarType = 0;
    int32_t nPipPosX = 0;
    int32_t nPipPosY = 0;
    int32_t nForNavi = 0;
    int32_t nHuSeries = 0;
    int32_t nHuVendor = 0;
    int nScreenWidth = 800;
    int nScreenHeight = 480;
    int nPipWidth = 350;
    int nPipHeight = 140;
};

class IVisibilityHost : public INotificationHost {
public:
    // The visibility state of the trip window.
    virtual bool IsShown() = 0;
    virtual void SetShown(bool bShown) = 0;
    virtual bool IsPip() = 0;
    virtual void SetPip(bool bPip) = 0;
    virtual bool IsPipAllowed() = 0;
    virtual void SetPipAllowed(bool bAllowed) = 0;
    virtual bool IsBlackScreen() = 0;
    virtual void SetBlackScreen(bool bBlack) = 0;
    virtual void SetPipPos(int32_t pos) = 0;  // the PIP_POS setting (not saved here)
    virtual int32_t PipPos() = 0;
    virtual VisibilitySettings Settings() = 0;

    // Window timers; starting a running timer restarts its period.
    virtual void StartTimer(uintptr_t id, plat::UINT periodMs) = 0;
    virtual void StopTimer(uintptr_t id) = 0;
    // Place the window in the top-most band at (x, y) with size cx by cy, and show or hide it.
    virtual void PlaceTopMost(int x, int y, int cx, int cy, bool bShow) = 0;
    // Move and size the window without repainting and without touching its visibility.
    virtual void MoveWindow(int x, int y, int cx, int cy) = 0;
    // Make the window visible where it is, without activating it.
    virtual void ShowWindow() = 0;
    // Invalidate the whole window without erasing.
    virtual void InvalidateWindow() = 0;
    virtual void PostMessage(plat::Hwnd to, plat::UINT message, plat::WPARAM wParam,
                             plat::LPARAM lParam) = 0;
    // One MCU command frame (command, value).
    virtual void SendCommand(int32_t command, int32_t value) = 0;
    // Touch input: end a picture-in-picture drag; reset the press state (released, no
    // button pressed).
    virtual void ClearPipDrag() = 0;
    virtual void ResetTouchState() = 0;

protected:
    ~IVisibilityHost() = default;
};

// Timer 1's period for TIMER_TYPE 1, 2 and 3; 0 (no auto-hide) for any other value.
// `bPopup` is PopupPip's rule: 4,000 ms instead of 3,000 ms for car type 60.
plat::UINT AutoHidePeriod(int32_t timerType, int32_t carType, bool bPopup);

class VisibilityOps {
public:
    explicit VisibilityOps(IVisibilityHost& host) : m_host(host) {}

    void ShowTripWindow(int show);  // full screen when non-zero, hidden otherwise
    void ShowPip(int mode);         // picture-in-picture, with series 7's pop-up message
    void ShowPipQuiet(int mode);    // the same without that message
    void PopupPip();                // picture-in-picture caused by a key or a status change
    void ShowPipByTouch();          // after a touch gesture; ignores the PIP permission
    void ToggleTripWindow();
    void OpenTripWindow();   // full screen unless it already is
    void KeepTripVisible();  // pop up, or extend the display time

    // The notifications with the current series (and picture-in-picture flag).
    void NotifyTripShown(int w, int l);
    void NotifyTripHidden(int w, int l);
    void NotifyTripEnded(int w, int l);

    // Timers 11 and 12: repeat the hidden state while the window stays hidden.
    void OnGiniStateTimer();
    void OnPopupNotifyTimer();

    // True when `message` is one of the head unit's request messages; it is then handled
    // (or ignored when its parameters and the settings ask for nothing) and the caller
    // returns 0.
    static bool IsRequestMessage(plat::UINT message);
    bool OnRequest(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);

private:
    // The steps ShowPip, ShowPipQuiet and PopupPip share; false when PIP is not allowed.
    bool PipSteps(bool bPopupMessage, bool bPopupPeriod, const int* pMode);
    void HideSteps(bool bWasPip, const VisibilitySettings& s);
    void StartAutoHide(bool bPopup);
    // Picture-in-picture is up: shown (0, 1) for navigation mode 50, else hidden (0, -1).
    void NotifyPipShown(const VisibilitySettings& s);
    void ShowFull(bool bWasShown);
    void RunRequest(int action);  // one action of the request table

    IVisibilityHost& m_host;
};

}  // namespace headunit
