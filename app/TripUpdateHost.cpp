#include "app/TripUpdateHost.h"

#include <string>

#include "app/TripDlg.h"
#include "mcu/McuCommands.h"
#include "platform/Text.h"
#include "platform/Trace.h"
#include "platform/Window.h"

using namespace plat;

int32_t CTripUpdateHost::CarType() {
    return m_dlg.m_cfg.m_nCarType;
}
int32_t CTripUpdateHost::CarYear() {
    return m_dlg.m_cfg.m_nCarYear;
}
int32_t CTripUpdateHost::SelectedCarType() {
    return m_dlg.m_cfg.m_nSelectedCarType;
}
int32_t CTripUpdateHost::McuType() {
    return m_dlg.m_cfg.m_nMcuType;
}
void CTripUpdateHost::SetReset(int32_t nReset) {
    m_dlg.m_cfg.m_nReset = nReset;
}
void CTripUpdateHost::SaveConfig() {
    m_dlg.SaveConfig();
}
const firmware::CImageList* CTripUpdateHost::FirmwareCatalog() {
    return m_dlg.m_pFirmwareCatalog.get();
}
int32_t CTripUpdateHost::McuVersion() {
    return m_dlg.m_vehicle.m_nMcuVersion;
}
int32_t CTripUpdateHost::BootStage() {
    return m_dlg.m_vehicle.m_nBootStage;
}
void CTripUpdateHost::SetBootStage(int32_t nStage) {
    m_dlg.m_vehicle.m_nBootStage = nStage;
}
void CTripUpdateHost::SetBootActive(bool bActive) {
    m_dlg.m_vehicle.m_bBootActive = bActive;
}
bool CTripUpdateHost::FirmwareUpdated() {
    return m_dlg.m_vehicle.m_bFirmwareUpdated;
}
void CTripUpdateHost::SetFirmwareUpdated() {
    m_dlg.m_vehicle.m_bFirmwareUpdated = true;
}
void CTripUpdateHost::EnterBootloader() {
    mcu::EnterBootloader(m_dlg.m_link);
}
void CTripUpdateHost::SendCommand(int32_t nCommand, int32_t nValue) {
    m_dlg.SendCommand(nCommand, nValue);
}
// The reader leaves its loop, the port staying open for the bootloader link; the link reads
// only once the reader's last read is over, so that read cannot take the link's answers.
void CTripUpdateHost::StopReader() {
    if (!m_dlg.m_Serial.StopReader(CSerialPort::kStopReaderBoundMs))
        Trace("serial reader still busy; the bootloader link starts anyway");
}
void CTripUpdateHost::StopBootLink() {
    m_dlg.m_bootLoader.Stop();
}

void CTripUpdateHost::StartBootLink() {
    m_dlg.m_bootLoader.SetMcuType(m_dlg.m_cfg.m_nMcuType);
    m_dlg.m_bootLoader.SetHeadUnit(m_dlg.m_hu.m_nHuVendor, m_dlg.m_hu.m_nHuModel);
    m_dlg.m_bootLoader.Start(m_dlg.GetSafeHwnd(), trip::kMsgBootLinkWake);
}

