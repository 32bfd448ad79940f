// The program's command line as a person meets it, on real copies: the exit status of a start
// whose skin files are missing, the screen size that follows RES_TYPE (and the warning when
// the option contradicts it), and requests to the running copy that find it on the desktop of
// the environment alone and make no device folder.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Imaging.h"
#include "support/BuiltSkins.h"
#include "support/ChildProcess.h"

using namespace std::chrono_literals;
using testsupport::ChildProcess;
namespace fs = std::filesystem;

namespace {

bool DecodeFile(const std::string& path, plat::DecodedImage& image) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string data = bytes.str();
    return !data.empty() && plat::DecodeImage(data.data(), data.size(), image);
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = testsupport::MakeTempFolder("trip-cmdline");
        ASSERT_FALSE(m_root.empty());
    }
    void TearDown() override { testsupport::RemoveTree(m_root); }

    void InstallSkinsAndSettings(const std::string& settings) {
        ASSERT_TRUE(testsupport::InstallBuiltSkins(m_root + "/device/Trip"));
        std::ofstream(m_root + "/device/Trip/Q9info.txt") << settings;
    }
    std::vector<std::string> Args(std::vector<std::string> more) const {
        std::vector<std::string> args{
            TRIP_BINARY_DIR "/app/trip", "--headless",    "--device-root",
            m_root + "/device",          "--runtime-dir", m_root + "/run"};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    std::string Log(const char* name) const { return testsupport::ReadFile(m_root + "/" + name); }
    std::string m_root;
};

TEST_F(CommandLineTest, MissingSkinFilesEndTheStartWithItsOwnExitStatus) {
    fs::create_directories(m_root + "/device");
    ChildProcess p;
    ASSERT_TRUE(p.Start(Args({}), {}, m_root + "/missing.log"));
    EXPECT_EQ(p.Wait(20s), 5) << Log("missing.log");
    EXPECT_NE(Log("missing.log").find("skin file is missing"), std::string::npos);
    // No settings file: the start says that it installs the firmware.
    EXPECT_NE(Log("missing.log").find("installs the MCU firmware"), std::string::npos);
}

