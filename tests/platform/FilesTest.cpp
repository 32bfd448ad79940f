#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/core/FilesTestHooks.h"
#include "support/TempDeviceRoot.h"

namespace {

using plat::WString;
using testsupport::TempDeviceRoot;
namespace fs = std::filesystem;

std::vector<std::string> FolderEntries(const std::string& hostFolder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(hostFolder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct PathCase {
    WString target;
    std::optional<std::string> relative;  // below the root; nothing when refused
};

TEST(DevicePath, ResolvesInsideTheRootOrRefuses) {
    TempDeviceRoot device;
    const PathCase cases[] = {
        {u"\\Trip\\TRIP.exe", "Trip/TRIP.exe"},
        {u"\\Trip/Q9info.txt", "Trip/Q9info.txt"},
        {u"Trip\\Q9info.txt", "Trip/Q9info.txt"},  // no current folder: from the root
        {u"\\DataStorage\\", "DataStorage"},
        {u"\\", ""},
        {u"\\설정\\차종.txt", "설정/차종.txt"},
        {u"\\Trip\\a..b", "Trip/a..b"},
        {u"", std::nullopt},
        {u"..", std::nullopt},
        {u"\\..\\outside.txt", std::nullopt},
        {u"\\Trip\\..\\..\\outside.txt", std::nullopt},
        {u"\\Trip/../../outside.txt", std::nullopt},
        {u"\\.\\Trip", std::nullopt},
        {u"\\Trip\\.", std::nullopt},
        {u"\\...", std::nullopt},
        {u"\\Trip\\\\TRIP.exe", std::nullopt},
        {u"\\\\server\\share", std::nullopt},
        {u"C:\\Windows", std::nullopt},
        {u"\\Trip\\COM1:", std::nullopt},
        {u"/etc/passwd", std::nullopt},
        {WString(u"\\Trip\\a\0b", 9), std::nullopt},
        {u"\\Trip\\a\nb", std::nullopt},
        {u"\\Trip\\\xD800x", std::nullopt},
        {u"\\Trip\\\xDC00", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto host = plat::ToHostPath(c.target);
        std::optional<std::string> expected;
        if (c.relative) expected = device.HostPath(*c.relative);
        EXPECT_EQ(host, expected) << "case index " << (&c - cases);
    }
}

TEST(DevicePath, RefusedPathsReachNothingOutsideTheRoot) {
    TempDeviceRoot device;
    device.WriteHostFile("../outside.txt", "secret");
    const WString escape = u"\\..\\outside.txt";
    EXPECT_FALSE(plat::FileExists(escape));
    EXPECT_FALSE(plat::ReadWholeFile(escape));
    EXPECT_FALSE(plat::WriteFileAtomic(escape, "overwritten"));
    EXPECT_FALSE(plat::CopyFile(escape, u"\\Trip\\copy.txt", false));
    EXPECT_FALSE(plat::DeleteFile(escape));
    plat::File file;
    EXPECT_FALSE(file.Open(escape, plat::File::Mode::Write));
    EXPECT_EQ(device.ReadHostFile("../outside.txt"), "secret");
    EXPECT_FALSE(device.HostExists("Trip/copy.txt"));
}

TEST(DevicePath, NamesAreCaseSensitiveOnTheHost) {
    TempDeviceRoot device;
    device.WriteHostFile("Trip/Q9info.txt", "CAR_TYPE=5\n");
    EXPECT_TRUE(plat::FileExists(u"\\Trip\\Q9info.txt"));
    EXPECT_FALSE(plat::FileExists(u"\\trip\\q9info.txt"));
}

// Links are the host user's choice; the path check is on the text only.
TEST(DevicePath, FollowsASymlinkThatAPersonPutIntoTheRoot) {
    TempDeviceRoot device;
    device.WriteHostFile("../shared/skin_800.bin", "skin");
    fs::create_directory_symlink(device.Base() + "/shared", device.HostPath("Skins"));
    EXPECT_EQ(plat::ReadWholeFile(u"\\Skins\\skin_800.bin"), "skin");
}

TEST(DevicePath, ModuleFolderIsThePathUpToTheLastBackslash) {
    TempDeviceRoot device;
    EXPECT_EQ(plat::GetModuleFileName(), u"\\Trip\\TRIP.exe");
    EXPECT_EQ(plat::GetModuleFolder(), u"\\Trip");
    plat::SetModuleFileName(u"\\Storage Card\\Trip\\TRIP.exe");
    EXPECT_EQ(plat::GetModuleFolder(), u"\\Storage Card\\Trip");
    plat::SetModuleFileName(u"TRIP.exe");
    EXPECT_EQ(plat::GetModuleFolder(), u"");
}

TEST(DevicePath, EmptyRootIsTheCurrentFolderNotTheHostRoot) {
    TempDeviceRoot device;
    plat::SetDeviceRoot("");
    EXPECT_EQ(plat::ToHostPath(u"\\etc\\passwd"), "./etc/passwd");
    plat::SetDeviceRoot(device.Root() + "//");
    EXPECT_EQ(plat::ToHostPath(u"\\Trip"), device.Root() + "/Trip");
}

TEST(FileOps, StatusOfFilesAndFolders) {
    TempDeviceRoot device;
    device.WriteHostFile("Trip/Q9Check.dll", "12345");
    const auto file = plat::GetFileStatus(u"\\Trip\\Q9Check.dll");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size, 5u);
    EXPECT_FALSE(file->isDirectory);
    const auto folder = plat::GetFileStatus(u"\\Trip");
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->isDirectory);
    EXPECT_TRUE(plat::FileExists(u"\\Trip"));
    EXPECT_FALSE(plat::GetFileStatus(u"\\Nand"));
    EXPECT_FALSE(plat::FileExists(u"\\Nand"));
}

TEST(FileOps, CopyReplacesOrKeepsTheTarget) {
    TempDeviceRoot device;
    device.WriteHostFile("Trip/Q9Check.dll", std::string("driver\0bytes", 12));
    device.WriteHostFile("DataStorage/ftdi_ser.dll", "old");

    EXPECT_FALSE(plat::CopyFile(u"\\Trip\\Q9Check.dll", u"\\DataStorage\\ftdi_ser.dll", true));
    EXPECT_EQ(device.ReadHostFile("DataStorage/ftdi_ser.dll"), "old");

    EXPECT_TRUE(plat::CopyFile(u"\\Trip\\Q9Check.dll", u"\\DataStorage\\ftdi_ser.dll", false));
    EXPECT_EQ(device.ReadHostFile("DataStorage/ftdi_ser.dll"), std::string("driver\0bytes", 12));

    EXPECT_TRUE(plat::CopyFile(u"\\Trip\\Q9Check.dll", u"\\DataStorage\\new.dll", true));
    EXPECT_EQ(device.ReadHostFile("DataStorage/new.dll"), std::string("driver\0bytes", 12));

    EXPECT_FALSE(plat::CopyFile(u"\\Trip\\missing.dll", u"\\DataStorage\\x.dll", false));
    EXPECT_FALSE(plat::CopyFile(u"\\Trip", u"\\DataStorage\\x.dll", false));  // a folder
    EXPECT_FALSE(plat::CopyFile(u"\\Trip\\Q9Check.dll", u"\\Nand\\ftdi_ser.dll", false));
    // Nothing half-written is left beside the targets.
    EXPECT_EQ(FolderEntries(device.HostPath("DataStorage")),
              (std::vector<std::string>{"ftdi_ser.dll", "new.dll"}));
}

TEST(FileOps, DeleteRemovesFilesButNotFolders) {
    TempDeviceRoot device;
    device.WriteHostFile("Trip/old.txt", "x");
    EXPECT_TRUE(plat::DeleteFile(u"\\Trip\\old.txt"));
    EXPECT_FALSE(device.HostExists("Trip/old.txt"));
    EXPECT_FALSE(plat::DeleteFile(u"\\Trip\\old.txt"));
    EXPECT_FALSE(plat::DeleteFile(u"\\Trip"));
    EXPECT_TRUE(device.HostExists("Trip"));
}

TEST(FileOps, CreateDirectoryMakesParentsAndAcceptsAnExistingFolder) {
    TempDeviceRoot device;
    EXPECT_TRUE(plat::CreateDirectory(u"\\ResidentFlash\\a\\b"));
    EXPECT_TRUE(fs::is_directory(device.HostPath("ResidentFlash/a/b")));
    EXPECT_TRUE(plat::CreateDirectory(u"\\ResidentFlash\\a"));
    device.WriteHostFile("Trip/file", "x");
    EXPECT_FALSE(plat::CreateDirectory(u"\\Trip\\file"));
    EXPECT_FALSE(plat::CreateDirectory(u"\\Trip\\file\\sub"));
}

TEST(AtomicWrite, ReplacesTheWholeFileAndKeepsItsPermissions) {
    TempDeviceRoot device;
    device.WriteHostFile("Trip/Q9info.txt", "CAR_TYPE=13\nPORT=2\nLONGER CONTENT\n");
    ::chmod(device.HostPath("Trip/Q9info.txt").c_str(), 0640);
    ASSERT_TRUE(plat::WriteFileAtomic(u"\\Trip\\Q9info.txt", "CAR_TYPE=5\n"));
    EXPECT_EQ(device.ReadHostFile("Trip/Q9info.txt"), "CAR_TYPE=5\n");
    EXPECT_EQ(fs::status(device.HostPath("Trip/Q9info.txt")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(FolderEntries(device.HostPath("Trip")), std::vector<std::string>{"Q9info.txt"});

    EXPECT_TRUE(plat::WriteFileAtomic(u"\\Trip\\new.txt", ""));
    EXPECT_EQ(plat::ReadWholeFile(u"\\Trip\\new.txt"), "");
}

TEST(AtomicWrite, RefusesFoldersAndMissingFolders) {
    TempDeviceRoot device;
    EXPECT_FALSE(plat::WriteFileAtomic(u"\\Trip", "x"));
    EXPECT_FALSE(plat::WriteFileAtomic(u"\\Missing\\file.txt", "x"));
    EXPECT_FALSE(device.HostExists("Missing"));
    EXPECT_FALSE(plat::ReadWholeFile(u"\\Trip"));
}

TEST(AtomicWrite, FailedReplaceLeavesTheOldFileWholeAndNoTemporary) {
    TempDeviceRoot device;
    const std::string old = "CAR_TYPE=13\nPORT=2\n";
    device.WriteHostFile("Trip/Q9info.txt", old);
    plat::detail::SetAtomicWriteFault(plat::detail::AtomicWriteFault::FailReplace);
    EXPECT_FALSE(plat::WriteFileAtomic(u"\\Trip\\Q9info.txt", "CAR_TYPE=5\n"));
    EXPECT_EQ(device.ReadHostFile("Trip/Q9info.txt"), old);
    EXPECT_EQ(FolderEntries(device.HostPath("Trip")), std::vector<std::string>{"Q9info.txt"});
    // The fault was for one write only.
    EXPECT_TRUE(plat::WriteFileAtomic(u"\\Trip\\Q9info.txt", "CAR_TYPE=5\n"));
    EXPECT_EQ(device.ReadHostFile("Trip/Q9info.txt"), "CAR_TYPE=5\n");
}

TEST(AtomicWrite, PowerCutBeforeReplaceLeavesTheOldFileReadable) {
    TempDeviceRoot device;
    const std::string old = "CAR_TYPE=13\n";
    device.WriteHostFile("Trip/Q9info.txt", old);
    plat::detail::SetAtomicWriteFault(plat::detail::AtomicWriteFault::CrashBeforeReplace);
    EXPECT_FALSE(plat::WriteFileAtomic(u"\\Trip\\Q9info.txt", "CAR_TYPE=5\n"));
    EXPECT_EQ(plat::ReadWholeFile(u"\\Trip\\Q9info.txt"), old);
    // The next start writes over it as usual, whatever the cut left beside it.
    EXPECT_TRUE(plat::WriteFileAtomic(u"\\Trip\\Q9info.txt", "CAR_TYPE=7\n"));
    EXPECT_EQ(plat::ReadWholeFile(u"\\Trip\\Q9info.txt"), "CAR_TYPE=7\n");
}

// The id of a process that has ended and been reaped.
pid_t EndedProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST(AtomicWrite, StartUpRemovesTheTemporariesOfEndedWritersOnly) {
    TempDeviceRoot device;
    const std::string dead = std::to_string(EndedProcess());
    const std::string self = std::to_string(::getpid());
    device.WriteHostFile("Trip/Q9info.txt", "CAR_TYPE=13\n");
    for (const std::string& name :
         std::vector<std::string>{"Q9info.txt.tmp" + dead + "-0", "Q9info.txt.tmp" + dead + "-17",
                                  "Q9info.txt.tmp" + self + "-3", "Q9info.txt.tmpnotes",
                                  "Q9info.txt.tmp-1", "registry.reg.tmp" + dead + "-0"})
        device.WriteHostFile("Trip/" + name, "half");
    EXPECT_EQ(plat::RemoveStaleTempFiles(u"\\Trip\\Q9info.txt"), 2u);
    std::vector<std::string> kept = {"Q9info.txt", "Q9info.txt.tmp" + self + "-3",
                                     "Q9info.txt.tmp-1", "Q9info.txt.tmpnotes",
                                     "registry.reg.tmp" + dead + "-0"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(FolderEntries(device.HostPath("Trip")), kept);
    EXPECT_EQ(plat::RemoveStaleTempFiles(u"\\Missing\\Q9info.txt"), 0u);
}

TEST(ByteFile, KeepsBytesAsTheyAreAndRefusesFolders) {
    TempDeviceRoot device;
    const std::string bytes("A\r\nB\0\xFF", 6);
    {
        plat::File file;
        ASSERT_TRUE(file.Open(u"\\Trip\\data.bin", plat::File::Mode::Write));
        EXPECT_EQ(file.Write(bytes.data(), bytes.size()), bytes.size());
        EXPECT_TRUE(file.Flush());
    }
    EXPECT_EQ(device.ReadHostFile("Trip/data.bin"), bytes);

    plat::File file;
    ASSERT_TRUE(file.Open(u"\\Trip\\data.bin", plat::File::Mode::Read));
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, sizeof buffer), bytes.size());
    EXPECT_EQ(std::string(buffer, bytes.size()), bytes);
    EXPECT_TRUE(file.Eof());
    EXPECT_FALSE(file.Error());

    EXPECT_FALSE(file.Open(u"\\Trip", plat::File::Mode::Read));
    EXPECT_FALSE(file.Open(u"\\Trip\\missing.bin", plat::File::Mode::Read));
    EXPECT_FALSE(file.IsOpen());
}

TEST(ByteFile, ReadWriteKeepsTheContentAndSwitchesDirection) {
    TempDeviceRoot device;
    device.WriteHostFile("Trip/data.bin", "abcdef");
    plat::File file;
    ASSERT_TRUE(file.Open(u"\\Trip\\data.bin", plat::File::Mode::ReadWrite));
    char buffer[3] = {};
    EXPECT_EQ(file.Read(buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    EXPECT_EQ(file.Write("XY", 2), 2u);
    EXPECT_EQ(file.Read(buffer, 1), 1u);
    EXPECT_EQ(buffer[0], 'f');
    file.Close();
    EXPECT_EQ(device.ReadHostFile("Trip/data.bin"), "abcXYf");
}

struct LineCase {
    const char* name;
    std::string bytes;
    size_t maxChars;
    std::vector<WString> lines;
};

WString Repeat(char16_t c, size_t n) {
    return WString(n, c);
}
std::string Repeat(char c, size_t n) {
    return std::string(n, c);
}
std::string Repeat(const std::string& s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}
// `text` as UTF-16 bytes after their byte-order mark, as an editor saves "Unicode" text.
std::string Utf16(const std::u16string& text, bool bigEndian = false) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t c : text) {
        const char high = char(c >> 8), low = char(c & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
    return out;
}

TEST(TextReader, ReadsLinesAsTheTargetsWideTextStreamDoes) {
    TempDeviceRoot device;
    const LineCase cases[] = {
        {"LF lines", "CAR_TYPE=5\nPORT=2\n", 64, {u"CAR_TYPE=5\n", u"PORT=2\n"}},
        {"CR LF lines read as LF", "CAR_TYPE=5\r\nPORT=2\r\n", 64, {u"CAR_TYPE=5\n", u"PORT=2\n"}},
        {"last line without line feed", "A=1\nB=2", 64, {u"A=1\n", u"B=2"}},
        {"lone CR stays", "A\rB\n\r", 64, {u"A\rB\n", u"\r"}},
        {"blank lines", "\n\r\n\n", 64, {u"\n", u"\n", u"\n"}},
        {"62 characters and the line feed fit",
         Repeat('x', 62) + "\n",
         64,
         {Repeat(u'x', 62) + u"\n"}},
        {"63 characters: the line feed comes next",
         Repeat('x', 63) + "\n",
         64,
         {Repeat(u'x', 63), u"\n"}},
        {"the CR of CR LF takes no room", Repeat('x', 62) + "\r\n", 64, {Repeat(u'x', 62) + u"\n"}},
        {"long line comes in pieces",
         Repeat('x', 70) + "=5\n",
         64,
         {Repeat(u'x', 63), u"xxxxxxx=5\n"}},
        {"characters, not bytes, count",
         Repeat(std::string("\xEC\xB0\xA8"), 63) + "\n",
         64,
         {Repeat(u'차', 63), u"\n"}},
        {"Korean text", "차종=5\n", 64, {u"차종=5\n"}},
        {"byte-order mark skipped",
         "\xEF\xBB\xBF"
         "CAR_TYPE=5\n",
         64,
         {u"CAR_TYPE=5\n"}},
        {"invalid bytes read as U+FFFD", "A\xFF\xC3\n", 64, {u"A\uFFFD\uFFFD\n"}},
        {"pair not split",
         Repeat('x', 62) + "\xF0\x9F\x98\x80\n",
         64,
         {Repeat(u'x', 62), u"\U0001F600\n"}},
        {"one-character reads split a pair", "\xF0\x9F\x98\x80", 2, {u"\xD83D", u"\xDE00"}},
        {"CR LF across the read-ahead",
         Repeat('x', 4095) + "\r\nB\n",
         10000,
         {Repeat(u'x', 4095) + u"\n", u"B\n"}},
        {"empty file", "", 64, {}},
        {"UTF-16 with its mark, CR LF as LF",
         Utf16(u"CAR_TYPE=5\r\nPORT=2\n"),
         64,
         {u"CAR_TYPE=5\n", u"PORT=2\n"}},
        {"UTF-16 big-endian", Utf16(u"차종=5\n", true), 64, {u"차종=5\n"}},
        {"UTF-16 pair not split",
         Utf16(Repeat(u'x', 62) + u"\U0001F600\n"),
         64,
         {Repeat(u'x', 62), u"\U0001F600\n"}},
        {"UTF-16 half pair and odd last byte read as U+FFFD",
         Utf16(u"A" + WString(1, char16_t(0xDC00)) + u"B\n") + "C",
         64,
         {u"A\uFFFDB\n", u"\uFFFD"}},
        {"UTF-16 lines across the read-ahead",
         Utf16(Repeat(u'x', 2100) + u"\r\nB"),
         10000,
         {Repeat(u'x', 2100) + u"\n", u"B"}},
    };
    for (const auto& c : cases) {
        device.WriteHostFile("Trip/text.txt", c.bytes);
        plat::TextReader reader;
        ASSERT_TRUE(reader.Open(u"\\Trip\\text.txt")) << c.name;
        std::vector<WString> lines;
        WString line;
        for (int guard = 0; !reader.Eof() && guard < 100; ++guard)
            if (reader.ReadLine(line, c.maxChars)) lines.push_back(line);
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_FALSE(reader.ReadLine(line, c.maxChars)) << c.name;
        EXPECT_TRUE(line.empty()) << c.name;
    }
}

TEST(TextReader, RefusesWhatItCannotRead) {
    TempDeviceRoot device;
    plat::TextReader reader;
    EXPECT_FALSE(reader.Open(u"\\Trip\\Q9info.txt"));
    EXPECT_FALSE(reader.Open(u"\\Trip"));
    WString line = u"stale";
    EXPECT_FALSE(reader.ReadLine(line, 64));
    EXPECT_TRUE(line.empty());
    device.WriteHostFile("Trip/Q9info.txt", "A=1\n");
    ASSERT_TRUE(reader.Open(u"\\Trip\\Q9info.txt"));
    EXPECT_FALSE(reader.ReadLine(line, 1));
    EXPECT_FALSE(reader.ReadLine(line, 0));
    EXPECT_TRUE(reader.ReadLine(line, 64));
    EXPECT_EQ(line, u"A=1\n");
}

}  // namespace
