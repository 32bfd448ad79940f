// The device file system: target paths such as "\DataStorage\ftdi_ser.dll" resolve inside a
// host folder, the device root, and can never leave it ("..", "." and host absolute paths are
// refused). The running executable lives in a folder inside the device root (its module path
// is a target path). Wide-character text streams use UTF-8 on disk, without byte-order mark.
//
// Threads: any; the functions hold no shared state besides the configured root.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Types.h"

namespace plat {

// Device root (host folder) and the executable's target path. Set once at start-up.
void SetDeviceRoot(const std::string& hostFolder);
const std::string& DeviceRoot();
void SetModuleFileName(WStringView targetPath);  // default "\Trip\TRIP.exe"
WString GetModuleFileName();
// The executable's folder: its path up to, not including, the last backslash.
WString GetModuleFolder();

// The host path for a target path, or nothing when the path is not allowed.
std::optional<std::string> ToHostPath(WStringView targetPath);

bool FileExists(WStringView path);
struct FileStatus {
    uint64_t size = 0;
    bool isDirectory = false;
};
std::optional<FileStatus> GetFileStatus(WStringView path);
bool CopyFile(WStringView from, WStringView to, bool failIfExists);
bool DeleteFile(WStringView path);
bool CreateDirectory(WStringView path);  // creates missing parents too
// Writes a whole file so that a power cut leaves either the old or the new content: a
// temporary file in the same folder, flushed to storage, then renamed over the old one.
bool WriteFileAtomic(WStringView path, std::string_view bytes);
std::optional<std::string> ReadWholeFile(WStringView path);

// A file opened in byte mode.
class File {
public:
    enum class Mode { Read, Write, ReadWrite };
    File() = default;
    ~File() { Close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool Open(WStringView path, Mode mode);  // Write creates or truncates
    void Close();
    bool IsOpen() const { return m_pFile != nullptr; }
    size_t Read(void* data, size_t size);  // short count at end or on error
    size_t Write(const void* data, size_t size);
    bool Flush();  // to storage, not only to the OS
    bool Eof() const;
    bool Error() const;

private:
    std::FILE* m_pFile = nullptr;
};

// Wide-character text stream for reading, line by line as the target's fgetws does.
class TextReader {
public:
    bool Open(WStringView path);
    void Close() { m_file.Close(); }
    // Reads at most maxChars - 1 characters, stopping after a line feed, which is kept.
    // False when nothing could be read (end of file or error).
    bool ReadLine(WString& line, size_t maxChars);
    bool Eof() const { return m_file.Eof() && m_pending.empty(); }
    bool Error() const { return m_file.Error(); }

private:
    File m_file;
    std::string m_pending;  // bytes read ahead, not yet returned
    bool m_bEnd = false;
};

}  // namespace plat
