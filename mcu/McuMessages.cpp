#include "mcu/McuMessages.h"

#include "mcu/AuxReport.h"
#include "mcu/Detectors.h"

namespace mcu {

McuMessages::McuMessages(IMcuHost& host, VehicleState& state, MirrorDisplay& display)
    : m_host(host), m_state(state), m_display(display) {}

void McuMessages::DispatchFrame(const uint8_t* payload, int length) {
    if (payload == nullptr || length < kStatusFrameBytes) return;
    if (payload[0] * 256 + payload[1] != length) return;
    if (m_state.m_bBootActive) return;
    const std::span<const uint8_t> p(payload, size_t(length));
    McuHostState hs = m_host.ReadState();
    if (length == kStatusFrameBytes)
        HandleStatusFrame(p, hs);
    else
        HandleScreenFrame(p, hs);
}

// A reported car type t (non-zero) is taken modulo 71; only a value other than the current
// one is stored and saved, so a steady report of 75 saves once, as 4.
void McuMessages::ChangeCarType(uint8_t reported, McuHostState& hs) {
    if (reported == 0) return;
    const int32_t carType = reported % kCarTypeCount;
    if (carType == hs.m_nCarType) return;
    hs.m_nCarType = carType;
    m_host.SetCarType(carType);
    m_host.RequestSaveConfig();
    m_host.Invalidate(RepaintArea::kCarTypeCorner);
}

void McuMessages::MarkApplicationRunning() {
    int32_t notConfirmed = 0;
    m_state.m_nBootStage.compare_exchange_strong(notConfirmed, 1);
}

void McuMessages::ReportAuxState() {
    ReportAuxState(m_host.ReadState());
}

void McuMessages::ReportAuxState(const McuHostState& hs) {
    const bool on = m_state.m_bAuxOn;
    const int32_t value = on ? 1 : 2;
    if (value == m_state.m_nLastAuxSent) return;
    // A head unit that takes no AUX state keeps the last value, so a later vendor change
    // still gets the current state.
    if (SendAuxState(m_host, hs, on)) m_state.m_nLastAuxSent = value;
}

// The blank flag changes with the canvas under "BUFFER_MUTEX", where the paint reads both.
bool McuMessages::UpdateMirror(const ScreenRect& rect) {
    plat::MutexLock lock(m_display.Mutex());
    const bool changed = m_display.UpdateMirror(rect);
    m_state.m_bBlank = m_display.IsBlank();
    return changed;
}

bool McuMessages::DetectPopup(const CarModel& model) {
    plat::MutexLock lock(m_display.Mutex());
    return mcu::DetectPopup(model, m_display.Shown());
}

bool McuMessages::DetectMediaScreen(const CarModel& model) {
    plat::MutexLock lock(m_display.Mutex());
    return mcu::DetectMediaScreen(model, m_display.Shown());
}

bool McuMessages::DetectAux(const CarModel& model) {
    plat::MutexLock lock(m_display.Mutex());
    return mcu::DetectAux(model, m_display.Shown());
}

}  // namespace mcu
