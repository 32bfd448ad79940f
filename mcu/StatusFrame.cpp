// Status frames: version, car type, status flag, and the key or status event of byte 5.
#include "mcu/McuMessages.h"

namespace mcu {

namespace {

constexpr uint8_t kCodeRestart = 254;  // the MCU restarted its display: clear and start again
constexpr uint8_t kCodeIdle = 10;      // byte 8 carries the idle flag
constexpr uint32_t kRouteDelayMs = 80;
constexpr uint32_t kRearmAfterShownMs = 100;

// Car type 7 of model year 0 reports its AUX state in byte 8 of status frames.
constexpr int32_t kCarAuxInStatus = 7;
constexpr int32_t kCarKeepsIdle = 23;    // has an idle rule of its own
constexpr int32_t kCarNoIdleRoute = 33;  // code 10 is not routed

struct AutoHidePeriod {
    int32_t timerType;
    uint32_t periodMs;
};
constexpr AutoHidePeriod kAutoHidePeriods[] = {
    {1, 3000},
    {2, 5000},
    {3, 7000},
};

// 0 when the timer type starts no auto-hide timer.
uint32_t AutoHideMs(int32_t timerType) {
    for (const AutoHidePeriod& row : kAutoHidePeriods)
        if (row.timerType == timerType) return row.periodMs;
    return 0;
}

bool IsQuietWhileIdle(uint8_t code) {
    return code == 0 || code == 23 || code == 24;
}

}  // namespace

void McuMessages::HandleStatusFrame(std::span<const uint8_t> p, McuHostState& hs) {
    m_state.m_nMcuVersion = p[2];
    m_state.m_nStatusCode = p[5];
    MarkApplicationRunning();
    ChangeCarType(p[3], hs);
    if (!hs.m_bShown) m_state.m_bStatusFlag = p[7] != 0;
    if (hs.m_nCarType == kCarAuxInStatus && hs.m_nCarYear == 0) {
        m_state.m_bAuxOn = p[8] == 1 ? false : DetectAux(CarModelOf(hs));
        ReportAuxState(hs);
    }
    if (p[4] != 0) HandleStatusEvent(p, hs);
}

void McuMessages::HandleStatusEvent(std::span<const uint8_t> p, const McuHostState& hs) {
    const uint8_t code = p[5];
    if (code == kCodeRestart) {
        m_display.ClearShown(hs.m_crBack);
        m_host.SendStart();
        return;
    }
    if (code == kCodeIdle) {
        if (hs.m_nCarType != kCarKeepsIdle) {
            plat::MutexLock lock(m_display.Mutex());
            m_state.m_bIdle = p[8] != 0;
        }
        if (hs.m_nCarType == kCarNoIdleRoute || !hs.m_bPipAllowed) return;
        m_host.RequestSetTimer(kRouteStatusTimer, kRouteDelayMs);
        m_host.Invalidate(RepaintArea::kWholeWindow);
        return;
    }
    if (!m_state.m_bStatusArmed) return;
    if (code == 0 && hs.m_bShown) {
        m_state.m_bStatusArmed = false;
        if (const uint32_t period = AutoHideMs(hs.m_nTimerType))
            m_host.RequestSetTimer(kAutoHideTimer, period);
        else
            m_host.RequestKillTimer(kAutoHideTimer);
        m_host.RequestSetTimer(kRearmStatusTimer, kRearmAfterShownMs);
        return;
    }
    if (!hs.m_bShown && m_state.m_bIdle && IsQuietWhileIdle(code)) return;
    if (!hs.m_bPipAllowed) return;
    m_host.SendCommand(5, 2);
    m_state.m_bStatusArmed = false;
    m_host.RequestSetTimer(kRouteStatusTimer, kRouteDelayMs);
}

}  // namespace mcu
