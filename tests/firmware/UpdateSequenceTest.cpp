#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "firmware/BootLoader.h"
#include "firmware/FirmwareCatalog.h"
#include "firmware/UpdateSequence.h"
#include "platform/Clock.h"
#include "platform/Trace.h"

namespace {

using firmware::CUpdateSequence;

// A catalogue with one image of a chosen version, whatever the car type.
class OneImageList : public firmware::CImageList {
public:
    explicit OneImageList(int nVersion) {
        auto pImage = std::make_unique<firmware::FirmwareImage>();
        pImage->strFileName = u"one.hex";
        pImage->nResourceId = 500;
        pImage->nVersion = nVersion;
        Add(std::move(pImage));
    }
    void Build(int) override {}
    const firmware::FirmwareImage* Select(int) const override { return CImageList::Select(0); }
};

// The trip window as the update sequence sees it. Calls that matter to the order are
// recorded as text; window timers run on the virtual clock: RunFor steps from one due timer
// to the next and fires it into the sequence, or, for the download-done timer, records it as
// the window's own work.
class FakeUpdateHost : public firmware::IUpdateHost {
public:
    explicit FakeUpdateHost(plat::VirtualClock& clock) : m_clock(clock) { m_catalog.Build(0); }
    void BuildCatalog(int nForMcuType) { m_catalog.Build(nForMcuType); }

    // Settings and state the test sets or reads.
    int32_t nCarType = 7, nCarYear = 1, nSelectedCarType = 9, nMcuType = 0, nReset = 0;
    int32_t nMcuVersion = 0, nBootStage = 0;
    bool bBootActive = false, bFirmwareUpdated = false, bLoadResult = true;
    bool bRecheckResult = true, bJumpWrites = true;
    int nFailingBuild = 0;  // a command whose build returns 0
    uint32_t nJumpsWritten = 0;
    const firmware::CImageList* pCatalog = &m_catalog;
    // What the link reports.
    int nProgressDone = 0, nProgressTotal = 0;
    uint16_t nImageCrc = 0x1234;

    std::vector<std::string> calls;
    std::vector<int> builtCommands;
    CUpdateSequence* pSequence = nullptr;

    int32_t CarType() override { return nCarType; }
    int32_t CarYear() override { return nCarYear; }
    int32_t SelectedCarType() override { return nSelectedCarType; }
    int32_t McuType() override { return nMcuType; }
    void SetReset(int32_t n) override { nReset = n; }
    void SaveConfig() override { Record("SaveConfig reset=" + std::to_string(nReset)); }
    const firmware::CImageList* FirmwareCatalog() override { return pCatalog; }

    int32_t McuVersion() override { return nMcuVersion; }
    int32_t BootStage() override { return nBootStage; }
    void SetBootStage(int32_t n) override { nBootStage = n; }
    void SetBootActive(bool b) override { bBootActive = b; }
    bool FirmwareUpdated() override { return bFirmwareUpdated; }
    void SetFirmwareUpdated() override { bFirmwareUpdated = true; }

    void EnterBootloader() override {
        Record("EnterBootloader");
        m_clock.Sleep(200);
    }
    void SendCommand(int32_t c, int32_t v) override {
        Record("SendCommand " + std::to_string(c) + " " + std::to_string(v));
    }
    void StopReader() override { Record("StopReader"); }

