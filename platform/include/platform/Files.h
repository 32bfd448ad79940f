// The device file system: target paths such as "\DataStorage\ftdi_ser.dll" resolve inside a
// host folder, the device root, and can never leave it. Backslashes and forward slashes both
// separate names; a path without a leading backslash is read from the root too, as the target
// has no current folder. Refused (nothing / false): "..", "." and other all-dot names, empty
// names inside the path, a leading forward slash (a host absolute path), colons (drive
// letters), NUL and other control characters, half surrogate pairs.
//
// Names are case-sensitive here, unlike on the target: "\Trip\TRIP.exe" and "\trip\trip.exe"
// are different files. The system always spells a name the same way, so this only matters to
// a person who puts files into the device root by hand.
//
// The check is on the path text. A symbolic link inside the device root is followed, also
// when it points out of it: only a person on the host can create one (the system has no way
// to), and doing so is a deliberate choice such as sharing a skin folder.
//
// The running executable lives in a folder inside the device root (its module path is a
// target path). Wide-character text streams write UTF-8 on disk, without byte-order mark, and
// also read UTF-16 that starts with one.
//
// Threads: any. The device root and module path are set at start-up before other threads
// run; the functions hold no other shared state. All calls block on the host file system.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Types.h"

namespace plat {

// Device root (host folder) and the executable's target path. Set once at start-up. Before
// that the root is $TRIP_DEVICE_ROOT, else "device" in the current folder; an empty root
// means the current folder, never the host's own root.
void SetDeviceRoot(const std::string& hostFolder);
const std::string& DeviceRoot();
void SetModuleFileName(WStringView targetPath);  // default "\Trip\TRIP.exe"
WString GetModuleFileName();
// The executable's folder: its path up to, not including, the last backslash.
WString GetModuleFolder();

// The host path for a target path, or nothing when the path is not allowed.
std::optional<std::string> ToHostPath(WStringView targetPath);

bool FileExists(WStringView path);  // a file or a folder
struct FileStatus {
    uint64_t size = 0;  // 0 for a folder
    bool isDirectory = false;
};
std::optional<FileStatus> GetFileStatus(WStringView path);
// Copies a file (not a folder). The copy is written beside its target under another name and
// renamed into place, so the target is never left half-written.
bool CopyFile(WStringView from, WStringView to, bool failIfExists);
bool DeleteFile(WStringView path);  // a file, not a folder
// Creates the folder and missing parents; true also when the folder already exists.
bool CreateDirectory(WStringView path);
// Writes a whole file so that a power cut leaves either the old or the new content: a
// temporary file in the same folder, flushed to storage, then renamed over the old one. On
// failure the old file stays as it was and the temporary file is removed. The folder must
// exist. An existing file keeps its permissions.
bool WriteFileAtomic(WStringView path, std::string_view bytes);
// Why the calling thread's last WriteFileAtomic failed, in English for traces ("cannot create a
// file beside it: No space left on device" and the like); empty after one that succeeded.
std::string LastWriteFailure();
std::optional<std::string> ReadWholeFile(WStringView path);  // nothing for a folder
// Removes the temporary files that writes of `path` (WriteFileAtomic, CopyFile) left beside it
// when their process died before putting them in place; those of a process that still runs
// are left alone. A backend that replaces in two renames puts the old file aside first: one
// left by a cut goes back in place when `path` is missing, else it is removed. Returns how
// many were dealt with. Called at start-up, before the first write.
size_t RemoveStaleTempFiles(WStringView path);

// A file opened in byte mode: no translation of line ends.
class File {
public:
    // Read: existing file. Write: creates or truncates. ReadWrite: existing or new, kept.
    enum class Mode { Read, Write, ReadWrite };
    File() = default;
    ~File() { Close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool Open(WStringView path, Mode mode);  // false for a folder
    void Close();
    bool IsOpen() const { return m_pFile != nullptr; }
    size_t Read(void* data, size_t size);  // short count at end or on error
    size_t Write(const void* data, size_t size);
    bool Flush();      // to storage, not only to the OS
    bool Eof() const;  // true when closed
    bool Error() const;

private:
    enum class LastOp { None, Read, Write };
    std::FILE* m_pFile = nullptr;
    LastOp m_lastOp = LastOp::None;  // stdio needs a seek between reading and writing
    std::string m_hostPath;          // of the open file, for a backend that flushes by name
};

// Wide-character text stream for reading, line by line as the target's fgetws does on a file
// opened in text mode. UTF-8 on disk (a leading UTF-8 byte-order mark is skipped), or UTF-16
// of either byte order when the file starts with its byte-order mark (as an editor may save
// it); UTF-16 in memory; invalid bytes read as U+FFFD. Text mode turns a CR LF pair into a single
// LF, so a file with CR LF line ends reads exactly like one with LF; a lone CR stays.
class TextReader {
public:
    bool Open(WStringView path);
    // Reads `bytes` as though they were a file's content, with no file behind them.
    void OpenBytes(std::string bytes);
    void Close();
    // Reads at most maxChars - 1 UTF-16 characters, stopping after a line feed, which is
    // kept; the rest of a longer line comes with the next call. A surrogate pair is not split
    // unless maxChars is 2. False when nothing could be read (end of file, error, maxChars
    // below 2).
    bool ReadLine(WString& line, size_t maxChars);
    // True once everything is read, and also after a read error, so that a loop that reads
    // until the end always ends.
    bool Eof() const;
    bool Error() const { return m_file.Error(); }

private:
    enum class Encoding { kUtf8, kUtf16Le, kUtf16Be };
    void Fill(size_t count);
    void TakeByteOrderMark();
    // The character at byte `pos` of the read-ahead; `length` is the bytes it takes.
    char32_t DecodeAt(size_t pos, size_t& length) const;

    File m_file;
    std::string m_pending;  // bytes read ahead; those before m_nPos are used
    size_t m_nPos = 0;
    char16_t m_chLowHalf = 0;  // second half of a pair split by a 1-character read
    bool m_bEnd = false;       // the file has no more bytes (or failed)
    bool m_bInMemory = false;  // opened on bytes, with no file behind them
    Encoding m_encoding = Encoding::kUtf8;
};

}  // namespace plat
