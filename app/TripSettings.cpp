// The settings of the trip window: the settings step of skin set-up, saving, and applying the
// selected car type with the window's part of it.
#include "app/TripDlg.h"
#include "headunit/ConfigActions.h"
#include "platform/Trace.h"
#include "platform/Window.h"

using namespace plat;

void CTripDlg::RunSettingsStep() {
    m_cfg.SetDefaults();
    m_hu.m_nHuSeries = 0;
    headunit::LoadConfig(m_cfg, headunit::ConfigFilePath());
    // The USB driver check and the head-unit platform detection run here once they exist.
}

void CTripDlg::SaveConfig() {
    if (!headunit::SaveConfig(m_cfg, headunit::ConfigFilePath())) Trace("settings not saved");
}

void CTripDlg::ApplySelectedCarType() {
    headunit::ApplySelectedCarType(m_cfg, m_link, headunit::ConfigFilePath(), *this);
}

void CTripDlg::ShowCarTypeSet(int32_t carType, int32_t carYear) {
    TraceF("car type %d (year %d) set", carType, carYear);
}

void CTripDlg::ShowTripWindowForDialog() {
    SetWindowPos(GetSafeHwnd(), kHwndTop, 0, 0, m_layout.m_nScreenWidth, m_layout.m_nScreenHeight,
                 SWP_SHOWWINDOW);
}