    void StopBootLink() override { Record("StopBootLink"); }
    void StartBootLink() override {
        Record(std::string("StartBootLink active=") + (bBootActive ? "1" : "0"));
    }
    int BuildBootCommand(uint8_t c, uint16_t nAttempts, uint16_t nTimeoutMs) override {
        builtCommands.push_back(c);
        Record("Build " + std::to_string(c) + " " + std::to_string(nAttempts) + "x" +
               std::to_string(nTimeoutMs));
        if (c == firmware::kBootJump && bJumpWrites) ++nJumpsWritten;
        return c == nFailingBuild ? 0 : 1;
    }
    void GetBootProgress(int& nDone, int& nTotal) override {
        nDone = nProgressDone;
        nTotal = nProgressTotal;
    }
    uint16_t GetImageCrc() override { return nImageCrc; }
    bool LoadImage(plat::WStringView file, int nResourceId,
                   const firmware::ImageCheck& check) override {
        Record("LoadImage " + std::string(file.begin(), file.end()) + " " +
               std::to_string(nResourceId));
        lastCheck = check;
        return bLoadResult;
    }
    firmware::ImageCheck lastCheck;
    bool RecheckImage(plat::WString& why) override {
        Record("RecheckImage");
        if (!bRecheckResult) why = u"line 3";
        return bRecheckResult;
    }
    plat::WString ImageFault() override { return u"line 2"; }
    void CloseImage() override { Record("CloseImage"); }
    uint32_t BootJumpsWritten() override { return nJumpsWritten; }

    void StartTimer(uintptr_t id, uint32_t nPeriodMs) override {
        m_timers[id] = {m_clock.TickCount() + nPeriodMs, nPeriodMs};
        Record("StartTimer " + std::to_string(id) + " " + std::to_string(nPeriodMs));
    }
    void StopTimer(uintptr_t id) override { m_timers.erase(id); }
    bool TimerRunning(uintptr_t id) const { return m_timers.count(id) != 0; }

    void RepaintTripWindow() override { Record("Repaint"); }
    void HideTripWindow() override { Record("HideTripWindow"); }
    void ShowInstallingState(int32_t nType, int32_t nYear) override {
        Record("ShowState 2 car=" + std::to_string(nType) + " year=" + std::to_string(nYear));
    }
    void ShowWrongFirmwareState() override { Record("ShowState 5"); }
    void SetProgress(int nDone, int nTotal) override {
        Record("SetProgress " + std::to_string(nDone) + "/" + std::to_string(nTotal));
    }
    void ShowMessageBox(plat::WStringView text) override {
        Record("MessageBox " + std::string(text.begin(), text.end()));
    }
    void ShowUpdateFailure(plat::WStringView text) override {
        failures.emplace_back(text);
        Record("ShowFailure");
    }
    void ResumeNormalOperation() override { Record("Resume"); }
    std::vector<plat::WString> failures;

    // Fires every timer that falls due within the next `ms`, in tick order.
    void RunFor(uint32_t ms) {
        const uint32_t nEnd = m_clock.TickCount() + ms;
        for (;;) {
            auto next = std::min_element(m_timers.begin(), m_timers.end(), [](auto& a, auto& b) {
                return a.second.due < b.second.due;
            });
            if (next == m_timers.end() || !plat::TickReached(nEnd, next->second.due)) break;
            const uintptr_t id = next->first;
            if (plat::TickReached(next->second.due, m_clock.TickCount()))
                m_clock.SetTick(next->second.due);
            next->second.due = m_clock.TickCount() + next->second.period;  // window timers repeat
            if (id == firmware::kTimerBootDownloadDone) {
                StopTimer(id);
                Record("DownloadDone");
            } else {
                ASSERT_TRUE(pSequence->OnTimer(id));
            }
        }
        if (plat::TickReached(nEnd, m_clock.TickCount())) m_clock.SetTick(nEnd);
    }

    size_t Count(const std::string& call) const {
        return size_t(std::count(calls.begin(), calls.end(), call));
    }
    bool Has(const std::string& call) const { return Count(call) != 0; }

private:
    struct Timer {
        uint32_t due;
        uint32_t period;
    };
    void Record(std::string s) { calls.push_back(std::move(s)); }

    plat::VirtualClock& m_clock;
    firmware::CFirmwareCatalog m_catalog;
    std::map<uintptr_t, Timer> m_timers;
};

class UpdateSequenceTest : public testing::Test {
protected:
    UpdateSequenceTest() { host.pSequence = &sequence; }

