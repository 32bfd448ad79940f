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
constexpr int32_t kStartCommand = 6;
constexpr int32_t kStartValue = 0;

int Build(IUpdateHost& host, const CommandPacing& c) {
    return host.BuildBootCommand(c.nCommand, c.nAttempts, c.nTimeoutMs);
}

// Program frames lost: the message box the user has always seen.
constexpr plat::WStringView kProgramFailureText = u"TransMission Failure=3";

// Why an installation failed, as the status dialog says it.
constexpr plat::WStringView kWhyImage = u"펌웨어 파일이 올바르지 않습니다.";
constexpr plat::WStringView kWhyNoImage = u"설치할 펌웨어가 없습니다.";
constexpr plat::WStringView kWhyErase = u"MCU가 지우기 명령에 응답하지 않습니다.";
constexpr plat::WStringView kWhyProgram = u"펌웨어 전송에 실패했습니다.";
constexpr plat::WStringView kWhyCrc = u"설치된 펌웨어의 CRC가 다릅니다.";
constexpr plat::WStringView kWhyCrcNoAnswer = u"MCU가 CRC 확인에 응답하지 않습니다.";
constexpr plat::WStringView kWhyJump = u"MCU를 다시 시작하지 못했습니다.";

// Every failure view ends as the other final views do: a restart tries the installation again.
plat::WString FailureText(plat::WStringView why) {
    return plat::WString(u"펌웨어를 설치하지 못했습니다.\n") + plat::WString(why) +
           u"\n재부팅해 주십시오.";
}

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
    return StartFirmwareUpdate();
}

bool CUpdateSequence::FirmwareMissing() {
    if (!m_bFailed) return false;
    const FirmwareImage* pImage = SelectedImage();
    return pImage == nullptr || m_host.McuVersion() != (pImage->nVersion & 0xFF);
}

bool CUpdateSequence::StartFirmwareUpdate() {
    m_bStarted = true;
    m_host.SetReset(0);
    m_host.SaveConfig();
    // The whole image is checked before the MCU hears of an update.
    const FirmwareImage* pImage = SelectedImage();
    if (pImage == nullptr || !m_host.LoadImage(pImage->strFileName, pImage->nResourceId,
                                               ImageCheck{pImage->family, WillVerify()})) {
        const plat::WString why = pImage ? plat::WString(kWhyImage) + u"\n" + m_host.ImageFault()
                                         : plat::WString(kWhyNoImage);
        plat::Trace("firmware image refused, no update");
        m_bFailed = true;
        m_host.ShowUpdateFailure(FailureText(why));
        RunWithoutInstalling();
        return false;
    }
    m_bRunning = true;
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
    return true;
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
    // Erasing without an image to write would leave the MCU with no firmware at all: its old
    // application, still whole, runs again instead.
    plat::WString why;
    if (!m_host.RecheckImage(why)) {
        SendBackToApplication(plat::WString(kWhyImage) + u"\n" + why);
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
        if (m_bRunning) m_host.SetBootStage(1);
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
bool CUpdateSequence::WillVerify() {
    const int32_t nMcuType = m_host.McuType();
    return m_host.CarType() != kCarTypeWithoutVerify && nMcuType != 1 && nMcuType != 2;
}

void CUpdateSequence::OnProgrammed() {
    if (!WillVerify()) {
        Finish();
        return;
    }
    // An image whose CRC cannot be asked for is as unconfirmed as one whose CRC differs.
    if (Build(m_host, kReadCrc) == 0) Fail(kWhyCrc);
}

// A CRC that differs leaves the MCU in its bootloader: no jump into a damaged image.
void CUpdateSequence::OnCrcAnswer(const uint8_t* pPayload) {
    if (pPayload == nullptr) return;
    const uint16_t nCrc = uint16_t(pPayload[0] | (pPayload[1] << 8));
    if (nCrc != m_host.GetImageCrc()) {
        plat::TraceF("firmware CRC %04X differs from the image's", nCrc);
        Fail(kWhyCrc);
        return;
    }
    Finish();
}

// Builds the jump and ends the update.
void CUpdateSequence::Finish() {
    const uint32_t nJumpsBefore = m_host.BootJumpsWritten();
    Build(m_host, kJump);
    plat::Sleep(1000);  // the link sends the jump frame meanwhile
    m_host.StopBootLink();
    m_host.SetReset(0);
    m_host.SetBootActive(false);
    m_host.SetBootStage(1);
    m_bRunning = false;
    // RESET becomes 1 only for an MCU that was told to start its new application.
    if (m_host.BootJumpsWritten() == nJumpsBefore) {
        plat::Trace("jump frame not written");
        m_bFailed = true;
        m_host.ShowUpdateFailure(FailureText(kWhyJump));
        return;
    }
    m_host.CloseImage();  // the image file is deleted here, and only here
    m_host.SetFirmwareUpdated();
    m_host.StartTimer(kTimerBootDownloadDone, kDownloadDoneMs);
}

// The MCU stays in its bootloader (a restart installs again, RESET being 0); the user is told.
void CUpdateSequence::Fail(plat::WStringView why) {
    if (!m_bRunning) return;
    m_bRunning = false;
    m_bFailed = true;
    m_host.StopTimer(kTimerBootProgress);
    m_host.ShowUpdateFailure(FailureText(why));
}

// Nothing was erased: the jump starts the MCU's old application, and the window goes back to
// normal operation with RESET still 0.
void CUpdateSequence::SendBackToApplication(plat::WStringView why) {
    plat::Trace("firmware image no longer loads, back to the MCU's application");
    Build(m_host, kJump);
    plat::Sleep(1000);  // the link sends the jump frame meanwhile
    m_host.StopBootLink();
    m_host.SetBootActive(false);
    m_host.SetBootStage(1);
    m_bRunning = false;
    m_bFailed = true;
    m_host.ShowUpdateFailure(FailureText(why));
    RunWithoutInstalling();
}

// The MCU runs its own application: the window reads and mirrors it as at any normal start
// (reader, start command, port check), and nothing waits for a bootloader any more. RESET is
// neither changed nor saved.
void CUpdateSequence::RunWithoutInstalling() {
    m_bWaitingForBootloader = false;
    m_bRunsWithoutInstalling = true;
    m_host.ResumeNormalOperation();
    m_host.SendCommand(kStartCommand, kStartValue);
}

void CUpdateSequence::OnBootFailure(plat::WPARAM nCommand) {
    if (!m_bRunning) return;
    switch (nCommand) {
        case kBootErase:
            Fail(kWhyErase);
            break;
        case kBootProgram:
            m_host.ShowMessageBox(kProgramFailureText);
            Fail(kWhyProgram);
            break;
        case kBootReadCrc:
            Fail(kWhyCrcNoAnswer);
            break;
        default:
            break;  // boot info: the waiting phase asks again
    }
}
}  // namespace firmware
