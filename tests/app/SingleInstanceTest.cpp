// Two real copies of the program on one desktop: the second asks the first to show its window
// (message 2026) and ends without making a window of its own.
#include <gtest/gtest.h>

#include <chrono>

#include "support/BuiltSkins.h"
#include "support/ChildProcess.h"

using namespace std::chrono_literals;
using testsupport::ChildProcess;

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = testsupport::MakeTempFolder("trip-single");
        ASSERT_FALSE(m_root.empty());
        ASSERT_TRUE(testsupport::InstallBuiltSkins(m_root + "/device/Trip"));
    }
    void TearDown() override { testsupport::RemoveTree(m_root); }

    std::vector<std::string> Args() const {
        return {TRIP_BINARY_DIR "/app/trip", "--headless",    "--device-root",
                m_root + "/device",          "--runtime-dir", m_root + "/run"};
    }
    std::string m_root;
};

TEST_F(SingleInstanceTest, SecondStartRaisesTheFirstWindowAndEnds) {
    ChildProcess first, second;
    ASSERT_TRUE(first.Start(Args(), {}, m_root + "/first.log"));
    // The first copy has its window once it has traced the end of its start-up.
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            return testsupport::ReadFile(m_root + "/first.log").find("trip window up") !=
                   std::string::npos;
        },
        20s))
        << testsupport::ReadFile(m_root + "/first.log");

    ASSERT_TRUE(second.Start(Args(), {}, m_root + "/second.log"));
    EXPECT_EQ(second.Wait(20s), 1) << testsupport::ReadFile(m_root + "/second.log");
    const std::string secondLog = testsupport::ReadFile(m_root + "/second.log");
    EXPECT_EQ(secondLog.find("trip window up"), std::string::npos) << secondLog;

    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            return testsupport::ReadFile(m_root + "/first.log").find("second copy started") !=
                   std::string::npos;
        },
        20s))
        << testsupport::ReadFile(m_root + "/first.log");

    // Ctrl-C or SIGTERM ends the first copy cleanly.
    EXPECT_EQ(first.Stop(2, 20s), 0) << testsupport::ReadFile(m_root + "/first.log");
    EXPECT_NE(testsupport::ReadFile(m_root + "/first.log").find("trip window destroyed"),
              std::string::npos);
}

TEST_F(SingleInstanceTest, AStartAfterTheFirstCopyEndedRunsNormally) {
    {
        ChildProcess first;
        ASSERT_TRUE(first.Start(Args(), {}, m_root + "/a.log"));
        ASSERT_TRUE(testsupport::WaitFor(
            [&] {
                return testsupport::ReadFile(m_root + "/a.log").find("trip window up") !=
                       std::string::npos;
            },
            20s));
        // Killed without cleaning up: its socket and mutex mark must not block the next start.
        first.Stop(9, 10s);
    }
    ChildProcess next;
    ASSERT_TRUE(next.Start(Args(), {}, m_root + "/b.log"));
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            return testsupport::ReadFile(m_root + "/b.log").find("trip window up") !=
                   std::string::npos;
        },
        20s))
        << testsupport::ReadFile(m_root + "/b.log");
    EXPECT_EQ(next.Stop(15, 20s), 0);
}

}  // namespace