    // Starts an update the way the port check does and lets the bootloader answer at once.
    void StartAndConfirm() {
        host.nMcuVersion = 0;
        ASSERT_TRUE(sequence.CheckFirmwareVersion());
        sequence.OnBootStatus(firmware::kBootInfoFits, nullptr);
        host.RunFor(2000);  // timer 26 passes on, timer 22 loads and erases
    }

    plat::VirtualClock clock{1000};
    plat::ScopedClock scoped{clock};
    FakeUpdateHost host{clock};
    CUpdateSequence sequence{host};
};

// The expected version for car type 7 on MCU type 0 is 147.
struct VersionCase {
    const char* pszName;
    int32_t nMcuVersion;
    int nCatalogVersion;  // -1: the real catalogue; -2: no catalogue
    bool bFirmwareUpdated;
    bool bStarts;
};

const VersionCase kVersionCases[] = {
    {"version 10 never updates", 10, -1, false, false},
    {"equal to the expected low byte", 147, -1, false, false},
    {"differs from the expected", 146, -1, false, true},
    {"port check's version 0", 0, -1, false, true},
    {"low byte of the expected version 0", 0, 0x300, false, false},
    {"low byte compared, not the whole version", 0x12, 0x112, false, false},
    {"already updated in this run", 146, -1, true, false},
    {"no catalogue built", 146, -2, false, false},
};

TEST(UpdateSequenceVersion, StartsOnlyForAnotherVersion) {
    for (const VersionCase& c : kVersionCases) {
        SCOPED_TRACE(c.pszName);
        plat::VirtualClock clock;
        plat::ScopedClock scoped(clock);
        FakeUpdateHost host(clock);
        CUpdateSequence sequence(host);
        OneImageList list(c.nCatalogVersion);
        if (c.nCatalogVersion >= 0) host.pCatalog = &list;
        if (c.nCatalogVersion == -2) host.pCatalog = nullptr;
        host.nMcuVersion = c.nMcuVersion;
        host.bFirmwareUpdated = c.bFirmwareUpdated;
        EXPECT_EQ(sequence.CheckFirmwareVersion(), c.bStarts);
        EXPECT_EQ(host.Has("EnterBootloader"), c.bStarts);
        EXPECT_EQ(host.bBootActive, c.bStarts);
    }
}

TEST_F(UpdateSequenceTest, StartSavesResetStopsTheReaderThenStartsTheLink) {
    host.nReset = 1;
    host.nBootStage = 1;
    const uint32_t nStart = clock.TickCount();
    sequence.StartFirmwareUpdate();
    const std::vector<std::string> expected = {
        "SaveConfig reset=0", "LoadImage 89.hex 174",   "EnterBootloader", "StopReader",
        "StopBootLink",       "StartBootLink active=1", "Build 1 10x500",  "StartTimer 26 1000",
    };
    EXPECT_EQ(host.calls, expected);
    EXPECT_EQ(host.nBootStage, 0);
    EXPECT_EQ(clock.TickCount() - nStart, 200u + 100u);  // the frame pair, then the pause
    EXPECT_TRUE(sequence.WaitingForBootloader());
}

struct FullUpdateCase {
    const char* pszName;
    int32_t nMcuType;
    int32_t nCarType;
    bool bVerifies;
    firmware::McuFamily family;  // of the image, checked before the MCU hears of the update
};

const FullUpdateCase kFullUpdateCases[] = {
    {"MIPS-class image verifies its CRC", 0, 7, true, firmware::McuFamily::kMips},
    {"MCU type 1 jumps without verifying", 1, 7, false, firmware::McuFamily::kCortexM},
    {"MCU type 2 jumps without verifying", 2, 7, false, firmware::McuFamily::kMips},
    {"car type 70 jumps without verifying", 0, 70, false, firmware::McuFamily::kCortexM},
};

TEST(UpdateSequenceFull, RunsFromCheckToHandBack) {
    for (const FullUpdateCase& c : kFullUpdateCases) {
        SCOPED_TRACE(c.pszName);
        plat::VirtualClock clock(1000);
        plat::ScopedClock scoped(clock);
        FakeUpdateHost host(clock);
        CUpdateSequence sequence(host);
        host.pSequence = &sequence;
        host.nMcuType = c.nMcuType;
        host.BuildCatalog(c.nMcuType);
        host.nCarType = c.nCarType;
        std::vector<std::string> traces;
        plat::TraceSink previous =
            plat::SetTraceSink([&](std::string_view line) { traces.emplace_back(line); });

        ASSERT_TRUE(sequence.CheckFirmwareVersion());
        // The check builds the read-CRC request exactly where the update will send one.
        EXPECT_EQ(host.lastCheck.bVerified, c.bVerifies);
        EXPECT_EQ(host.lastCheck.family, c.family);
        sequence.OnBootStatus(firmware::kBootInfoFits, nullptr);
        EXPECT_FALSE(sequence.WaitingForBootloader());
        EXPECT_EQ(host.nBootStage, 2);

        host.nProgressDone = 1, host.nProgressTotal = 3;  // erase acknowledged on its first try
        host.RunFor(2000);
        EXPECT_TRUE(host.Has("RecheckImage"));
        EXPECT_TRUE(host.Has("Build 2 3x5000"));
        EXPECT_TRUE(host.Has("ShowState 2 car=9 year=1"));
        EXPECT_EQ(host.nReset, 0);

        sequence.OnBootStatus(firmware::kBootErased, nullptr);
        host.nProgressDone = 20, host.nProgressTotal = 40;
        host.RunFor(500);
        EXPECT_TRUE(host.Has("SetProgress 20/40"));
        EXPECT_TRUE(host.TimerRunning(firmware::kTimerBootProgress));
        host.nProgressDone = 40;
        host.RunFor(500);
        EXPECT_FALSE(host.TimerRunning(firmware::kTimerBootProgress));
        EXPECT_EQ(host.nBootStage, 1);

        sequence.OnBootStatus(firmware::kBootProgrammed, nullptr);
        if (c.bVerifies) {
            EXPECT_FALSE(host.bFirmwareUpdated);
            const uint8_t crc[] = {0x34, 0x12};  // low byte first
            sequence.OnBootStatus(firmware::kBootCrcAnswer, crc);
        }
        const std::vector<int> expectedCommands =
            c.bVerifies ? std::vector<int>{1, 2, 3, 4, 5} : std::vector<int>{1, 2, 3, 5};
        EXPECT_EQ(host.builtCommands, expectedCommands);
        EXPECT_TRUE(host.Has("CloseImage"));
        EXPECT_TRUE(host.bFirmwareUpdated);
        EXPECT_FALSE(host.bBootActive);
        EXPECT_EQ(host.nBootStage, 1);
        EXPECT_EQ(host.nReset, 0);

        host.RunFor(2000);
        EXPECT_EQ(host.Count("DownloadDone"), 1u);

        // A late notification and a new version report start nothing more.
        const size_t nCalls = host.calls.size();
        const uint8_t crc[] = {0x34, 0x12};
        sequence.OnBootStatus(firmware::kBootCrcAnswer, crc);
        host.nMcuVersion = 99;
        EXPECT_FALSE(sequence.CheckFirmwareVersion());
        EXPECT_EQ(host.calls.size(), nCalls);

        EXPECT_NE(std::find(traces.begin(), traces.end(), "TIMER_WRITE_FIRMWARE"), traces.end());
        EXPECT_NE(std::find(traces.begin(), traces.end(), "TIMER_CHECK_BOOTLOADER2"), traces.end());
        plat::SetTraceSink(previous);
    }
}

// The link is stopped after the one-second pause for the jump; the image file goes only then.
TEST_F(UpdateSequenceTest, FinishWaitsForTheJumpBeforeStoppingTheLink) {
    StartAndConfirm();
    host.nMcuType = 2;
    sequence.OnBootStatus(firmware::kBootErased, nullptr);
    const uint32_t nBefore = clock.TickCount();
    sequence.OnBootStatus(firmware::kBootProgrammed, nullptr);
    EXPECT_EQ(clock.TickCount() - nBefore, 1000u);
    const std::vector<std::string> tail(host.calls.end() - 4, host.calls.end());
    const std::vector<std::string> expected = {"Build 5 2x10", "StopBootLink", "CloseImage",
                                               "StartTimer 24 2000"};
    EXPECT_EQ(tail, expected);
}

TEST_F(UpdateSequenceTest, WithoutTheJumpWrittenResetStaysZeroAndTheUserIsTold) {
    StartAndConfirm();
    host.nMcuType = 2;
    host.bJumpWrites = false;
    sequence.OnBootStatus(firmware::kBootErased, nullptr);
    sequence.OnBootStatus(firmware::kBootProgrammed, nullptr);
    host.RunFor(5000);
    EXPECT_FALSE(host.Has("DownloadDone"));
    EXPECT_FALSE(host.bFirmwareUpdated);
    EXPECT_FALSE(host.Has("CloseImage"));
    EXPECT_EQ(host.nReset, 0);
    EXPECT_EQ(host.failures.size(), 1u);
}

// A damaged image never takes the MCU into its bootloader; the run goes on as a normal one
// (reader, start command, port check) with RESET still 0.
TEST_F(UpdateSequenceTest, ImageThatFailsItsCheckNeverEntersTheBootloader) {
    host.bLoadResult = false;
    host.nMcuVersion = 0;
    EXPECT_FALSE(sequence.RunsWithoutInstalling());
    EXPECT_FALSE(sequence.CheckFirmwareVersion());
    EXPECT_TRUE(host.Has("LoadImage 89.hex 174"));
    EXPECT_FALSE(host.Has("EnterBootloader"));
    EXPECT_FALSE(host.Has("StopReader"));
    EXPECT_TRUE(host.builtCommands.empty());
    ASSERT_EQ(host.failures.size(), 1u);
    EXPECT_NE(host.failures[0].find(u"line 2"), plat::WString::npos);
    EXPECT_EQ(host.nReset, 0);
    const std::vector<std::string> tail(host.calls.end() - 3, host.calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"ShowFailure", "Resume", "SendCommand 6 0"}));
    EXPECT_TRUE(sequence.RunsWithoutInstalling());
    EXPECT_FALSE(sequence.WaitingForBootloader());  // the MCU is painted, not the waiting text
    host.RunFor(10000);
    EXPECT_FALSE(host.Has("DownloadDone"));
    EXPECT_FALSE(sequence.CheckFirmwareVersion());  // not again in this run
}

