// Touch input of the trip window: turns the window's left-button down, move and up messages
// into the pressed and released looks of the skin buttons, one MCU command per press (the
// release command follows 10 ms after the release, from timer 4), the local actions (hide,
// cycle the auto-hide time, screen off), and in the picture-in-picture view the close and
// auto-hide buttons and dragging the box. The double-click message does nothing.
//
// CTouchInput keeps the touch state and reads the skin's layout; everything it does to the
// window goes through ITouchHost, which carries out drawing under "CDC_MUTEX", timers,
// placement, the visibility operations, settings and MCU commands.
//
// Threads: the window thread only. Calls do not block, except as the host's MCU commands do.
#pragma once

#include <cstdint>

#include "platform/Types.h"
#include "ui/SkinSetup.h"
#include "ui/TouchActions.h"

namespace ui {

// The trip window's timers touch starts and stops.
namespace touchtimer {
constexpr uintptr_t kAutoHide = 1;
constexpr uintptr_t kRelease = 4;
constexpr plat::UINT kReleaseMs = 10;
}  // namespace touchtimer

// A drag of this many pixels or more moves the box; less is a tap (move and release agree).
constexpr int kDragThreshold = 20;

// The settings and head-unit values touch reads.
struct TouchSettings {
    int32_t nTimerType = 1;
    int32_t nCarType = 0;
    int32_t nCarYear = 0;
    int32_t nHuSeries = 0;
    int32_t nLcdOff = 0;
};

enum class ArrowKey { First, Second };

class ITouchHost {
public:
    virtual bool IsBlackScreen() = 0;
    virtual bool IsPip() = 0;
    virtual void ClearHold() = 0;  // m_bHold = 0
    virtual TouchSettings Settings() = 0;
    // Store m_nPipPosX and m_nPipPosY (saved later by SaveConfig).
    virtual void SetPipPosition(int32_t x, int32_t y) = 0;
    virtual plat::Point ClientToScreen(plat::Point pt) = 0;
    // Move and size the window without repainting.
    virtual void MoveWindow(int x, int y, int cx, int cy) = 0;
    virtual void StartTimer(uintptr_t id, plat::UINT periodMs) = 0;
    virtual void StopTimer(uintptr_t id) = 0;
    virtual void SendCommand(int32_t command, int32_t value) = 0;
    // Direction key of the car type (MCU command 3 with the car type's value).
    virtual void SendDirection(ArrowKey key) = 0;
    // Visibility operations and notifications.
    virtual void ShowTripWindow(int show) = 0;
    virtual void ShowPip(int mode) = 0;
    virtual void ShowPipByTouch() = 0;
    virtual void NotifyTripShown(int w, int l) = 0;
    virtual void SendGiniState(int code) = 0;
    virtual void ScreenOffKey() = 0;
    virtual void ToggleBlackScreenByTouch() = 0;
    // Step TIMER_TYPE and carry out the step (stop timer 1, save while RESET is non-zero).
    virtual void CycleTimerType() = 0;
    virtual void SaveConfig() = 0;
    // Draw a skin button's look (DrawButtonLook) or the picture-in-picture auto-hide button
    // on the window, under "CDC_MUTEX". Id -1 never reaches the host.
    virtual void DrawButtonState(int id, bool pressed) = 0;
    virtual void DrawPipButton(bool pressed) = 0;

protected:
    ~ITouchHost() = default;
};

// The first button whose rectangle holds the point (the secondary rectangle for the layout's
// secondary ids), or -1.
int HitTestButton(const SkinLayout& layout, plat::Point pt);

// Timer 1's period after a touch for TIMER_TYPE 1, 2, 3; 0 (no restart) for any other value.
plat::UINT TouchAutoHidePeriod(int32_t timerType);

class CTouchInput {
public:
    // `skin` must outlive the touch input; its layout and model pairs are read at every touch.
    CTouchInput(ITouchHost& host, const TripSkin& skin) : m_host(host), m_skin(skin) {}

    // Window messages; lParam holds the client point (x low, y high, signed).
    void OnTouchDown(plat::LPARAM lParam);
    void OnTouchMove(plat::LPARAM lParam);
    void OnTouchUp(plat::LPARAM lParam);
    void OnDoubleTouch(plat::LPARAM) {}
    // Timer 4: the car button's release command, and the next press may act.
    void OnReleaseTimer();

    // For the visibility operations: end a drag; released with no button pressed.
    void ClearPipDrag() { m_bDragging = false; }
    void ResetTouchState();

    int PressedButton() const { return m_nPressedButton; }
    bool TouchReady() const { return m_bTouchReady; }
    bool PressValid() const { return m_bPressValid; }
    bool Dragging() const { return m_bDragging; }

private:
    void PipDown(plat::Point pt);
    void FullDown(plat::Point pt);
    void PipUp(plat::Point pt);
    void FullUp(plat::Point pt);
    void ButtonAction(int nId);
    void ScreenOffButton(int nId);
    void RestartAutoHide();
    bool DraggedFar(plat::Point ptScreen) const;

    ITouchHost& m_host;
    const TripSkin& m_skin;
    int m_nPressedButton = -1;
    bool m_bTouchReady = true;
    bool m_bPressValid = true;
    bool m_bDragging = false;
    plat::Point m_ptGrab;
    plat::Point m_ptPressScreen;
};

}  // namespace ui
