// The program's screenshot options on real copies: one screenshot after a time, a series on
// every change, and a request from a second start that writes the running copy's screen.
#include <gtest/gtest.h>

#include <chrono>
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

class ScreenshotOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = testsupport::MakeTempFolder("trip-shots");
        ASSERT_FALSE(m_root.empty());
        ASSERT_TRUE(testsupport::InstallBuiltSkins(m_root + "/device/Trip"));
    }
    void TearDown() override { testsupport::RemoveTree(m_root); }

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

TEST_F(ScreenshotOptionsTest, TimedSeriesAndRequestedScreenshots) {
    const std::string timed = m_root + "/timed.png", series = m_root + "/series";
    ChildProcess running;
    ASSERT_TRUE(running.Start(Args({"--screen-size", "1024x600", "--screenshot", timed,
                                    "--screenshot-after", "300", "--screenshot-dir", series}),
                              {}, m_root + "/running.log"));
    ASSERT_TRUE(testsupport::WaitFor([&] { return fs::exists(timed); }, 20s)) << Log("running.log");
    plat::DecodedImage image;
    ASSERT_TRUE(DecodeFile(timed, image));
    EXPECT_EQ(image.width, 1024);
    EXPECT_EQ(image.height, 600);
    EXPECT_TRUE(fs::exists(series + "/screen-000001.png"));

    const std::string requested = m_root + "/requested.png";
    ChildProcess requester;
    ASSERT_TRUE(
        requester.Start(Args({"--screenshot-request", requested}), {}, m_root + "/requester.log"));
    EXPECT_EQ(requester.Wait(20s), 0) << Log("requester.log") << Log("running.log");
    ASSERT_TRUE(DecodeFile(requested, image));
    EXPECT_EQ(image.width, 1024);
    EXPECT_EQ(Log("requester.log").find("trip window up"), std::string::npos);

    EXPECT_EQ(running.Stop(15, 20s), 0) << Log("running.log");

    // With no copy running, a request fails and says so in its exit status.
    ChildProcess alone;
    ASSERT_TRUE(alone.Start(Args({"--screenshot-request", m_root + "/none.png"}), {},
                            m_root + "/alone.log"));
    EXPECT_EQ(alone.Wait(20s), 4) << Log("alone.log");
    EXPECT_FALSE(fs::exists(m_root + "/none.png"));
}

TEST_F(ScreenshotOptionsTest, BadScreenOptionsAreRefused) {
    for (const char* bad : {"640x480", "1024"}) {
        ChildProcess p;
        ASSERT_TRUE(p.Start(Args({"--screen-size", bad}), {}, m_root + "/bad.log"));
        EXPECT_EQ(p.Wait(20s), 2) << bad;
    }
}

}  // namespace
