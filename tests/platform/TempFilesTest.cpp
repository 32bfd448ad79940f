// The temporary files of atomic writes as each backend leaves and clears them: a file of an
// ended writer goes, anything else beside the target stays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/core/OsSeam.h"
#include "platform/core/TempFiles.h"
#include "support/TempDeviceRoot.h"

namespace {

using plat::detail::TempFileWriter;

// No process has this id: on Linux it is beyond pid_max, on Windows ids are multiples of four.
constexpr uint32_t kEnded = 999999999;

std::vector<std::string> Entries(const std::string& hostFolder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(hostFolder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(TempFiles, TheWriterIsReadBackFromTheNameItWrites) {
    const std::string first = plat::detail::NextTempSuffix();
    const std::string second = plat::detail::NextTempSuffix();
    EXPECT_NE(first, second);
    ASSERT_EQ(first.rfind(".tmp", 0), 0u);
    EXPECT_EQ(TempFileWriter(std::string_view(first).substr(4)), plat::detail::OsProcessId());
}

TEST(TempFiles, AWriterIdIsAThirtyTwoBitNumberBeforeADash) {
    EXPECT_EQ(TempFileWriter("4294967295-0"), UINT32_MAX);
    // Wrapped to 32 bits these would name a process.
    EXPECT_EQ(TempFileWriter("4294967296-0"), 0u);
    EXPECT_EQ(TempFileWriter("9999999999-0"), 0u);
    EXPECT_EQ(TempFileWriter("42949672961-0"), 0u);
    EXPECT_EQ(TempFileWriter("18446744073709551617-0"), 0u);
    for (const char* rest : {"", "12", "-1", "x12-0", "+12-0", "12x-0", "notes"})
        EXPECT_EQ(TempFileWriter(rest), 0u) << rest;
}

TEST(TempFiles, StartUpClearsWhatEndedWritersLeftAndNothingElse) {
    testsupport::TempDeviceRoot device;
    const std::string ended = std::to_string(kEnded);
    const std::string self = std::to_string(plat::detail::OsProcessId());
    // An id past 32 bits that wraps to the ended writer's.
    const std::string wrapped = std::to_string(uint64_t(kEnded) + (uint64_t(1) << 32));
    device.WriteHostFile("Trip/Q9info.txt", "CAR_TYPE=13\n");
    for (const std::string& name :
         {"Q9info.txt.tmp" + ended + "-0", "Q9info.txt.tmp" + ended + "-9",
          "Q9info.txt.tmp" + self + "-1", "Q9info.txt.tmp" + wrapped + "-0",
          "Q9info.txt.tmp" + ended, "other.txt.tmp" + ended + "-0"})
        device.WriteHostFile("Trip/" + name, "half");
    std::filesystem::create_directories(device.HostPath("Trip/Q9info.txt.tmp" + ended + "-2"));
    EXPECT_EQ(plat::RemoveStaleTempFiles(u"\\Trip\\Q9info.txt"), 2u);
    std::vector<std::string> kept = {"Q9info.txt",
                                     "Q9info.txt.tmp" + ended,
                                     "Q9info.txt.tmp" + ended + "-2",
                                     "Q9info.txt.tmp" + self + "-1",
                                     "Q9info.txt.tmp" + wrapped + "-0",
                                     "other.txt.tmp" + ended + "-0"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(Entries(device.HostPath("Trip")), kept);
}

// The registry file lives in the device root, named with or without the leading backslash.
TEST(TempFiles, AFileInTheDeviceRootHasItsTemporariesClearedThere) {
    testsupport::TempDeviceRoot device;
    const std::string stale = "registry.reg.tmp" + std::to_string(kEnded) + "-0";
    device.WriteHostFile(stale, "half");
    EXPECT_EQ(plat::RemoveStaleTempFiles(u"\\registry.reg"), 1u);
    EXPECT_FALSE(device.HostExists(stale));
    device.WriteHostFile(stale, "half");
    EXPECT_EQ(plat::RemoveStaleTempFiles(u"registry.reg"), 1u);
    EXPECT_FALSE(device.HostExists(stale));
    EXPECT_EQ(plat::RemoveStaleTempFiles(u"\\"), 0u);
    EXPECT_EQ(plat::RemoveStaleTempFiles(u"\\..\\registry.reg"), 0u);
}

}  // namespace