int CTripUpdateHost::BuildBootCommand(uint8_t nCommand, uint16_t nAttempts, uint16_t nTimeoutMs) {
    return m_dlg.m_bootLoader.BuildCommand(nCommand, nAttempts, nTimeoutMs);
}
void CTripUpdateHost::GetBootProgress(int& nDone, int& nTotal) {
    m_dlg.m_bootLoader.GetProgress(nDone, nTotal);
}
uint16_t CTripUpdateHost::GetImageCrc() {
    return m_dlg.m_bootLoader.GetImageCrc();
}
bool CTripUpdateHost::LoadImage(WStringView fileName, int nResourceId,
                                const firmware::ImageCheck& check) {
    return m_dlg.m_bootLoader.LoadImage(fileName, nResourceId, check);
}
void CTripUpdateHost::CloseImage() {
    m_dlg.m_bootLoader.CloseImage();
}
bool CTripUpdateHost::RecheckImage(WString& why) {
    if (m_dlg.m_bootLoader.RecheckImage()) return true;
    why = ImageFault();
    return false;
}
// The line and the fault, for the status dialog.
WString CTripUpdateHost::ImageFault() {
    const firmware::CHexScan& scan = m_dlg.m_bootLoader.Image().Scan();
    // For a damaged line its fault says enough.
    std::string why = scan.Fault() == firmware::ImageFault::BadLine
                          ? firmware::HexErrorText(scan.LineError())
                          : firmware::ImageFaultText(scan.Fault());
    if (scan.FaultLine() > 0) why = "line " + std::to_string(scan.FaultLine()) + ": " + why;
    return FromUtf8(why);
}
uint32_t CTripUpdateHost::BootJumpsWritten() {
    return m_dlg.m_bootLoader.JumpsWritten();
}

void CTripUpdateHost::StartTimer(uintptr_t id, uint32_t nPeriodMs) {
    SetTimer(m_dlg.GetSafeHwnd(), id, nPeriodMs);
}
void CTripUpdateHost::StopTimer(uintptr_t id) {
    KillTimer(m_dlg.GetSafeHwnd(), id);
}
void CTripUpdateHost::RepaintTripWindow() {
    InvalidateRect(m_dlg.GetSafeHwnd(), nullptr, false);
}
void CTripUpdateHost::HideTripWindow() {
    m_dlg.ShowTripWindow(0);
}

void CTripUpdateHost::ShowStatus(int state) {
    if (!m_dlg.m_pSetCarTypeDlg) return;
    m_dlg.m_pSetCarTypeDlg->ShowState(state);
    ShowWindow(m_dlg.m_pSetCarTypeDlg->GetSafeHwnd(), SW_SHOW);
}

void CTripUpdateHost::ShowInstallingState(int32_t nShownCarType, int32_t nShownCarYear) {
    if (!m_dlg.m_pSetCarTypeDlg) return;
    m_dlg.m_pSetCarTypeDlg->m_nShownCarType = nShownCarType;
    m_dlg.m_pSetCarTypeDlg->m_nShownCarYear = nShownCarYear;
    ShowStatus(statusdlg::kStateInstalling);
}

void CTripUpdateHost::ShowWrongFirmwareState() {
    ShowStatus(statusdlg::kStateWrongFirmware);
}

void CTripUpdateHost::SetProgress(int nDone, int nTotal) {
    if (m_dlg.m_pSetCarTypeDlg) m_dlg.m_pSetCarTypeDlg->SetProgress(nDone, nTotal);
}

void CTripUpdateHost::ShowMessageBox(WStringView text) {
    MessageBox(m_dlg.GetSafeHwnd(), text, u"TRIP", MB_OK);
}

void CTripUpdateHost::ShowUpdateFailure(WStringView text) {
    if (!m_dlg.m_pSetCarTypeDlg) return;
    m_dlg.m_pSetCarTypeDlg->ShowFailure(text);
    ShowWindow(m_dlg.m_pSetCarTypeDlg->GetSafeHwnd(), SW_SHOW);
}

void CTripUpdateHost::ResumeNormalOperation() {
    m_dlg.ResumeAfterFailedUpdate();
}

// The update names the trip window's timers by their fixed numbers.
static_assert(uintptr_t(firmware::kTimerCheckBootloader2) ==
              uintptr_t(trip::kTimerCheckBootloader));
static_assert(uintptr_t(firmware::kTimerBootProgress) == uintptr_t(trip::kTimerBootProgress));
static_assert(uintptr_t(firmware::kTimerBootDownloadDone) ==
              uintptr_t(trip::kTimerBootDownloadDone));
static_assert(uintptr_t(firmware::kTimerWriteFirmware) == uintptr_t(trip::kTimerWriteFirmware));
static_assert(uintptr_t(firmware::kTimerWrongFirmware) == uintptr_t(trip::kTimerWrongFirmware));
