// CUpdateSequence: the trip window's side of an MCU firmware update. It decides whether an
// update is due, brings the MCU into its bootloader, orders the boot-info, erase, program,
// verify and jump commands of the bootloader link, paces them with the window's timers, tells
// the user what happens and hands normal operation back to the window (its download-done
// timer applies the car type and restarts the serial reader).
//
// Everything the sequence touches outside itself goes through IUpdateHost, which the trip
// window implements: settings, the MCU command frames, the serial reader, the bootloader
// link, timers, the status dialog and the trip window's visibility.
//
// No path may lose the MCU. The image is checked whole before the MCU is asked into its
// bootloader, so a damaged image never gets that far; an image that no longer loads once the
// bootloader answered is not erased for: the jump sends the MCU back to its old application.
// Either way the run then goes on as a normal one, with RESET still 0.
// No jump follows a CRC that differs or cannot be asked for. RESET is stored as 1 (by the
// window's download-done timer) only once the jump frame was written. Every failure is shown
// in the status dialog.
//
// Threads: the window thread only (its timers and the link's queued notes), so no
// handler runs concurrently with another. Calls block for the sequence's own pauses (100 ms,
// 500 ms, 1000 ms, through plat::Sleep) and for the host's work (the enter-bootloader frame
// pair takes about 200 ms).
#pragma once

#include <atomic>
#include <cstdint>

#include "firmware/FirmwareCatalog.h"
#include "firmware/HexImage.h"
#include "platform/Types.h"

namespace firmware {

// The window timers the sequence uses (identifiers of the trip window).
enum UpdateTimer : uintptr_t {
    kTimerCheckBootloader2 = 22,
    kTimerBootProgress = 23,
    kTimerBootDownloadDone = 24,  // handled by the window: apply the car type, restart the reader
    kTimerWriteFirmware = 26,
    kTimerWrongFirmware = 27,
};

class IUpdateHost {
public:
    virtual ~IUpdateHost() = default;

    // Settings (CAR_TYPE, CAR_YEAR, the selected car type, MCU_TYPE, RESET) and saving them.
    virtual int32_t CarType() = 0;
    virtual int32_t CarYear() = 0;
    virtual int32_t SelectedCarType() = 0;
    virtual int32_t McuType() = 0;
    virtual void SetReset(int32_t nReset) = 0;
    virtual void SaveConfig() = 0;
    // The firmware catalogue, null until it is built.
    virtual const CImageList* FirmwareCatalog() = 0;

    // Vehicle state shared with the MCU frame handling.
    virtual int32_t McuVersion() = 0;
    virtual int32_t BootStage() = 0;
    virtual void SetBootStage(int32_t nStage) = 0;
    virtual void SetBootActive(bool bActive) = 0;
    virtual bool FirmwareUpdated() = 0;
    virtual void SetFirmwareUpdated() = 0;

    // The MCU over the serial port: the enter-bootloader frame pair (with its 100 ms pauses),
    // one command frame, and stopping the normal reader thread (run flag cleared, port open;
    // returns once the reader left its loop, or after a bound).
    virtual void EnterBootloader() = 0;
    virtual void SendCommand(int32_t nCommand, int32_t nValue) = 0;
    virtual void StopReader() = 0;

    // The bootloader link; StartBootLink names the trip window as the notification target.
    virtual void StopBootLink() = 0;
    virtual void StartBootLink() = 0;
    virtual int BuildBootCommand(uint8_t nCommand, uint16_t nAttempts, uint16_t nTimeoutMs) = 0;
    virtual void GetBootProgress(int& nDone, int& nTotal) = 0;
    virtual uint16_t GetImageCrc() = 0;
    // Loads and checks the image whole (see CHexImage::Load).
    virtual bool LoadImage(plat::WStringView fileName, int nResourceId,
                           const ImageCheck& check) = 0;
    // The loaded image checked whole again; false (with the reason in `why`) when it fails.
    virtual bool RecheckImage(plat::WString& why) = 0;
    // Why the last LoadImage failed, for the user.
    virtual plat::WString ImageFault() = 0;
    virtual void CloseImage() = 0;
    // Jump frames the link has written so far.
    virtual uint32_t BootJumpsWritten() = 0;