TEST_F(UpdateSequenceTest, SilentBootloaderIsAskedAgainEveryTwoSecondsWithoutEnd) {
    host.nMcuVersion = 0;
    ASSERT_TRUE(sequence.CheckFirmwareVersion());
    host.RunFor(1000);  // first pass
    EXPECT_EQ(sequence.BootWaitMs(), 2000);
    host.RunFor(2500);                       // second pass (after the pause of the first)
    EXPECT_EQ(sequence.BootWaitMs(), 4000);  // still the connecting text
    host.RunFor(2500);
    EXPECT_EQ(sequence.BootWaitMs(), 6000);  // the cable-check text from the third pass on
    host.RunFor(25000);
    EXPECT_EQ(host.Count("Repaint"), 12u);
    EXPECT_EQ(host.Count("EnterBootloader"), 13u);  // the start, then once per pass
    EXPECT_EQ(host.Count("Build 1 10x500"), 13u);
    EXPECT_TRUE(host.TimerRunning(firmware::kTimerWriteFirmware));
    EXPECT_FALSE(host.Has("StartTimer 22 1000"));
    EXPECT_TRUE(sequence.WaitingForBootloader());
    EXPECT_TRUE(host.bBootActive);

    // A second check while the first update waits does not restart the link.
    host.nMcuVersion = 5;
    EXPECT_FALSE(sequence.CheckFirmwareVersion());
    EXPECT_EQ(host.Count("StartBootLink active=1"), 1u);
}

