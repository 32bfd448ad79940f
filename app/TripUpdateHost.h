// CTripUpdateHost: the trip window as the firmware update sees it: the settings and vehicle
// state it reads and writes, the serial reader and the bootloader link, timers, and what the
// user is shown. Window thread only.
#pragma once

#include "firmware/UpdateSequence.h"

class CTripDlg;

class CTripUpdateHost final : public firmware::IUpdateHost {
public:
    explicit CTripUpdateHost(CTripDlg& dlg) : m_dlg(dlg) {}

    int32_t CarType() override;
    int32_t CarYear() override;
    int32_t SelectedCarType() override;
    int32_t McuType() override;
    void SetReset(int32_t nReset) override;
    void SaveConfig() override;
    const firmware::CImageList* FirmwareCatalog() override;
    int32_t McuVersion() override;
    int32_t BootStage() override;
    void SetBootStage(int32_t nStage) override;
    void SetBootActive(bool bActive) override;
    bool FirmwareUpdated() override;
    void SetFirmwareUpdated() override;
    void EnterBootloader() override;
    void SendCommand(int32_t nCommand, int32_t nValue) override;
    void StopReader() override;
    void StopBootLink() override;
    void StartBootLink() override;
    int BuildBootCommand(uint8_t nCommand, uint16_t nAttempts, uint16_t nTimeoutMs) override;
    void GetBootProgress(int& nDone, int& nTotal) override;
    uint16_t GetImageCrc() override;
    bool LoadImage(plat::WStringView fileName, int nResourceId,
                   const firmware::ImageCheck& check) override;
    bool RecheckImage(plat::WString& why) override;
    plat::WString ImageFault() override;
    void CloseImage() override;
    uint32_t BootJumpsWritten() override;
    void StartTimer(uintptr_t id, uint32_t nPeriodMs) override;
    void StopTimer(uintptr_t id) override;
    void RepaintTripWindow() override;
    void HideTripWindow() override;
    void ShowInstallingState(int32_t nShownCarType, int32_t nShownCarYear) override;
    void ShowWrongFirmwareState() override;
    void SetProgress(int nDone, int nTotal) override;
    void ShowMessageBox(plat::WStringView text) override;
    void ShowUpdateFailure(plat::WStringView text) override;
    void ResumeNormalOperation() override;

private:
    void ShowStatus(int state);
    CTripDlg& m_dlg;
};
