// The settings file: file contents in, settings out; saving; the two setting actions.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "headunit/Config.h"
#include "headunit/ConfigActions.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Trace.h"
#include "platform/core/FilesTestHooks.h"
#include "support/TempDeviceRoot.h"

namespace {

using headunit::Config;
using Values = std::map<std::string, int32_t>;

constexpr char16_t kPath[] = u"\\Trip\\Q9info.txt";
constexpr char kHostPath[] = "Trip/Q9info.txt";

// Every member by name, so a comparison shows which ones differ.
Values Snapshot(const Config& c) {
    return {
        {"CAR_TYPE", c.m_nCarType},
        {"CAR_YEAR", c.m_nCarYear},
        {"PORT", c.m_nPort},
        {"TIMER_TYPE", c.m_nTimerType},
        {"PIP_POS", c.m_nPipPos},
        {"USB", c.m_nUsbCommand},
        {"PRODUCT_TYPE", c.m_nProductType},
        {"CENTER_KEY_TYPE", c.m_nCenterKeyType},
        {"RESET", c.m_nReset},
        {"RES_TYPE", c.m_nResType},
        {"LCDOFF", c.m_nLcdOff},
        {"FORNAVI", c.m_nForNavi},
        {"PIP_POS_X", c.m_nPipPosX},
        {"PIP_POS_Y", c.m_nPipPosY},
        {"MCU_TYPE", c.m_nMcuType},
        {"selected", c.m_nSelectedCarType},
        {"applyRequest", c.m_bApplyCarTypeRequest},
        {"showPortStatus", c.m_bShowPortStatus},
    };
}

const Values kDefaults = {
    {"CAR_TYPE", 13},    {"CAR_YEAR", 0},        {"PORT", 2},
    {"TIMER_TYPE", 1},   {"PIP_POS", 1},         {"USB", 0},
    {"PRODUCT_TYPE", 0}, {"CENTER_KEY_TYPE", 0}, {"RESET", 0},
    {"RES_TYPE", 0},     {"LCDOFF", 0},          {"FORNAVI", 0},
    {"PIP_POS_X", 0},    {"PIP_POS_Y", 0},       {"MCU_TYPE", 0},
    {"selected", 13},    {"applyRequest", 0},    {"showPortStatus", 1},
};

// `text` as UTF-16 little-endian bytes after their byte-order mark.
std::string Utf16(const std::u16string& text) {
    std::string out = "\xFF\xFE";
    for (char16_t c : text) {
        out += char(c & 0xFF);
        out += char(c >> 8);
    }
    return out;
}

// The trace lines written while it lives.
class TraceLines {
public:
    TraceLines()
        : m_previous(plat::SetTraceSink([this](std::string_view l) { lines.emplace_back(l); })) {}
    ~TraceLines() { plat::SetTraceSink(m_previous); }
    size_t Count(const std::string& part) const {
        size_t n = 0;
        for (const std::string& line : lines) n += line.find(part) != std::string::npos;
        return n;
    }
    std::vector<std::string> lines;

private:
    plat::TraceSink m_previous;
};

Values With(const Values& changes) {
    Values v = kDefaults;
    for (const auto& [name, value] : changes) v.at(name) = value;
    return v;
}

struct LoadCase {
    const char* name;
    std::optional<std::string> file;  // nothing: no file
    Values changes;                   // members that differ from the defaults
};

std::vector<LoadCase> LoadCases() {
    const std::string zeros57(57, '0');
    return {
        {"no file", std::nullopt, {}},
        {"empty file", "", {}},
        {"every key",
         "CAR_TYPE=7\nCAR_YEAR=1\nPORT=5\nTIMER_TYPE=3\nPIP_POS=0\nUSB=500\n"
         "PRODUCT_TYPE=4\nCENTER_KEY_TYPE=2\nRESET=1\nRES_TYPE=1\nLCDOFF=2\n"
         "FORNAVI=50\nPIP_POS_X=300\nPIP_POS_Y=-20\nMCU_TYPE=1\n",
         {{"CAR_TYPE", 7},
          {"selected", 7},
          {"CAR_YEAR", 1},
          {"PORT", 5},
          {"TIMER_TYPE", 3},
          {"PIP_POS", 0},
          {"USB", 500},
          {"PRODUCT_TYPE", 4},
          {"CENTER_KEY_TYPE", 2},
          {"RESET", 1},
          {"RES_TYPE", 1},
          {"LCDOFF", 2},
          {"FORNAVI", 50},
          {"PIP_POS_X", 300},
          {"PIP_POS_Y", -20},
          {"MCU_TYPE", 1}}},
        {"no line feed after the last line", "PORT=4", {{"PORT", 4}}},
        {"blanks around = make another key", "CAR_TYPE = 5\nPORT =3\n", {}},
        {"blanks after = are skipped", "PORT= \t-12\n", {{"PORT", -12}}},
        {"keys are case-sensitive", "car_type=5\nPort=3\n", {}},
        {"unknown keys are ignored", "FOO=1\nPORT=3\n", {{"PORT", 3}}},
        {"no digits give 0", "PORT=abc\n", {{"PORT", 0}}},
        {"digits up to the first non-digit", "PORT=7x\n", {{"PORT", 7}}},
        {"the last piece is the value", "PORT=1=2\n", {{"PORT", 2}}},
        {"a run of = is one separator", "PORT==3\n", {{"PORT", 3}}},
        {"a line without a value changes nothing", "PORT\nPORT=\nTIMER_TYPE=\n", {}},
        {"RESET 2 is a request to apply the car type",
         "RESET=2\n",
         {{"RESET", 0}, {"applyRequest", 1}}},
        {"a later RESET keeps the request",
         "RESET=2\nRESET=1\n",
         {{"RESET", 1}, {"applyRequest", 1}}},
        {"the last of duplicate lines wins",
         "PORT=3\nCAR_TYPE=7\nPORT=4\n",
         {{"PORT", 4}, {"CAR_TYPE", 7}, {"selected", 7}}},
        {"63 characters still make one line", "PORT=" + zeros57 + "7\n", {{"PORT", 7}}},
        {"a longer line is cut after 63 characters", "PORT=" + zeros57 + "07\n", {{"PORT", 0}}},
        {"the rest of a long line is read as a line",
         std::string(63, '#') + "PORT=5\n",
         {{"PORT", 5}}},
        {"CR LF line ends",
         "CAR_TYPE=5\r\nPORT=3\r\n",
         {{"CAR_TYPE", 5}, {"selected", 5}, {"PORT", 3}}},
        {"a stray CR ends a line",
         "CAR_TYPE=5\rPORT=3\r\r\nUSB=501\n",
         {{"CAR_TYPE", 5}, {"selected", 5}, {"PORT", 3}, {"USB", 501}}},
        {"values saturate to 32 bits",
         "PORT=99999999999\nPIP_POS_X=-99999999999\n",
         {{"PORT", INT32_MAX}, {"PIP_POS_X", INT32_MIN}}},
        {"far too many digits",
         "PORT=1234567890123456789012345\nPIP_POS_X=-0000000000000000000042\n",
         {{"PORT", INT32_MAX}, {"PIP_POS_X", -42}}},
        {"the 32-bit limits themselves",
         "PORT=2147483647\nPIP_POS_X=-2147483648\n",
         {{"PORT", INT32_MAX}, {"PIP_POS_X", INT32_MIN}}},
        {"car type 2 hides the port status",
         "CAR_TYPE=2\n",
         {{"CAR_TYPE", 2}, {"selected", 2}, {"showPortStatus", 0}}},
        {"car type 64 hides the port status",
         "CAR_TYPE=64\n",
         {{"CAR_TYPE", 64}, {"selected", 64}, {"showPortStatus", 0}}},
        {"car type 5 of year 2 hides it, whatever the order of the lines",
         "CAR_YEAR=2\nCAR_TYPE=5\n",
         {{"CAR_TYPE", 5}, {"selected", 5}, {"CAR_YEAR", 2}, {"showPortStatus", 0}}},
        {"car type 5 of year 1 keeps it",
         "CAR_TYPE=5\nCAR_YEAR=1\n",
         {{"CAR_TYPE", 5}, {"selected", 5}, {"CAR_YEAR", 1}}},
        {"car type 23 keeps it", "CAR_TYPE=23\n", {{"CAR_TYPE", 23}, {"selected", 23}}},
    };
}

TEST(ConfigLoad, FileContentsGiveTheseSettings) {
    for (const LoadCase& c : LoadCases()) {
        SCOPED_TRACE(c.name);
        testsupport::TempDeviceRoot device;
        if (c.file) device.WriteHostFile(kHostPath, *c.file);
        Config config;
        EXPECT_EQ(headunit::LoadConfig(config, kPath), c.file.has_value());
        EXPECT_EQ(Snapshot(config), With(c.changes));
        EXPECT_EQ(device.HostExists(kHostPath), c.file.has_value());
        if (c.file) {  // the same content from memory, as the fuzz target reads it
            Config fromBytes;
            headunit::LoadConfigBytes(fromBytes, *c.file);
            EXPECT_EQ(Snapshot(fromBytes), With(c.changes));
        }
    }
}

// Start-up tells a first installation (no file) from a damaged file (no setting in it).
TEST(ConfigLoad, StartUpKeepsADamagedFileAsideAndTakesTheFirmwareAsInstalled) {
    using headunit::ConfigFileState;
    struct Case {
        const char* name;
        std::optional<std::string> file;
        ConfigFileState state;
        Values changes;
    };
    const Case cases[] = {
        {"no file is a first installation", std::nullopt, ConfigFileState::kMissing, {}},
        {"a file with some settings but not RESET is read: RESET 0, an installation runs",
         "junk\nPORT=4\n",
         ConfigFileState::kLoaded,
         {{"PORT", 4}}},
        {"UTF-16 with its byte-order mark, as an editor saves it, is read",
         Utf16(u"CAR_TYPE=23\r\nRESET=1\r\n"),
         ConfigFileState::kLoaded,
         {{"CAR_TYPE", 23}, {"selected", 23}, {"RESET", 1}}},
        {"RESET=0 on its own is read", "RESET=0\n", ConfigFileState::kLoaded, {}},
        {"an empty file is damaged", "", ConfigFileState::kDamaged, {{"RESET", 1}}},
        {"unknown keys only", "port=4\nCAR_TYPE =5\n", ConfigFileState::kDamaged, {{"RESET", 1}}},
        {"binary",
         std::string("\x00\x01\xfe=\xff\n", 6),
         ConfigFileState::kDamaged,
         {{"RESET", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDeviceRoot device;
        if (c.file) device.WriteHostFile(kHostPath, *c.file);
        Config config;
        EXPECT_EQ(headunit::LoadConfigAtStartUp(config, kPath), c.state);
        EXPECT_EQ(Snapshot(config), With(c.changes));
        const bool damaged = c.state == ConfigFileState::kDamaged;
        EXPECT_EQ(device.HostExists("Trip/Q9info.txt.bad"), damaged);
        if (damaged) {
            EXPECT_EQ(device.ReadHostFile("Trip/Q9info.txt.bad"), *c.file);
        }
        if (c.file) {
            EXPECT_EQ(device.ReadHostFile(kHostPath), *c.file);
        }
    }
}

// Something at the settings path that is not a readable file, or a damaged file whose copy
// cannot be made: it is left exactly as it is, no installation starts, and the settings live
// in memory only; every save says so, once.
TEST(ConfigLoad, ADamagedFileThatCannotBeKeptAsideIsLeftAloneAndSettingsStayInMemory) {
    struct Case {
        const char* name;
        bool bFolder;  // a folder named Q9info.txt; else a damaged file with no room for its copy
        const char* traced;
    };
    const Case cases[] = {
        {"a folder named Q9info.txt", true, "Q9info.txt is a folder and cannot be kept aside"},
        {"no copy can be made", false, "Q9info.txt holds no setting and cannot be kept aside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDeviceRoot device;
        if (c.bFolder) {
            std::filesystem::create_directories(device.HostPath("Trip/Q9info.txt"));
        } else {
            device.WriteHostFile(kHostPath, "garbage\n");
            std::filesystem::create_directories(device.HostPath("Trip/Q9info.txt.bad"));
            device.WriteHostFile("Trip/Q9info.txt.bad/in-the-way", "x");
        }
        TraceLines trace;
        Config config;
        EXPECT_EQ(headunit::LoadConfigAtStartUp(config, kPath),
                  headunit::ConfigFileState::kDamaged);
        EXPECT_EQ(Snapshot(config), With({{"RESET", 1}}));
        EXPECT_TRUE(config.m_bMemoryOnly);
        EXPECT_EQ(trace.Count(c.traced), 1u);
        EXPECT_EQ(trace.Count("memory only"), 1u);

        config.m_nPort = 7;
        EXPECT_FALSE(headunit::SaveConfig(config, kPath));
        EXPECT_FALSE(headunit::SaveConfig(config, kPath));
        EXPECT_EQ(trace.Count("settings not saved: they are kept in memory only"), 1u);
        if (c.bFolder) {
            EXPECT_TRUE(std::filesystem::is_directory(device.HostPath(kHostPath)));
        } else {
            EXPECT_EQ(device.ReadHostFile(kHostPath), "garbage\n");
        }
        EXPECT_EQ(config.m_nPort, 7);
    }
}

TEST(ConfigLoad, StartUpRemovesWhatAnInterruptedSaveLeftBehind) {
    testsupport::TempDeviceRoot device;
    device.WriteHostFile(kHostPath, "PORT=4\n");
    Config config;
    config.m_nPort = 6;
    plat::detail::SetAtomicWriteFault(plat::detail::AtomicWriteFault::CrashBeforeReplace);
    EXPECT_FALSE(headunit::SaveConfig(config, kPath));
    // The writer here still runs, so its temporary file counts as in use; rename it to the
    // name a writer that has ended would have left.
    std::string leftover;
    for (const auto& entry : std::filesystem::directory_iterator(device.HostPath("Trip")))
        if (entry.path().filename().string().rfind("Q9info.txt.tmp", 0) == 0)
            leftover = entry.path().string();
    ASSERT_FALSE(leftover.empty());
    std::filesystem::rename(leftover, device.HostPath("Trip/Q9info.txt.tmp999999999-0"));
    EXPECT_EQ(headunit::LoadConfigAtStartUp(config, kPath), headunit::ConfigFileState::kLoaded);
    EXPECT_FALSE(device.HostExists("Trip/Q9info.txt.tmp999999999-0"));
    EXPECT_EQ(config.m_nPort, 4);
}

TEST(ConfigLoad, PathIsBesideTheExecutable) {
    testsupport::TempDeviceRoot device;
    EXPECT_EQ(headunit::ConfigFilePath(), plat::GetModuleFolder() + u"\\Q9info.txt");
}

TEST(ConfigSave, WritesAllFifteenKeysInOrderAndLoadsBack) {
    testsupport::TempDeviceRoot device;
    device.WriteHostFile(kHostPath, "UNKNOWN=1\nPORT=9\n");
    Config config;
    config.m_nCarType = 21;
    config.m_nSelectedCarType = 4;  // the file keeps the current car type, not the selected one
    config.m_nCarYear = 3;
    config.m_nPort = 11;
    config.m_nTimerType = 0;
    config.m_nPipPos = 1;
    config.m_nUsbCommand = 501;
    config.m_nProductType = 17;
    config.m_nCenterKeyType = 2;
    config.m_nReset = 1;
    config.m_nResType = 1;
    config.m_nLcdOff = 2;
    config.m_nForNavi = 10;
    config.m_nPipPosX = -5;
    config.m_nPipPosY = INT32_MIN;
    config.m_nMcuType = 1;
    ASSERT_TRUE(headunit::SaveConfig(config, kPath));
    EXPECT_EQ(device.ReadHostFile(kHostPath),
              "CAR_TYPE=21\nCAR_YEAR=3\nPORT=11\nTIMER_TYPE=0\nPIP_POS=1\nUSB=501\n"
              "PRODUCT_TYPE=17\nCENTER_KEY_TYPE=2\nRESET=1\nRES_TYPE=1\nLCDOFF=2\nFORNAVI=10\n"
              "PIP_POS_X=-5\nPIP_POS_Y=-2147483648\nMCU_TYPE=1\n");

    Config loaded;
    ASSERT_TRUE(headunit::LoadConfig(loaded, kPath));
    Values expected = Snapshot(config);
    expected.at("selected") = 21;
    expected.at("showPortStatus") = 0;  // car type 21
    EXPECT_EQ(Snapshot(loaded), expected);
}

TEST(ConfigSave, ApplyRequestLoadsAsResetZeroAndSavesAsZero) {
    testsupport::TempDeviceRoot device;
    device.WriteHostFile(kHostPath, "RESET=2\n");
    Config config;
    ASSERT_TRUE(headunit::LoadConfig(config, kPath));
    ASSERT_TRUE(headunit::SaveConfig(config, kPath));
    EXPECT_NE(device.ReadHostFile(kHostPath).find("\nRESET=0\n"), std::string::npos);
}

TEST(ConfigSave, AFailedOrCutSaveLeavesTheOldFileWhole) {
    using plat::detail::AtomicWriteFault;
    for (AtomicWriteFault fault :
         {AtomicWriteFault::FailReplace, AtomicWriteFault::CrashBeforeReplace}) {
        SCOPED_TRACE(int(fault));
        testsupport::TempDeviceRoot device;
        const std::string old = "CAR_TYPE=7\nPORT=5\n";
        device.WriteHostFile(kHostPath, old);
        Config config;
        config.m_nCarType = 30;
        plat::detail::SetAtomicWriteFault(fault);
        EXPECT_FALSE(headunit::SaveConfig(config, kPath));
        EXPECT_EQ(device.ReadHostFile(kHostPath), old);
        EXPECT_EQ(config.m_nCarType.load(), 30);  // the values stay as set

        Config reloaded;
        ASSERT_TRUE(headunit::LoadConfig(reloaded, kPath));
        EXPECT_EQ(Snapshot(reloaded), With({{"CAR_TYPE", 7}, {"selected", 7}, {"PORT", 5}}));
        // The next save goes through.
        EXPECT_TRUE(headunit::SaveConfig(config, kPath));
        EXPECT_EQ(device.ReadHostFile(kHostPath).rfind("CAR_TYPE=30\n", 0), 0u);
    }
}

// No message for the user; the trace says why, once while the reason stands, and again after a
// save went through in between.
TEST(ConfigSave, AFailedSaveIsTracedWithItsReasonOnce) {
    testsupport::TempDeviceRoot device;
    TraceLines trace;
    Config config;
    constexpr char16_t kMissing[] = u"\\Missing\\Q9info.txt";
    EXPECT_FALSE(headunit::SaveConfig(config, kMissing));
    EXPECT_FALSE(headunit::SaveConfig(config, kMissing));
    EXPECT_FALSE(device.HostExists("Missing"));
    ASSERT_EQ(trace.Count("settings not saved: "), 1u);
    EXPECT_EQ(trace.Count("cannot create a file beside it: "), 1u);
    EXPECT_TRUE(headunit::SaveConfig(config, kPath));
    EXPECT_EQ(trace.Count("settings saved again"), 1u);
    EXPECT_FALSE(headunit::SaveConfig(config, kMissing));
    EXPECT_EQ(trace.Count("settings not saved: "), 2u);
    EXPECT_TRUE(plat::WriteFileAtomic(kPath, "x"));
    EXPECT_EQ(plat::LastWriteFailure(), "");
}

TEST(ConfigActions, CycleTimerTypeSteps) {
    struct Case {
        bool hold;
        int32_t timerType, reset;
        int32_t after;
        bool stop, save;
    };
    const Case cases[] = {
        {false, 0, 1, 1, true, true},
        {false, 1, 1, 2, true, true},
        {false, 2, 1, 3, true, true},
        {false, 3, 1, 0, true, true},
        {false, 7, 1, 7, true, true},  // outside the steps: left as it is
        {false, -1, 0, -1, true, false},
        {false, 1, 0, 2, true, false},  // RESET 0: the value changes in memory only
        {true, 1, 1, 1, false, false},  // held open: nothing at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "hold " << c.hold << " type " << c.timerType << " reset " << c.reset);
        Config config;
        config.m_nTimerType = c.timerType;
        config.m_nReset = c.reset;
        const headunit::TimerTypeStep step = headunit::CycleTimerType(config, c.hold);
        EXPECT_EQ(config.m_nTimerType.load(), c.after);
        EXPECT_EQ(step.bStopAutoHide, c.stop);
        EXPECT_EQ(step.bSave, c.save);
    }
}

// Writes, dialog and window calls in one log, to check their order.
class ApplyRecorder : public mcu::IByteWriter, public headunit::ICarTypeApplyHost {
public:
    explicit ApplyRecorder(const testsupport::TempDeviceRoot& device) : m_device(device) {}
    int32_t Write(const uint8_t* data, int32_t count) override {
        log.push_back("cmd " + std::to_string(data[1]) + " " + std::to_string(data[2]) + " at " +
                      std::to_string(plat::GetTickCount()));
        return count;
    }
    void ShowCarTypeSet(int32_t carType, int32_t carYear) override {
        log.push_back("dialog " + std::to_string(carType) + " " + std::to_string(carYear));
        fileAtDialog = m_device.ReadHostFile(kHostPath);
    }
    void ShowTripWindowForDialog() override { log.push_back("full screen"); }

    std::vector<std::string> log;
    std::string fileAtDialog;

private:
    const testsupport::TempDeviceRoot& m_device;
};

TEST(ConfigActions, ApplySelectedCarTypeTellsTheMcuSavesThenShowsTheDialog) {
    testsupport::TempDeviceRoot device;
    plat::VirtualClock clock{0};
    plat::ScopedClock useClock{clock};
    Config config;
    config.m_nSelectedCarType = 5;
    config.m_nCarType = 40;  // reported by the MCU since start-up
    config.m_nCenterKeyType = 258;
    config.m_nCarYear = 2;
    config.m_nReset = 0;
    ApplyRecorder recorder{device};
    headunit::ApplySelectedCarType(config, recorder, kPath, recorder);

    EXPECT_EQ(config.m_nReset.load(), 1);
    EXPECT_EQ(config.m_nCarType.load(), 5);
    const std::vector<std::string> expected = {
        "cmd 30 2 at 0",      "cmd 225 253 at 100", "cmd 31 5 at 200",
        "cmd 224 250 at 300", "dialog 5 2",         "full screen",
    };
    EXPECT_EQ(recorder.log, expected);
    EXPECT_EQ(recorder.fileAtDialog.rfind("CAR_TYPE=5\nCAR_YEAR=2\n", 0), 0u);
    EXPECT_NE(recorder.fileAtDialog.find("\nRESET=1\n"), std::string::npos);
}

}  // namespace