TEST_F(UpdateSequenceTest, WrongBootloaderShowsStateFiveOnceAndKeepsWaiting) {
    host.nMcuVersion = 0;
    ASSERT_TRUE(sequence.CheckFirmwareVersion());
    sequence.OnBootStatus(firmware::kBootVersionMismatch, nullptr);
    host.RunFor(1000);
    EXPECT_TRUE(host.Has("HideTripWindow"));
    EXPECT_TRUE(host.Has("ShowState 5"));
    host.RunFor(6000);
    EXPECT_EQ(host.Count("ShowState 5"), 1u);
    EXPECT_FALSE(host.TimerRunning(firmware::kTimerWrongFirmware));
    EXPECT_TRUE(host.TimerRunning(firmware::kTimerWriteFirmware));
    EXPECT_GE(host.Count("Build 1 10x500"), 3u);
}

// The ways verification can fail: never a jump, never RESET 1, always a message.
struct UnverifiedCase {
    const char* pszName;
    int nFailingBuild;
    std::vector<uint8_t> crc;  // empty: the CRC request failed instead
};
const UnverifiedCase kUnverifiedCases[] = {
    {"CRC answer differs (bytes swapped)", 0, {0x12, 0x34}},
    {"CRC request cannot be built", firmware::kBootReadCrc, {}},
    {"CRC request not answered", 0, {}},
};

