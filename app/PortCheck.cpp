#include "app/PortCheck.h"

#include "platform/Trace.h"

namespace {

constexpr uint32_t kRetryMs = 500;
constexpr uint32_t kNaviRetryMs = 2000;

// Schedules the next try, or gives up once the limit is reached (navigation mode 1 never
// gives up). Returns true when it gave up.
bool RetryOrGiveUp(PortCheck& state, IPortCheckHost& host) {
    if (state.m_nPortTries < state.m_nPortTryLimit) {
        host.StartCheckTimer(kRetryMs);
        return false;
    }
    if (host.ForNavi() == 1) {
        host.StartCheckTimer(kNaviRetryMs);
        return false;
    }
    state.m_bPortChecked = true;
    return true;
}

}  // namespace

void RunPortCheck(PortCheck& state, IPortCheckHost& host) {
    plat::Trace("TIMER_CHECK_PORT.....");
    if (host.IsPortOpen()) {
        if (state.m_bPortChecked) {
            plat::Trace("port open success, data receiving success");
            state.m_nPortTries = 0;
            return;
        }
        ++state.m_nPortTries;
        plat::TraceF("port open success, data receiving %d fail", state.m_nPortTries);
        if (RetryOrGiveUp(state, host)) {
            plat::Trace("close port");
            host.ClosePort();
        }
        return;
    }
    if (!host.OpenPort()) {
        ++state.m_nPortTries;
        plat::TraceF("port open %d fail", state.m_nPortTries);
        RetryOrGiveUp(state, host);
        return;
    }
    plat::Trace("port open success");
    if (host.Reset() != 0) {
        host.StartPort();
    } else if (host.TakeApplyCarTypeRequest()) {
        host.ApplySelectedCarType();
    } else {
        host.CheckFirmwareAfterOpen();
    }
}
