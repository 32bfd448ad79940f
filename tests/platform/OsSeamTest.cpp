// The backend calls that the shared desktop lists, foreground file and temporary-file cleanup
// stand on; run against whichever backend is built.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/core/Ipc.h"
#include "platform/core/OsSeam.h"

using namespace plat::detail;

namespace {

class OsSeam : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = std::filesystem::temp_directory_path() /
                (std::string("trip-osseam-") + info->name() + "-" + std::to_string(OsProcessId()));
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override {
        std::error_code error;
        std::filesystem::remove_all(m_dir, error);
    }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    static void Write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path m_dir;
};

}  // namespace

TEST_F(OsSeam, RenameReplacesAnExistingTarget) {
    Write(Path("list.part"), "new");
    Write(Path("list"), "old");
    ASSERT_TRUE(OsRenameReplacing(Path("list.part"), Path("list")));
    EXPECT_EQ(Read(Path("list")), "new");
    EXPECT_FALSE(std::filesystem::exists(Path("list.part")));
    // A missing source fails and leaves the target.
    EXPECT_FALSE(OsRenameReplacing(Path("list.part"), Path("list")));
    EXPECT_EQ(Read(Path("list")), "new");
}

TEST_F(OsSeam, ListsTheEntriesOfAFolderOnly) {
    Write(Path("123"), "");
    Write(Path("foreground"), "");
    ASSERT_TRUE(OsMakeFolder(Path("windows")));
    auto names = OsListFolder(m_dir.string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"123", "foreground", "windows"}));
    EXPECT_TRUE(OsListFolder(Path("missing")).empty());
}

TEST_F(OsSeam, MakingAFolderAcceptsAnExistingOneButNotAFile) {
    EXPECT_TRUE(OsMakeFolder(Path("windows")));
    EXPECT_TRUE(OsMakeFolder(Path("windows")));
    EXPECT_TRUE(std::filesystem::is_directory(Path("windows")));
    Write(Path("file"), "x");
    EXPECT_FALSE(OsMakeFolder(Path("file")));
}

TEST_F(OsSeam, MakingFoldersMakesTheOnesAboveToo) {
    EXPECT_TRUE(OsMakeFolders(Path("a/b/c")));
    EXPECT_TRUE(std::filesystem::is_directory(Path("a/b/c")));
    EXPECT_TRUE(OsMakeFolders(Path("a/b/c")));
    Write(Path("file"), "x");
    EXPECT_FALSE(OsMakeFolders(Path("file/below")));
}

TEST_F(OsSeam, RemovingAFileSaysWhetherOneWasThere) {
    Write(Path("request"), "x");
    EXPECT_TRUE(OsRemoveFile(Path("request")));
    EXPECT_FALSE(std::filesystem::exists(Path("request")));
    EXPECT_FALSE(OsRemoveFile(Path("request")));
}

TEST(OsSeamPath, ARelativePathIsTakenFromTheCurrentFolder) {
    EXPECT_EQ(std::filesystem::path(OsAbsolutePath("shot.png")),
              std::filesystem::current_path() / "shot.png");
    const std::string absolute = (std::filesystem::current_path() / "shot.png").string();
    EXPECT_EQ(OsAbsolutePath(absolute), absolute);
}

TEST(OsSeamProcess, ThisProcessRunsAndPidZeroDoesNot) {
    EXPECT_NE(OsProcessId(), 0u);
    EXPECT_TRUE(OsProcessRuns(OsProcessId()));
    EXPECT_FALSE(OsProcessRuns(0));
}

// Ids read from file names reach 32 bits; one past the OS's own ids names no process (as a
// negative POSIX id it would ask about a process group, or every process).
TEST(OsSeamProcess, AnIdBeyondTheOsRangeDoesNotRun) {
    EXPECT_FALSE(OsProcessRuns(UINT32_MAX));
    EXPECT_FALSE(OsProcessRuns(0x80000001u));
}

// A runtime folder named in letters outside ASCII (a user's name in the temporary path): the
// foreground file is written and read there.
TEST_F(OsSeam, TheForegroundFileStandsInAFolderNamedOutsideAscii) {
    const std::filesystem::path folder = m_dir / std::filesystem::path(u8"런타임");
    std::filesystem::create_directories(folder);
    const std::u8string u8 = folder.u8string();
    const std::string utf8(u8.begin(), u8.end());
    IpcSetForeground(utf8, plat::Hwnd{77});
    EXPECT_EQ(IpcForeground(utf8).value, 77u);
}
