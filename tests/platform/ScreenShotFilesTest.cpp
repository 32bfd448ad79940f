// Screenshot files as every backend writes them: a PNG whole or not at all, the answers to
// other programs' requests in the runtime folder, and the numbered series' folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/Answers.h"
#include "platform/Imaging.h"
#include "platform/Surface.h"
#include "platform/Trace.h"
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

// An answer lives in the runtime folder under the name the running copy makes; the asker
// copies it to its own file and removes it. An id of no running process gets nothing.
TEST_F(ScreenShotFiles, AnAnswerIsWrittenInTheRuntimeFolderAndTakenByItsAsker) {
    const uint32_t self = AskerId();
    const std::string answer = AnswerPath(AnswerKind::kMirror, self);
    EXPECT_EQ(fs::path(answer), m_dir / ("mirror-" + std::to_string(self) + ".png"));
    EXPECT_EQ(fs::path(AnswerPath(AnswerKind::kScreenshot, 7)), m_dir / "screenshot-7.png");

    EXPECT_FALSE(TakeAnswer(AnswerKind::kMirror, Path("out.png")));  // none yet
    ASSERT_TRUE(WriteAnswer(AnswerKind::kMirror, self, "picture"));
    EXPECT_EQ(Read(answer), "picture");
    fs::create_directories(m_dir / "elsewhere");
    ASSERT_TRUE(TakeAnswer(AnswerKind::kMirror, Path("elsewhere/out.png")));
    EXPECT_EQ(Read(Path("elsewhere/out.png")), "picture");
    EXPECT_FALSE(fs::exists(answer));

    // Answers an ended asker left are removed by the next answer; other files stay.
    for (const char* name : {"mirror-4294967280.png", "screenshot-4294967281.png", "mirror-x.png",
                             "mirror-99999999999.png", "other.png"})
        std::ofstream(Path(name)) << "left";
    ASSERT_TRUE(WriteAnswer(AnswerKind::kScreenshot, self, "picture"));
    EXPECT_FALSE(fs::exists(Path("mirror-4294967280.png")));
    EXPECT_FALSE(fs::exists(Path("screenshot-4294967281.png")));
    for (const char* name : {"mirror-x.png", "mirror-99999999999.png", "other.png"})
        EXPECT_TRUE(fs::exists(Path(name))) << name;
    EXPECT_TRUE(fs::exists(AnswerPath(AnswerKind::kScreenshot, self)));

    // A process id no process has (beyond any pid_t, and not a Windows id in use).
    EXPECT_FALSE(WriteAnswer(AnswerKind::kMirror, 0xFFFFFFF0u, "picture"));
    EXPECT_FALSE(fs::exists(AnswerPath(AnswerKind::kMirror, 0xFFFFFFF0u)));
    SetRuntimeDir("");
    EXPECT_EQ(AnswerPath(AnswerKind::kMirror, self), "");
    EXPECT_FALSE(WriteAnswer(AnswerKind::kMirror, self, "picture"));
}

// Whatever waits at the answer's temporary name is replaced, never written through: a link
// there to another file leaves that file as it was.
TEST_F(ScreenShotFiles, ALinkAtTheTemporaryNameIsReplacedNotFollowed) {
    const std::string answer = AnswerPath(AnswerKind::kScreenshot, AskerId());
    std::ofstream(Path("Q9info.txt"), std::ios::binary) << "RESET=1\n";
    std::error_code error;
    fs::create_symlink(Path("Q9info.txt"), answer + ".part", error);
    if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();
    ASSERT_TRUE(WriteScreenshotAnswer(Surface(4, 3), AskerId()));
    EXPECT_EQ(Read(Path("Q9info.txt")), "RESET=1\n");
    EXPECT_EQ(Read(answer).substr(1, 3), "PNG");
}

// A screenshot request for an id of no running process writes nothing; the first refusal is
// traced, the next ones are not.
TEST_F(ScreenShotFiles, ARequestForNoRunningProcessIsRefusedAndTracedOnce) {
    std::vector<std::string> lines;
    const TraceSink previous =
        SetTraceSink([&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_FALSE(WriteScreenshotAnswer(Surface(4, 3), 0xFFFFFFF0u));
    EXPECT_FALSE(WriteScreenshotAnswer(Surface(4, 3), 0xFFFFFFF1u));
    SetTraceSink(previous);
    EXPECT_EQ(OsListFolder(m_dir.string()), std::vector<std::string>{});
    size_t refusals = 0;
    for (const std::string& line : lines) refusals += line.find("refused") != std::string::npos;
    EXPECT_EQ(refusals, 1u);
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