TEST(UpdateSequenceVerify, AnUnconfirmedImageLeavesTheMcuInItsBootloader) {
    for (const UnverifiedCase& c : kUnverifiedCases) {
        SCOPED_TRACE(c.pszName);
        plat::VirtualClock clock(1000);
        plat::ScopedClock scoped(clock);
        FakeUpdateHost host(clock);
        CUpdateSequence sequence(host);
        host.pSequence = &sequence;
        host.nFailingBuild = c.nFailingBuild;
        ASSERT_TRUE(sequence.CheckFirmwareVersion());
        sequence.OnBootStatus(firmware::kBootInfoFits, nullptr);
        host.RunFor(2000);
        sequence.OnBootStatus(firmware::kBootErased, nullptr);
        sequence.OnBootStatus(firmware::kBootProgrammed, nullptr);
        if (!c.crc.empty())
            sequence.OnBootStatus(firmware::kBootCrcAnswer, c.crc.data());
        else if (c.nFailingBuild == 0)
            sequence.OnBootFailure(firmware::kBootReadCrc);
        EXPECT_EQ(host.builtCommands, (std::vector<int>{1, 2, 3, 4}));
        EXPECT_FALSE(host.Has("CloseImage"));
        EXPECT_FALSE(host.bFirmwareUpdated);
        EXPECT_TRUE(host.bBootActive);
        EXPECT_EQ(host.failures.size(), 1u);
        host.RunFor(5000);
        EXPECT_FALSE(host.Has("DownloadDone"));
        EXPECT_EQ(host.nReset, 0);
    }
}

TEST_F(UpdateSequenceTest, NoBootloaderAtTheCheckLetsTheApplicationRunOn) {
    host.nMcuVersion = 0;
    ASSERT_TRUE(sequence.CheckFirmwareVersion());
    sequence.OnBootStatus(firmware::kBootInfoFits, nullptr);
    host.nBootStage = 0;  // the confirmation was lost again
    host.RunFor(2000);
    EXPECT_TRUE(host.Has("SendCommand 6 17"));
    EXPECT_FALSE(host.Has("Build 2 3x5000"));
    EXPECT_FALSE(host.bBootActive);
    EXPECT_EQ(host.nBootStage, 1);
    host.RunFor(2000);
    EXPECT_EQ(host.Count("DownloadDone"), 1u);
}

