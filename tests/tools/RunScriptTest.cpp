// scripts/run.sh as a newcomer meets it, on the built programs: a setting a program does not
// take ends it at once with that program's own reason, a program that cannot start ends it
// with its reason, SCREEN=1024x600 gives the program and the player that screen, and no
// process it started outlives it.
#include <dirent.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Imaging.h"
#include "support/ChildProcess.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Processes whose command line names `text`.
int ProcessesNaming(const std::string& text) {
    int n = 0;
    DIR* proc = opendir("/proc");
    if (!proc) return -1;
    while (const dirent* e = readdir(proc)) {
        if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;
        std::string line = testsupport::ReadFile(std::string("/proc/") + e->d_name + "/cmdline");
        for (char& c : line) c = c ? c : ' ';
        n += line.find(text) != std::string::npos;
    }
    closedir(proc);
    return n;
}

class RunScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = testsupport::MakeTempFolder("trip-run-script");
        ASSERT_FALSE(m_root.empty());
        m_work = m_root + "/work";
    }
    void TearDown() override { testsupport::RemoveTree(m_root); }

    // Runs the script with `settings` (NAME=VALUE) on a desktop of its own, headless.
    int Run(const std::vector<std::string>& settings, std::chrono::seconds limit) {
        std::vector<std::string> argv{
            "/usr/bin/env",      "-u",
            "DISPLAY",           "-u",
            "WAYLAND_DISPLAY",   "HEADLESS=1",
            "RUN_BUILD=0",       "RUN_BUILD_DIR=" TRIP_BINARY_DIR,
            "RUN_DIR=" + m_work, "TRIP_RUNTIME_DIR=" + m_root + "/desktop"};
        argv.insert(argv.end(), settings.begin(), settings.end());
        argv.insert(argv.end(), {"/bin/sh", "-c", "exec bash \"$0\" > \"$1\"",
                                 TRIP_SOURCE_DIR "/scripts/run.sh", m_root + "/stdout.txt"});
        testsupport::ChildProcess script;
        if (!script.Start(argv, {}, m_root + "/stderr.txt")) return -1;
        return script.Wait(limit);
    }
    std::string Stderr() const { return testsupport::ReadFile(m_root + "/stderr.txt"); }

    std::string m_root, m_work;
};

TEST_F(RunScriptTest, HelpAndArguments) {
    const struct {
        const char* arg;
        int status;
        const char* says;
    } cases[] = {{"--help", 0, "usage: [SETTING=VALUE]... bash scripts/run.sh"},
                 {"now", 2, "run: unknown argument 'now'"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arg);
        testsupport::ChildProcess p;
        const std::string out = m_root + "/out.txt";
        ASSERT_TRUE(p.Start({"/bin/sh", "-c", "exec bash \"$0\" \"$1\" > \"$2\" 2>&1",
                             TRIP_SOURCE_DIR "/scripts/run.sh", c.arg, out},
                            {}, m_root + "/stderr.txt"));
        EXPECT_EQ(p.Wait(20s), c.status);
        EXPECT_NE(testsupport::ReadFile(out).find(c.says), std::string::npos)
            << testsupport::ReadFile(out);
    }
}

TEST_F(RunScriptTest, ASettingAProgramDoesNotTakeEndsItWithThatProgramsReason) {
    const struct {
        std::string setting, says;
    } cases[] = {
        {"CAR_TYPE=abc", "run: mcusim: --car-type takes a number from 0 to 70, not 'abc'"},
        {"CAR_TYPE=99", "run: mcusim: --car-type takes a number from 0 to 70, not '99'"},
        {"SCREEN=640x480", "run: husim: --screen-size takes 800x480 or 1024x600, not '640x480'"},
        {"MCUSIM_ARGS=--drop-answer 9", "run: mcusim: an answer fault takes C:N"},
        {"RUN_SECONDS=soon", "run: RUN_SECONDS=soon: whole seconds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Run({c.setting}, 20s), 2) << Stderr();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 4s) << "checked before anything waits";
        EXPECT_NE(Stderr().find(c.says), std::string::npos) << Stderr();
        EXPECT_FALSE(fs::exists(m_work)) << "nothing is made for a run that cannot start";
    }
}

// A program that cannot start ends the script with its reason, and the ones started before it
// end too.
TEST_F(RunScriptTest, AProgramThatCannotStartEndsTheScriptAndEveryProgramBeforeIt) {
    const struct {
        const char* blocked;  // a folder where the program wants to write a file
        const char* says;
    } cases[] = {
        {"/mcu-pty/x", "run: the simulated MCU did not start: mcusim: cannot link"},
        {"/husim.log/x", "run: the simulated head unit did not start: husim: cannot write"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blocked);
        testsupport::RemoveTree(m_work);
        fs::create_directories(m_work + c.blocked);
        EXPECT_EQ(Run({}, 60s), 1) << Stderr();
        EXPECT_NE(Stderr().find(c.says), std::string::npos) << Stderr();
        EXPECT_EQ(ProcessesNaming(m_work), 0);
    }
}

TEST_F(RunScriptTest, Screen1024x600GivesTheProgramAndThePlayerThatScreen) {
    EXPECT_EQ(Run({"SCREEN=1024x600", "RUN_SECONDS=4"}, 90s), 0) << Stderr();
    EXPECT_EQ(ProcessesNaming(m_work), 0);
    const std::string png = testsupport::ReadFile(m_work + "/screen.png");
    plat::DecodedImage image;
    ASSERT_TRUE(plat::DecodeImage(png.data(), png.size(), image)) << Stderr();
    EXPECT_EQ(image.width, 1024);
    EXPECT_EQ(image.height, 600);
    EXPECT_NE(testsupport::ReadFile(m_work + "/husim.log").find("screen 1024x600"),
              std::string::npos);
    EXPECT_NE(testsupport::ReadFile(m_work + "/device/Trip/Q9info.txt").find("RES_TYPE=1"),
              std::string::npos);
}

}  // namespace
