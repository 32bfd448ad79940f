// Replacing a file where the system has no replacing rename: the old file is set aside while the
// new one moves in. What a cut at each point leaves is put right at the next start, so the file
// holds the old or the new content whole. The same on every backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/core/OsSeam.h"
#include "support/TempDeviceRoot.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDeviceRoot;

std::vector<std::string> FolderEntries(const std::string& hostFolder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(hostFolder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// No process has this id on either backend (above Linux's pid_t range, and not a Windows id).
const std::string kEnded = "4294967292";

TEST(CutReplace, StartUpPutsTheOldFileBackOrFinishesTheReplace) {
    struct Case {
        const char* what;
        std::optional<std::string> file;  // Q9info.txt as the cut left it
        std::string writer;               // of the file set aside
        std::optional<std::string> temporary;
        std::string expected;  // Q9info.txt afterwards
        std::vector<std::string> left;
    };
    const std::string self = std::to_string(plat::detail::OsProcessId());
    const std::string aside = "Q9info.txt.old";
    const std::vector<Case> cases = {
        {"cut between the renames", std::nullopt, kEnded, "new", "old", {"Q9info.txt"}},
        {"cut before the old one was removed", "new", kEnded, std::nullopt, "new", {"Q9info.txt"}},
        {"a running writer's replace is left alone",
         std::nullopt,
         self,
         std::nullopt,
         "",
         {aside + self + "-0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDeviceRoot device;
        if (c.file) device.WriteHostFile("Trip/Q9info.txt", *c.file);
        device.WriteHostFile("Trip/" + aside + c.writer + "-0", "old");
        if (c.temporary) device.WriteHostFile("Trip/Q9info.txt.tmp" + kEnded + "-1", *c.temporary);
        plat::RemoveStaleTempFiles(u"\\Trip\\Q9info.txt");
        if (!c.expected.empty()) {
            EXPECT_EQ(device.ReadHostFile("Trip/Q9info.txt"), c.expected);
        }
        EXPECT_EQ(FolderEntries(device.HostPath("Trip")), c.left);
    }
}

TEST(CutReplace, AReplaceLeavesOnlyTheNewFile) {
    TempDeviceRoot device;
    device.WriteHostFile("Trip/Q9info.txt", "CAR_TYPE=13\nPORT=2\n");
    ASSERT_TRUE(plat::WriteFileAtomic(u"\\Trip\\Q9info.txt", "CAR_TYPE=5\n"));
    ASSERT_TRUE(plat::CopyFile(u"\\Trip\\Q9info.txt", u"\\Trip\\copy.txt", true));
    EXPECT_FALSE(plat::CopyFile(u"\\Trip\\Q9info.txt", u"\\Trip\\copy.txt", true));
    ASSERT_TRUE(plat::CopyFile(u"\\Trip\\Q9info.txt", u"\\Trip\\copy.txt", false));
    EXPECT_EQ(device.ReadHostFile("Trip/Q9info.txt"), "CAR_TYPE=5\n");
    EXPECT_EQ(device.ReadHostFile("Trip/copy.txt"), "CAR_TYPE=5\n");
    EXPECT_EQ(FolderEntries(device.HostPath("Trip")),
              (std::vector<std::string>{"Q9info.txt", "copy.txt"}));
}

}  // namespace