    // Window timers of the trip window; starting a running timer restarts its period.
    virtual void StartTimer(uintptr_t id, uint32_t nPeriodMs) = 0;
    virtual void StopTimer(uintptr_t id) = 0;

    // What the user sees: the trip window (repaint, hide), the status dialog's installing
    // view (with the car shown) and wrong-firmware view, each shown afterwards, its progress
    // bar, and a message box.
    virtual void RepaintTripWindow() = 0;
    virtual void HideTripWindow() = 0;
    virtual void ShowInstallingState(int32_t nShownCarType, int32_t nShownCarYear) = 0;
    virtual void ShowWrongFirmwareState() = 0;
    virtual void SetProgress(int nDone, int nTotal) = 0;
    virtual void ShowMessageBox(plat::WStringView text) = 0;
    // The status dialog tells the user the installation failed, and why.
    virtual void ShowUpdateFailure(plat::WStringView text) = 0;
    // Normal operation again without applying the car type (RESET stays as it is): the
    // normal reader and the port check. The start command follows through SendCommand.
    virtual void ResumeNormalOperation() = 0;
};

class CUpdateSequence {
public:
    explicit CUpdateSequence(IUpdateHost& host) : m_host(host) {}
    CUpdateSequence(const CUpdateSequence&) = delete;
    CUpdateSequence& operator=(const CUpdateSequence&) = delete;

    // True when it started an update: the MCU reports a version other than the one expected
    // for CAR_TYPE (and not 10), no update has completed or is running in this run, and the
    // image passed its check.
    bool CheckFirmwareVersion();
    // False, with the MCU left alone and the failure shown, when the image fails its check.
    bool StartFirmwareUpdate();

    // Timers 22, 23, 26 and 27; false for any other id (timer 24 is the window's).
    bool OnTimer(uintptr_t id);
    void OnCheckBootloader2();
    void OnBootProgress();
    void OnWriteFirmware();
    void OnWrongFirmware();

    // The link's notifications: status code with its answer payload (may be null), and the
    // command that got no valid answer.
    void OnBootStatus(plat::WPARAM nCode, const uint8_t* pPayload);
    void OnBootFailure(plat::WPARAM nCommand);

    // An update of this run failed and the MCU does not report the expected version: the car
    // type must not be applied (that would store RESET 1 over firmware that is not there).
    bool FirmwareMissing();

    // An installation of this run was refused before the MCU heard of it, or sent the MCU back
    // to its untouched application: the run goes on as a normal one (the MCU's frames are
    // mirrored and acknowledged) while RESET stays 0, so the next start tries again. Read by
    // the serial reader.
    bool RunsWithoutInstalling() const { return m_bRunsWithoutInstalling.load(); }

    // Read by painting: still waiting for a fitting boot-info answer, and how long.
    bool WaitingForBootloader() const { return m_bWaitingForBootloader.load(); }
    int32_t BootWaitMs() const { return m_nBootWaitMs.load(); }

private:
    const FirmwareImage* SelectedImage();
    bool WillVerify();
    void OnProgrammed();
    void OnCrcAnswer(const uint8_t* pPayload);
    void Finish();
    void Fail(plat::WStringView why);
    void SendBackToApplication(plat::WStringView why);
    void RunWithoutInstalling();

    IUpdateHost& m_host;
    std::atomic<bool> m_bWaitingForBootloader{true};
    std::atomic<int32_t> m_nBootWaitMs{0};
    std::atomic<bool> m_bRunsWithoutInstalling{false};
    bool m_bStarted = false;  // an update was started in this run
    bool m_bRunning = false;  // an update holds the link, from its start to its end
    bool m_bFailed = false;   // an update of this run ended without installing
};

}  // namespace firmware