// A mistyped device root (or a file in its place) is refused before anything is written: no
// folder, no registry, no settings, and no announcement of a firmware installation.
TEST_F(CommandLineTest, ADeviceRootThatIsNoFolderIsRefusedBeforeAnythingIsWritten) {
    std::ofstream(m_root + "/file") << "not a folder";
    const struct {
        const char* name;
        const char* says;
    } cases[] = {{"/devcie", "does not exist"}, {"/file", "is not a folder"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = Args({});
        args[3] = m_root + c.name;
        ChildProcess p;
        ASSERT_TRUE(p.Start(args, {}, m_root + "/root.log"));
        EXPECT_EQ(p.Wait(20s), 8) << Log("root.log");
        EXPECT_NE(Log("root.log").find(m_root + c.name + " " + c.says), std::string::npos)
            << Log("root.log");
        EXPECT_EQ(Log("root.log").find("installs the MCU firmware"), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(m_root + "/devcie"));
    EXPECT_EQ(testsupport::ReadFile(m_root + "/file"), "not a folder");
    EXPECT_FALSE(fs::exists(m_root + "/run")) << "nothing of the desktop either";
}

// RES_TYPE=1 without --screen-size gives a 1024 x 600 screen; an 800 x 480 one against it
// is warned about once.
TEST_F(CommandLineTest, ScreenSizeFollowsResType) {
    InstallSkinsAndSettings("CAR_TYPE=24\nPORT=3\nRESET=1\nRES_TYPE=1\n");
    struct Case {
        std::vector<std::string> size;
        int nWidth;
        size_t nWarnings;
    } cases[] = {{{}, 1024, 0}, {{"--screen-size", "800x480"}, 800, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nWidth);
        const std::string shot = m_root + "/shot" + std::to_string(c.nWidth) + ".png";
        std::vector<std::string> more = c.size;
        more.insert(more.end(), {"--screenshot", shot, "--screenshot-after", "200"});
        ChildProcess p;
        ASSERT_TRUE(p.Start(Args(more), {}, m_root + "/size.log"));
        ASSERT_TRUE(testsupport::WaitFor([&] { return fs::exists(shot); }, 20s)) << Log("size.log");
        EXPECT_EQ(p.Stop(15, 20s), 0) << Log("size.log");
        plat::DecodedImage image;
        ASSERT_TRUE(DecodeFile(shot, image));
        EXPECT_EQ(image.width, c.nWidth);
        EXPECT_EQ(Count(Log("size.log"), "does not match RES_TYPE=1"), c.nWarnings);
        // PORT 3 is mapped by nothing: said once, with the option that maps it.
        EXPECT_EQ(Count(Log("size.log"), "COM3 has no host device"), 1u) << Log("size.log");
        EXPECT_NE(Log("size.log").find("--port-map 3="), std::string::npos);
    }
}

// A port that cannot be opened is traced with the host device it maps to and the system's
// reason, or with the option that maps it.
TEST_F(CommandLineTest, APortThatCannotBeOpenedNamesItsHostDeviceAndTheReason) {
    InstallSkinsAndSettings("CAR_TYPE=24\nPORT=2\nRESET=1\n");
    std::ofstream(m_root + "/plain-file") << "not a tty";
    const struct {
        std::vector<std::string> map;
        std::string says;
    } cases[] = {
        {{"--port-map", "2=" + m_root + "/gone"},
         "port COM2 (host device " + m_root + "/gone) cannot be opened: " + std::strerror(ENOENT)},
        {{"--port-map", "2=" + m_root + "/plain-file"},
         "port COM2 (host device " + m_root +
             "/plain-file) cannot be opened: " + std::strerror(ENOTTY)},
        {{}, "port COM2 cannot be opened: no host device stands for it (--port-map 2=DEVICE)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        ChildProcess p;
        ASSERT_TRUE(p.Start(Args(c.map), {}, m_root + "/port.log"));
        ASSERT_TRUE(testsupport::WaitFor(
            [&] { return Log("port.log").find("trip window up") != std::string::npos; }, 20s))
            << Log("port.log");
        EXPECT_EQ(p.Stop(15, 20s), 0) << Log("port.log");
        EXPECT_EQ(Count(Log("port.log"), c.says), 1u) << Log("port.log");
    }
}

std::string Utf16(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) out += std::string{c, '\0'};
    return out;
}

// Settings files that are not plain text or not files, as a start meets them: UTF-16 as an
// editor saves it is read; a folder of that name and a damaged file that cannot be kept aside
// are left as they are (the settings stay in memory, which the end's save says once) and
// start no installation. The notes and the trace never say both that the start installs the
// firmware and that it does not.
TEST_F(CommandLineTest, SettingsFilesAnEditorOrAMistakeLeftBehind) {
    struct Case {
        const char* name;
        std::string file;  // empty: a folder named Q9info.txt
        bool bBlockCopy;   // a folder where the damaged file's copy would go
        const char* said;  // on the start's output
    } cases[] = {
        {"UTF-16", Utf16("CAR_TYPE=24\r\nPORT=3\r\nRESET=1\r\n"), false, "COM3 has no host"},
        {"a folder", "", false, "is a folder and cannot be kept aside"},
        {"damaged, no room for its copy", "\x01\x02", true, "holds no setting and cannot be"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string settings = m_root + "/device/Trip/Q9info.txt";
        fs::remove_all(m_root + "/device");
        ASSERT_TRUE(testsupport::InstallBuiltSkins(m_root + "/device/Trip"));
        if (c.file.empty())
            fs::create_directories(settings);
        else
            std::ofstream(settings, std::ios::binary) << c.file;
        if (c.bBlockCopy) fs::create_directories(settings + ".bad/in-the-way");
        ChildProcess p;
        ASSERT_TRUE(p.Start(Args({}), {}, m_root + "/settings.log"));
        ASSERT_TRUE(testsupport::WaitFor(
            [&] { return Log("settings.log").find("trip window up") != std::string::npos; }, 20s))
            << Log("settings.log");
        EXPECT_EQ(p.Stop(15, 20s), 0) << Log("settings.log");
        const std::string log = Log("settings.log");
        EXPECT_NE(log.find(c.said), std::string::npos) << log;
        EXPECT_EQ(log.find("installs the MCU firmware"), std::string::npos) << log;
        EXPECT_EQ(log.find("TIMER_CHECK_PORT"), std::string::npos) << log;
        if (c.file.empty()) {
            EXPECT_TRUE(fs::is_directory(settings));
        } else if (c.bBlockCopy) {
            EXPECT_EQ(testsupport::ReadFile(settings), c.file);
        }
        if (c.file.empty() || c.bBlockCopy) {
            EXPECT_EQ(Count(log, "no firmware installation"), 1u) << log;
            EXPECT_EQ(Count(log, "settings not saved: they are kept in memory only"), 1u) << log;
        }
    }
}

// Requests given only the desktop of the environment: the screenshot and the mirror picture
// of the running copy, written while it runs to the files the user named (by the requesting
// command: the running copy writes only into the runtime folder), and no device folder made.
TEST_F(CommandLineTest, RequestsFindTheRunningCopyAndMakeNoDeviceFolder) {
    InstallSkinsAndSettings("CAR_TYPE=24\nPORT=3\nRESET=1\n");
    ChildProcess running;
    ASSERT_TRUE(running.Start(Args({}), {}, m_root + "/running.log"));
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return Log("running.log").find("trip window up") != std::string::npos; }, 20s))
        << Log("running.log");
    const std::vector<std::string> desktop{"TRIP_RUNTIME_DIR=" + m_root + "/run",
                                           "TRIP_DEVICE_ROOT=" + m_root + "/unused"};
    const struct {
        const char* option;
        int nWidth;
    } requests[] = {{"--screenshot-request", 800}, {"--mirror-png", 320}};
    for (const auto& r : requests) {
        SCOPED_TRACE(r.option);
        const std::string file = m_root + "/" + (r.option + 2) + ".png";
        ChildProcess requester;
        ASSERT_TRUE(requester.Start({TRIP_BINARY_DIR "/app/trip", r.option, file}, desktop,
                                    m_root + "/requester.log"));
        EXPECT_EQ(requester.Wait(20s), 0) << Log("requester.log") << Log("running.log");
        plat::DecodedImage image;
        ASSERT_TRUE(DecodeFile(file, image));
        EXPECT_EQ(image.width, r.nWidth);
    }
    EXPECT_FALSE(fs::exists(m_root + "/unused"));
    // The running copy wrote its answers into the runtime folder; the requests took them away.
    for (const auto& entry : fs::directory_iterator(m_root + "/run"))
        EXPECT_NE(entry.path().extension(), ".png") << entry.path();
    EXPECT_EQ(running.Stop(15, 20s), 0) << Log("running.log");
}

}  // namespace

namespace {

// A capture that cannot be written, or a limit out of range, is a bad option: nothing starts.
TEST_F(CommandLineTest, ACaptureThatCannotBeWrittenIsRefusedAtTheStart) {
    const std::vector<std::vector<std::string>> bad = {
        {"--capture", m_root + "/no/such/folder/line.cap"},
        {"--capture", m_root + "/line.cap", "--capture-limit", "0"},
        {"--capture", m_root + "/line.cap", "--capture-limit", "4097"},
        {"--capture-limit", "12MB"},
    };
    for (const auto& more : bad) {
        ChildProcess trip;
        ASSERT_TRUE(trip.Start(Args(more), {}, m_root + "/err"));
        EXPECT_EQ(trip.Wait(10s), 2) << more.back();
        EXPECT_FALSE(fs::exists(m_root + "/device")) << more.back();
    }
}

}  // namespace
