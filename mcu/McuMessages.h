// Interpretation of the MCU's frames: status frames (payload of exactly 10 bytes: version, car
// type, key and status events) and screen frames (19 bytes or more: a rectangle of the car's
// display as runs). Keeps the mirrored display and the vehicle state, runs the display
// detectors and decides, through the host, when the window pops up, repaints, starts or stops
// timers, and which states go on to the head unit.
//
// Threads: DispatchFrame and ReportAuxState run on the serial reader thread, one frame at a
// time. The planes and the canvas are touched only under "BUFFER_MUTEX" (MirrorDisplay); the
// vehicle state is atomic; settings and visibility are read from the host once per frame.
// Window work goes out as host requests, which run later on the window thread, so nothing
// here counts on them having happened. Calls block only for the mutex and the host's MCU
// writes. The frame path allocates nothing.
#pragma once

#include <cstdint>
#include <span>

#include "mcu/CarSelect.h"
#include "mcu/McuHost.h"
#include "mcu/MirrorDisplay.h"
#include "mcu/ScreenGeometry.h"
#include "mcu/VehicleState.h"

namespace mcu {

constexpr int kStatusFrameBytes = 10;

class McuMessages {
public:
    McuMessages(IMcuHost& host, VehicleState& state, MirrorDisplay& display);

    // One payload cut out of the received bytes, length field included. Ignored when shorter
    // than 10 bytes, when its length field differs from `length`, or while the bootloader is
    // active.
    void DispatchFrame(const uint8_t* payload, int length);

    // Copies the incoming plane into the shown plane and the canvas inside `rect` and updates
    // m_bBlank. True when any byte changed.
    bool UpdateMirror(const ScreenRect& rect);

    // Sends the AUX state on when it differs from the last one sent.
    void ReportAuxState();

    // The detectors on the shown plane, under "BUFFER_MUTEX".
    bool DetectPopup(const CarModel& model);
    bool DetectMediaScreen(const CarModel& model);
    bool DetectAux(const CarModel& model);

private:
    void HandleStatusFrame(std::span<const uint8_t> p, McuHostState& hs);
    void HandleStatusEvent(std::span<const uint8_t> p, const McuHostState& hs);
    void HandleScreenFrame(std::span<const uint8_t> p, McuHostState& hs);
    void RefreshAfterUpdate(std::span<const uint8_t> p, const McuHostState& hs, bool flagChanged);
    void ApplyIdleRule(const McuHostState& hs, bool frameIdle);
    void ApplyPopupDetector(McuHostState& hs);
    void ShowPipQuiet(McuHostState& hs);
    void ChangeCarType(uint8_t reported, McuHostState& hs);
    void ReportAuxState(const McuHostState& hs);
    void MarkApplicationRunning();

    IMcuHost& m_host;
    VehicleState& m_state;
    MirrorDisplay& m_display;
};

}  // namespace mcu
