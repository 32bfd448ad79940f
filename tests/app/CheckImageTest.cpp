// `trip --check-image FILE`: the installer's verdict as the exit status, the report on stdout.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "support/ChildProcess.h"
#include "support/HexLine.h"

namespace {

using namespace std::chrono_literals;

int CheckImage(const std::string& path, const std::string& folder) {
    testsupport::ChildProcess child;
    const std::string out = folder + "/report.txt";
    if (!child.Start(
            {"/bin/sh", "-c",
             std::string(TRIP_BINARY_DIR "/app/trip --check-image '") + path + "' > '" + out + "'"},
            {}, folder + "/stderr.txt"))
        return -1;
    return child.Wait(20s);
}

TEST(CheckImageTest, ExitStatusTellsWhetherTheInstallerWouldAcceptTheImage) {
    const std::string folder = testsupport::MakeTempFolder("trip-check-image");
    const std::string good = testsupport::HexLine(4, 0, {0x1D, 0x00}) +
                             testsupport::HexLine(0, 0x6180, {1, 2, 3}) + ":00000001FF\r\n";
    std::ofstream(folder + "/good.hex") << good;
    std::ofstream(folder + "/cut.hex") << good.substr(0, good.size() - 13);
    EXPECT_EQ(CheckImage(folder + "/good.hex", folder), 0);
    EXPECT_NE(testsupport::ReadFile(folder + "/report.txt").find("result: accepted"),
              std::string::npos);
    EXPECT_EQ(CheckImage(folder + "/cut.hex", folder), 6);
    EXPECT_NE(testsupport::ReadFile(folder + "/report.txt").find("fault: line 2"),
              std::string::npos);
    EXPECT_EQ(CheckImage(folder + "/none.hex", folder), 7);
    EXPECT_EQ(CheckImage(folder, folder), 7);  // a folder, not a file
    testsupport::RemoveTree(folder);
}

}  // namespace
