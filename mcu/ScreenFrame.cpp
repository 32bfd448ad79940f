// Screen frames: a rectangle of the car's display as runs, decoded into the incoming plane,
// acknowledged, copied into the mirror, then the detectors and the idle rule.
#include "mcu/Detectors.h"
#include "mcu/McuMessages.h"
#include "mcu/RunDecoder.h"

namespace mcu {

namespace {

constexpr int32_t kCarIdleFillsCanvas = 23;  // its idle rule blanks the canvas on a miss

int ReadWord(std::span<const uint8_t> p, size_t at) {
    return p[at] * 256 + p[at + 1];
}

ScreenRect ReadRect(std::span<const uint8_t> p) {
    return {ReadWord(p, 10), ReadWord(p, 12), ReadWord(p, 14), ReadWord(p, 16)};
}

}  // namespace

void McuMessages::HandleScreenFrame(std::span<const uint8_t> p, McuHostState& hs) {
    const uint8_t reportedCar = p[3];
    const bool statusFlag = p[7] != 0;
    const bool frameIdle = p[8] != 0;
    m_state.m_nMcuVersion = p[2];
    if (hs.m_nReset == 0) {
        // Not installed yet: the window checks the firmware (and applies the car type). One
        // request at a time, as frames keep coming before the window thread gets to it.
        if (!m_state.m_bFirmwareCheckPending.exchange(true)) m_host.RequestFirmwareCheck();
        return;
    }
    MarkApplicationRunning();
    m_display.ClearIncoming();
    // Too short to hold the rectangle: nothing more changes.
    if (p.size() < size_t(kRunsOffset)) return;
    const ScreenRect rect = ReadRect(p);
    // A rectangle upside down or beyond pages 0..14 or columns 0..319 is dropped like a bad
    // run, before its byte count is taken.
    if (!rect.FitsPlane()) return;
    if (m_display.DecodeIncoming(p, rect) != rect.ByteCount()) return;
    m_host.SendCommand(5, 6);
    ChangeCarType(reportedCar, hs);
    const bool flagChanged = statusFlag != m_state.m_bStatusFlag;
    m_state.m_bStatusFlag = statusFlag;
    m_state.m_bMediaScreen = false;
    m_state.m_bMediaScreen = DetectMediaScreen(CarModelOf(hs));
    if (m_state.m_bMediaScreen && !hs.m_bShown) ShowPipQuiet(hs);
    if (UpdateMirror(rect)) RefreshAfterUpdate(p, hs, flagChanged);
    ApplyIdleRule(hs, frameIdle);
    ApplyPopupDetector(hs);
}

void McuMessages::RefreshAfterUpdate(std::span<const uint8_t> p, const McuHostState& hs,
                                     bool flagChanged) {
    m_state.m_bAuxOn = AuxInVersionByte(hs.m_nCarType) ? p[2] != 0 : DetectAux(CarModelOf(hs));
    ReportAuxState(hs);
    if (!hs.m_bShown) return;
    const bool whole = hs.m_bPip || flagChanged;
    m_host.Invalidate(whole ? RepaintArea::kWholeWindow : RepaintArea::kStatusRect);
}

void McuMessages::ApplyIdleRule(const McuHostState& hs, bool frameIdle) {
    {
        // The idle flag changes with the canvas under "BUFFER_MUTEX", where the paint reads both.
        plat::MutexLock lock(m_display.Mutex());
        const bool idle = IdleByRule(CarModelOf(hs), m_display.Shown(), frameIdle);
        if (hs.m_nCarType == kCarIdleFillsCanvas && !idle && frameIdle)
            m_display.FillCanvas(hs.m_crBack);
        if (idle == m_state.m_bIdle) return;
        m_state.m_bIdle = idle;
    }
    m_host.Invalidate(RepaintArea::kWholeWindow);
}

// The show runs later on the window thread. For the rest of this frame the window counts as
// shown the way the show leaves it, so that one frame never asks twice and the pop-up
// detector sees the window it would see after the show.
void McuMessages::ShowPipQuiet(McuHostState& hs) {
    m_host.RequestShowPipQuiet(hs.m_nPipPos);
    if (!hs.m_bPipAllowed) return;  // the show does nothing then
    hs.m_bShown = true;
    hs.m_bPip = true;
}

void McuMessages::ApplyPopupDetector(McuHostState& hs) {
    const bool popup = DetectPopup(CarModelOf(hs));
    if (!popup) {
        m_state.m_bPatternPopup = false;
        return;
    }
    if (hs.m_bShown || m_state.m_bPatternPopup) return;
    ShowPipQuiet(hs);
    m_state.m_bPatternPopup = true;
}

}  // namespace mcu
