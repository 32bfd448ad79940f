// The settings of the trip window: the settings step of skin set-up, saving, and applying the
// selected car type with the window's part of it.
#include "app/TripDlg.h"
#include "headunit/ConfigActions.h"
#include "headunit/PlatformDetect.h"
#include "platform/Trace.h"
#include "platform/Window.h"

using namespace plat;

void CTripDlg::RunSettingsStep() {
    m_cfg.SetDefaults();
    m_hu.m_nHuSeries = 0;
    headunit::LoadConfigAtStartUp(m_cfg, headunit::ConfigFilePath());
    driver::HandleUsbCommand(m_cfg, *this);  // a pending USB 500 or 501 request
    const headunit::HuCodes hu = headunit::DetectPlatform(m_cfg.m_nProductType, m_hu.m_nHuSeries);
    m_hu.m_nHuVendor = hu.m_nHuVendor;
    m_hu.m_nHuModel = hu.m_nHuModel;
    m_hu.m_nHuSeries = hu.m_nHuSeries;
    TraceF("head unit: vendor %d model %d series %d", hu.m_nHuVendor, hu.m_nHuModel,
           hu.m_nHuSeries);
}

// A failure is traced, with its reason, by the save itself.
void CTripDlg::SaveConfig() {
    headunit::SaveConfig(m_cfg, headunit::ConfigFilePath());
}

void CTripDlg::ApplySelectedCarType() {
    headunit::ApplySelectedCarType(m_cfg, m_link, headunit::ConfigFilePath(), *this);
}

// The status dialog tells the user the car type was set and asks for a restart.
void CTripDlg::ShowCarTypeSet(int32_t carType, int32_t carYear) {
    TraceF("car type %d (year %d) set", carType, carYear);
    if (!m_pSetCarTypeDlg) return;
    m_pSetCarTypeDlg->m_nShownCarType = carType;
    m_pSetCarTypeDlg->m_nShownCarYear = carYear;
    m_pSetCarTypeDlg->ShowState(statusdlg::kStateCarTypeSet);
    ShowWindow(m_pSetCarTypeDlg->GetSafeHwnd(), SW_SHOW);
}

void CTripDlg::ShowTripWindowForDialog() {
    SetWindowPos(GetSafeHwnd(), kHwndTop, 0, 0, m_skin.m_layout.nScreenWidth,
                 m_skin.m_layout.nScreenHeight, SWP_SHOWWINDOW);
}

// The result of a driver request, in the status dialog.
void CTripDlg::ShowDriverMessage(const WString& message) {
    if (!m_pSetCarTypeDlg) return;
    m_pSetCarTypeDlg->m_strMessage = message;
    m_pSetCarTypeDlg->ShowState(statusdlg::kStateMessage);
    ShowWindow(m_pSetCarTypeDlg->GetSafeHwnd(), SW_SHOW);
}

void CTripDlg::ShowMessageBox(WStringView text) {
    MessageBox(GetSafeHwnd(), text, u"TRIP", MB_OK);
}
