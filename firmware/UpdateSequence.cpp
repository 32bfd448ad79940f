// The firmware update sequence: deciding, entering the bootloader, waiting for it, erase,
// program, verify or jump, and the hand-back to the trip window.
#include "firmware/UpdateSequence.h"

#include <limits>

#include "firmware/BootLoader.h"
#include "platform/Clock.h"
#include "platform/Trace.h"

namespace firmware {

namespace {

// The MCU reports this version while it runs a firmware that never asks for an update.
constexpr int32_t kVersionNoUpdate = 10;
// Car type whose image has no verification range.
constexpr int32_t kCarTypeWithoutVerify = 70;

// Attempts and time-out of each command as the sequence builds it.
struct CommandPacing {
    uint8_t nCommand;
    uint16_t nAttempts;
    uint16_t nTimeoutMs;
};
constexpr CommandPacing kReadInfo{kBootReadInfo, 10, 500};
constexpr CommandPacing kErase{kBootErase, 3, 5000};
constexpr CommandPacing kFirstProgram{kBootProgram, 3, 500};
constexpr CommandPacing kReadCrc{kBootReadCrc, 3, 5000};
// The link sends the jump with its own attempts and time-out; these are only passed along.
constexpr CommandPacing kJump{kBootJump, CBootLoader::kJumpAttempts, CBootLoader::kJumpTimeoutMs};

constexpr uint32_t kFirstWriteFirmwareMs = 1000;
constexpr uint32_t kWriteFirmwareRepeatMs = 2000;
constexpr uint32_t kCheckBootloaderMs = 1000;
constexpr uint32_t kBootProgressMs = 500;
constexpr uint32_t kDownloadDoneMs = 2000;
constexpr uint32_t kWrongFirmwareMs = 1000;
constexpr int32_t kNoBootloaderCommand = 6;
constexpr int32_t kNoBootloaderValue = 17;

int Build(IUpdateHost& host, const CommandPacing& c) {
    return host.BuildBootCommand(c.nCommand, c.nAttempts, c.nTimeoutMs);
}

// Program frames lost are the only failure the user is told about.
constexpr plat::WStringView kProgramFailureText = u"TransMission Failure=3";

}  // namespace

const FirmwareImage* CUpdateSequence::SelectedImage() {
    const CImageList* pCatalog = m_host.FirmwareCatalog();
    return pCatalog ? pCatalog->Select(m_host.CarType()) : nullptr;
}

bool CUpdateSequence::CheckFirmwareVersion() {
    const FirmwareImage* pImage = SelectedImage();
    const int32_t nVersion = m_host.McuVersion();
    if (nVersion == kVersionNoUpdate) return false;
    // Without an image there is nothing to install; the MCU would only be left in its
    // bootloader.
    if (pImage == nullptr) return false;
    if (nVersion == (pImage->nVersion & 0xFF) || m_host.FirmwareUpdated()) return false;
    // The link runs once per run: after its stop it cannot carry a second update.
    if (m_bStarted) return false;
    StartFirmwareUpdate();
    return true;
}

void CUpdateSequence::StartFirmwareUpdate() {
    m_bStarted = true;
    m_bRunning = true;
    m_host.SetReset(0);
    m_host.SaveConfig();
    m_host.EnterBootloader();
    m_host.SetBootStage(0);
    m_host.StopReader();
    plat::Sleep(100);
    m_host.SetBootActive(true);
    m_host.StopBootLink();
    m_host.StartBootLink();
    // A frame read before the reader stopped may have moved the stage on.
    m_host.SetBootStage(0);
    Build(m_host, kReadInfo);
    m_host.StartTimer(kTimerWriteFirmware, kFirstWriteFirmwareMs);
}

bool CUpdateSequence::OnTimer(uintptr_t id) {
    struct TimerRow {
        uintptr_t id;
        void (CUpdateSequence::*handler)();
    };
    static constexpr TimerRow kTimers[] = {
        {kTimerCheckBootloader2, &CUpdateSequence::OnCheckBootloader2},
        {kTimerBootProgress, &CUpdateSequence::OnBootProgress},
        {kTimerWriteFirmware, &CUpdateSequence::OnWriteFirmware},
        {kTimerWrongFirmware, &CUpdateSequence::OnWrongFirmware},
    };
    for (const TimerRow& row : kTimers)
        if (row.id == id) return (this->*row.handler)(), true;
    return false;
}

// Waiting for the bootloader: ask again every 2 s until a fitting boot-info answer arrives.
void CUpdateSequence::OnWriteFirmware() {
    plat::Trace("TIMER_WRITE_FIRMWARE");
    m_host.StopTimer(kTimerWriteFirmware);
    if (!m_bWaitingForBootloader) {
        m_host.StartTimer(kTimerCheckBootloader2, kCheckBootloaderMs);
        return;
    }
    m_host.EnterBootloader();
    plat::Sleep(500);
    Build(m_host, kReadInfo);
    // Painting only compares against a few seconds; stop counting before the value wraps.
    const int32_t nWait = m_nBootWaitMs;
    if (nWait <= std::numeric_limits<int32_t>::max() - int32_t(kWriteFirmwareRepeatMs))
        m_nBootWaitMs = nWait + int32_t(kWriteFirmwareRepeatMs);
    m_host.StartTimer(kTimerWriteFirmware, kWriteFirmwareRepeatMs);
    m_host.RepaintTripWindow();
}

void CUpdateSequence::OnCheckBootloader2() {
    plat::Trace("TIMER_CHECK_BOOTLOADER2");
    m_host.StopTimer(kTimerCheckBootloader2);
    if (m_host.BootStage() == 0) {
        // No bootloader: let the MCU application run on and hand back to the window.
        m_host.SetBootActive(false);
        m_host.SetBootStage(1);
        m_host.StopBootLink();
        m_host.SendCommand(kNoBootloaderCommand, kNoBootloaderValue);
        m_host.StartTimer(kTimerBootDownloadDone, kDownloadDoneMs);
        m_bRunning = false;
        return;
    }
    m_host.SetReset(0);
    m_host.SaveConfig();
    // Erasing without an image to write would leave the MCU with no firmware at all.
    const FirmwareImage* pImage = SelectedImage();
    if (pImage == nullptr || !m_host.LoadImage(pImage->strFileName, pImage->nResourceId)) {
        plat::Trace("firmware image not loaded, erase skipped");
        return;
    }
    Build(m_host, kErase);
    m_host.ShowInstallingState(m_host.SelectedCarType(), m_host.CarYear());
    m_host.StartTimer(kTimerBootProgress, kBootProgressMs);
}

// Repeats every 500 ms until the link reports all of its current command done.
void CUpdateSequence::OnBootProgress() {
    int nDone = 0;
    int nTotal = 0;
    m_host.GetBootProgress(nDone, nTotal);
    m_host.SetProgress(nDone, nTotal);
    if (nDone >= nTotal) {
        m_host.StopTimer(kTimerBootProgress);
        m_host.SetBootStage(1);
    }
}

void CUpdateSequence::OnWrongFirmware() {
    m_host.HideTripWindow();
    m_host.StopTimer(kTimerWrongFirmware);
    m_host.ShowWrongFirmwareState();
}

void CUpdateSequence::OnBootStatus(plat::WPARAM nCode, const uint8_t* pPayload) {
    // A notification still queued when the update ended finds nothing to continue.
    if (!m_bRunning) return;
    switch (nCode) {
        case kBootInfoFits:
            m_bWaitingForBootloader = false;
            m_host.SetBootStage(2);
            break;
        case kBootErased:
            Build(m_host, kFirstProgram);  // the link builds the following frames itself
            break;
        case kBootProgrammed:
            OnProgrammed();
            break;
        case kBootCrcAnswer:
            OnCrcAnswer(pPayload);
            break;
        case kBootVersionMismatch:
            m_host.StartTimer(kTimerWrongFirmware, kWrongFirmwareMs);
            break;
        default:
            break;
    }
}

// Cortex-class images (MCU types 1 and 2) and the image of car type 70 have no verification
// range: they jump straight away.
void CUpdateSequence::OnProgrammed() {
    const int32_t nMcuType = m_host.McuType();
    if (m_host.CarType() == kCarTypeWithoutVerify || nMcuType == 1 || nMcuType == 2) {
        Build(m_host, kJump);
        Finish();
        return;
    }
    Build(m_host, kReadCrc);
}

// A CRC that differs leaves the MCU in its bootloader: no jump into a damaged image.
void CUpdateSequence::OnCrcAnswer(const uint8_t* pPayload) {
    if (pPayload == nullptr) return;
    const uint16_t nCrc = uint16_t(pPayload[0] | (pPayload[1] << 8));
    if (nCrc != m_host.GetImageCrc()) {
        plat::TraceF("firmware CRC %04X differs from the image's", nCrc);
        return;
    }
    Build(m_host, kJump);
    Finish();
}

void CUpdateSequence::Finish() {
    m_host.CloseImage();
    plat::Sleep(1000);  // the link sends the jump frame meanwhile
    m_host.StopBootLink();
    m_host.SetReset(0);
    m_host.SetBootActive(false);
    m_host.SetBootStage(1);
    m_host.SetFirmwareUpdated();
    m_bRunning = false;
    m_host.StartTimer(kTimerBootDownloadDone, kDownloadDoneMs);
}

void CUpdateSequence::OnBootFailure(plat::WPARAM nCommand) {
    if (nCommand == kBootProgram) m_host.ShowMessageBox(kProgramFailureText);
}

}  // namespace firmware
