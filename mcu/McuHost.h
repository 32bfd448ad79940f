// What MCU frame handling needs from the trip window: the settings and visibility it reads,
// the writes to the MCU, and the window work it asks for. The trip window implements it.
//
// Threads: every call comes from the serial reader thread.
//   - ReadState, SetCarType: answered at once. ReadState is called once per frame; the window
//     keeps the values it returns (and the car type stored by SetCarType) readable without a
//     lock from the reader thread.
//   - SendCommand, SendStart: write to the MCU on the calling thread (they may block for the
//     write and its retries).
//   - Invalidate, PostAuxOnOff, PostToAllWindows: thread-safe window-system calls, made at once.
//   - Request*: window-thread work. The window queues them (posted private messages) and runs
//     them later on its own thread, in the order they were asked; none has happened yet when
//     the call returns or when the next frame arrives.
#pragma once

#include <cstdint>

#include "mcu/CarSelect.h"
#include "platform/Types.h"

namespace mcu {

// Window timers that frame handling starts and stops.
enum McuTimer : uintptr_t {
    kAutoHideTimer = 1,       // auto-hide
    kRouteStatusTimer = 6,    // routes m_nStatusCode 80 ms after an accepted status event
    kRearmStatusTimer = 100,  // sets m_bStatusArmed again
};

// Areas of the window to invalidate (never erased first).
enum class RepaintArea {
    kWholeWindow,
    kStatusRect,     // m_rcStatus, the mirror area of the full view
    kCarTypeCorner,  // 100 by 40 pixels at the bottom-right corner of the screen
};

// The settings and visibility values frame handling reads, as they are now.
struct McuHostState {
    int32_t m_nCarType = 0;  // the setting; any integer (tables treat 0..70 only)
    int32_t m_nCarYear = 0;
    int32_t m_nMcuType = 0;
    int32_t m_nReset = 0;
    int32_t m_nTimerType = 0;
    int32_t m_nPipPos = 0;
    int32_t m_nHuVendor = 0;
    int32_t m_nHuModel = 0;
    int32_t m_nHuSeries = 0;
    bool m_bShown = false;
    bool m_bPip = false;
    bool m_bPipAllowed = false;
    plat::COLORREF m_crBack = 0;  // colour of an empty mirror
};

// The car model the detector tables choose by.
inline CarModel CarModelOf(const McuHostState& s) {
    return {s.m_nCarType, s.m_nCarYear, s.m_nMcuType};
}

class IMcuHost {
public:
    virtual ~IMcuHost() = default;

    virtual McuHostState ReadState() const = 0;
    // The MCU reported another car type (already reduced to 0..70). Stored at once; the
    // settings are saved by a following RequestSaveConfig.
    virtual void SetCarType(int32_t carType) = 0;

    // Command frame 0xCA, command, value, 0xCF; SendStart is command 6 with value 0.
    virtual void SendCommand(uint8_t command, uint8_t value) = 0;
    virtual void SendStart() = 0;

    virtual void Invalidate(RepaintArea area) = 0;
    // "WM_TRIP_AUXONOFF" with (1 or 0, 0) to the process-manager window.
    virtual void PostAuxOnOff(bool bOn) = 0;
    // A message to every top-level window (handle 0xFFFF).
    virtual void PostToAllWindows(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) = 0;

    // Save the settings file.
    virtual void RequestSaveConfig() = 0;
    // CheckFirmwareVersion; when it started no update, ApplySelectedCarType. The window
    // clears VehicleState::m_bFirmwareCheckPending when done.
    virtual void RequestFirmwareCheck() = 0;
    // ShowPipQuiet(position).
    virtual void RequestShowPipQuiet(int32_t position) = 0;
    // Start (or restart) a timer of the trip window; stop one.
    virtual void RequestSetTimer(McuTimer timer, uint32_t periodMs) = 0;
    virtual void RequestKillTimer(McuTimer timer) = 0;
    // SendKey(key, param): relay a key to the head unit.
    virtual void RequestSendKey(int32_t key, int32_t param) = 0;
};

}  // namespace mcu
