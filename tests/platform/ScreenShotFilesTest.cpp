// Screenshot files as every backend writes them: a PNG whole or not at all, the request file
// another program names its path in, and the numbered series' folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/Imaging.h"
#include "platform/Surface.h"
#include "platform/core/HostState.h"
#include "platform/core/OsSeam.h"
#include "platform/core/ScreenShots.h"

using namespace plat;
using namespace plat::detail;
namespace fs = std::filesystem;

namespace {

class ScreenShotFiles : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::temp_directory_path() /
                (std::string("trip-shots-") + info->name() + "-" + std::to_string(OsProcessId()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_runtimeDir = RuntimeDir();
        SetRuntimeDir(m_dir.string());
    }
    void TearDown() override {
        SetRuntimeDir(m_runtimeDir);
        std::error_code error;
        fs::remove_all(m_dir, error);
    }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path m_dir;
    std::string m_runtimeDir;
};

}  // namespace

// The fourth byte of a surface is not alpha: the file is opaque whatever it holds.
TEST_F(ScreenShotFiles, APngIsWrittenOpaqueOverAnOlderFile) {
    Surface picture(4, 3, Rgb(10, 20, 30));
    picture.Pixels()[0] = 0x00123456u;
    std::ofstream(Path("shot.png")) << "older";
    ASSERT_TRUE(WritePngFile(picture, Path("shot.png")));
    EXPECT_FALSE(fs::exists(Path("shot.png.part")));
    const std::string bytes = Read(Path("shot.png"));
    DecodedImage image;
    ASSERT_TRUE(DecodeImage(bytes.data(), bytes.size(), image));
    ASSERT_EQ(image.width, 4);
    ASSERT_EQ(image.height, 3);
    EXPECT_EQ(image.pixels[0], 0xFF123456u);
    EXPECT_EQ(image.pixels[11], 0xFF000000u | PixelFromColor(Rgb(10, 20, 30)));
}

TEST_F(ScreenShotFiles, APngThatCannotBeWrittenLeavesNothing) {
    const Surface picture(4, 3);
    EXPECT_FALSE(WritePngFile(picture, Path("missing/shot.png")));
    EXPECT_FALSE(fs::exists(Path("missing")));
    EXPECT_FALSE(WritePngFile(Surface(), Path("empty.png")));
    EXPECT_FALSE(fs::exists(Path("empty.png")));
    // A path read from a request file may be malformed UTF-8: refused or written, not thrown.
    EXPECT_NO_THROW(WritePngFile(picture, m_dir.string() + "/bad\xff\xfe.png"));
}

TEST_F(ScreenShotFiles, ARequestGivesItsFirstLineOnce) {
    const std::string file = RequestFileFor(77);
    EXPECT_EQ(fs::path(file).parent_path(), m_dir);
    EXPECT_EQ(TakeRequest(77), "");  // none written
    std::ofstream(file, std::ios::binary) << "C:\\shots\\one.png\nsomething else\n";
    EXPECT_EQ(TakeRequest(78), "");  // another requester's
    EXPECT_EQ(TakeRequest(77), "C:\\shots\\one.png");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(TakeRequest(77), "");
}

TEST(ShotNumber, OnlySeriesNamesCountAndLongNumbersDoNot) {
    const std::pair<const char*, int> cases[] = {
        {"screen-000042.png", 42},
        {"screen-1.png", 1},
        {"screen-999999999.png", 999999999},
        {"screen-1000000000.png", 0},  // would not fit
        {"screen-.png", 0},
        {"screen-12a.png", 0},
        {"screen--12.png", 0},
        {"screen-000042.jpg", 0},
        {"shot-000042.png", 0},
        {"screen-000042.png.part", 0},
        {"", 0},
    };
    for (const auto& [name, number] : cases) EXPECT_EQ(ShotNumber(name), number) << name;
}

// The series folder is made with the folders above it, and numbering goes on after the series
// files already there.
TEST_F(ScreenShotFiles, TheSeriesFolderIsMadeAndNumberedOn) {
    const std::string folder = Path("a/b/series");
    ShotFolder shots;
    EXPECT_FALSE(shots.Open("", 4));
    EXPECT_FALSE(shots.Open(folder, 0));
    EXPECT_FALSE(shots.IsOpen());
    ASSERT_TRUE(shots.Open(folder, 4));
    EXPECT_TRUE(fs::is_directory(folder));

    std::ofstream(Path("a/b/series/screen-000041.png")) << "older run";
    std::ofstream(Path("a/b/series/screen-000900.jpg")) << "not of the series";
    ShotFolder again;
    ASSERT_TRUE(again.Open(folder, 4));
    again.Offer(Surface(4, 3), 1000);
    EXPECT_EQ(again.Written(), 1);
    EXPECT_TRUE(fs::exists(Path("a/b/series/screen-000042.png")));
}