// Once in the bootloader, an image that no longer passes is not erased for: the jump takes
// the MCU back to its old application and the window back to normal operation.
TEST_F(UpdateSequenceTest, ImageThatFailsItsRecheckSendsTheMcuBackToItsApplication) {
    host.bRecheckResult = false;
    StartAndConfirm();
    EXPECT_FALSE(host.Has("Build 2 3x5000"));
    EXPECT_FALSE(host.Has("ShowState 2 car=9 year=1"));
    EXPECT_EQ(host.builtCommands, (std::vector<int>{1, 5}));
    EXPECT_TRUE(host.Has("StopBootLink"));
    EXPECT_TRUE(host.Has("Resume"));
    EXPECT_TRUE(host.Has("SendCommand 6 0"));
    EXPECT_TRUE(sequence.RunsWithoutInstalling());
    EXPECT_FALSE(host.bBootActive);
    EXPECT_EQ(host.failures.size(), 1u);
    host.RunFor(5000);
    EXPECT_FALSE(host.Has("DownloadDone"));
    EXPECT_EQ(host.nReset, 0);
}

TEST_F(UpdateSequenceTest, FailedEraseEndsTheProgressTimerAndIsShown) {
    StartAndConfirm();
    host.nProgressDone = 3, host.nProgressTotal = 3;
    host.RunFor(500);
    EXPECT_FALSE(host.TimerRunning(firmware::kTimerBootProgress));
    EXPECT_EQ(host.Count("ShowState 2 car=9 year=1"), 1u);
    sequence.OnBootFailure(firmware::kBootErase);
    EXPECT_EQ(host.failures.size(), 1u);
    EXPECT_FALSE(host.Has("Build 3 3x500"));
}

// Failures of a running update, and what the user is shown for each.
TEST_F(UpdateSequenceTest, EachFailureOfARunningUpdateIsShown) {
    struct {
        plat::WPARAM nCommand;
        bool bMessageBox;
        size_t nFailures;
    } const kCases[] = {
        {firmware::kBootReadInfo, false, 0},  // the waiting phase asks again
        {firmware::kBootErase, false, 1},
        {firmware::kBootProgram, true, 1},
        {firmware::kBootReadCrc, false, 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nCommand);
        plat::VirtualClock clock(1000);
        plat::ScopedClock scoped(clock);
        FakeUpdateHost host(clock);
        CUpdateSequence sequence(host);
        host.pSequence = &sequence;
        ASSERT_TRUE(sequence.CheckFirmwareVersion());
        sequence.OnBootFailure(c.nCommand);
        sequence.OnBootFailure(c.nCommand);  // shown once
        EXPECT_EQ(host.Has("MessageBox TransMission Failure=3"), c.bMessageBox);
        EXPECT_EQ(host.failures.size(), c.nFailures);
        // Each failure view ends as the other final views do: a restart tries again.
        for (const plat::WString& text : host.failures)
            EXPECT_TRUE(text.ends_with(u"\n재부팅해 주십시오."));
    }
}

TEST_F(UpdateSequenceTest, UnknownStatusCodesAndOtherTimersDoNothing) {
    StartAndConfirm();
    const size_t nCalls = host.calls.size();
    for (plat::WPARAM nCode : {0u, 5u, 7u, 255u}) sequence.OnBootStatus(nCode, nullptr);
    EXPECT_FALSE(sequence.OnTimer(firmware::kTimerBootDownloadDone));
    EXPECT_FALSE(sequence.OnTimer(25));
    EXPECT_EQ(host.calls.size(), nCalls);
}

}  // namespace
