// File operations of the device file system on Win32: status, copy, delete, folders, whole
// reads and atomic writes (a temporary file flushed to storage, then put in the target's place
// with the calls the target's system has, win32/Replace.h).
#include "platform/Files.h"

#include <string>

#include "core/FilesTestHooks.h"
#include "core/TempFiles.h"
#include "win32/Replace.h"
#include "win32/Wide.h"

namespace plat {

namespace {

std::optional<std::wstring> WidePath(WStringView path) {
    const auto host = ToHostPath(path);
    if (!host) return std::nullopt;
    return win32::WideFromUtf8(*host);
}

std::optional<WIN32_FILE_ATTRIBUTE_DATA> Attributes(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    return data;
}

bool IsFolder(const WIN32_FILE_ATTRIBUTE_DATA& data) {
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool WriteAll(HANDLE h, const char* data, size_t size) {
    while (size > 0) {
        const ::DWORD chunk = size > 1u << 30 ? 1u << 30 : ::DWORD(size);
        ::DWORD written = 0;
        if (!::WriteFile(h, data, chunk, &written, nullptr) || written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

// A new file beside `target` under a unique name, removed unless it was moved into place.
class TempBeside {
public:
    explicit TempBeside(const std::wstring& target) : m_target(target) {
        for (int attempt = 0; attempt < 16 && !m_file.IsValid(); ++attempt) {
            m_path = target + win32::WideFromUtf8(detail::NextTempSuffix());
            m_file.Reset(::CreateFileW(m_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!m_file.IsValid() && ::GetLastError() != ERROR_FILE_EXISTS) break;
        }
    }
    ~TempBeside() {
        m_file.Reset();
        if (!m_bKeep) ::DeleteFileW(m_path.c_str());
    }
    TempBeside(const TempBeside&) = delete;
    TempBeside& operator=(const TempBeside&) = delete;

    bool IsOpen() const { return m_file.IsValid(); }
    HANDLE Handle() const { return m_file.Get(); }

    // Flushes to storage and moves the file onto the target; with `replace` false an
    // existing target is kept and the call fails.
    bool Commit(bool replace) {
        const bool flushed = ::FlushFileBuffers(m_file.Get()) != 0;
        m_file.Reset();
        if (!flushed) return false;
        if (!detail::ReplaceMayProceed(m_bKeep)) return false;
        const bool moved = replace ? win32::PutInPlace(m_path, m_target)
                                   : ::MoveFileW(m_path.c_str(), m_target.c_str()) != 0;
        if (!moved) return false;
        m_bKeep = true;
        return true;
    }

private:
    std::wstring m_target;
    std::wstring m_path;
    win32::ScopedHandle m_file;
    bool m_bKeep = false;
};

std::optional<std::string> ReadAll(const std::wstring& path) {
    win32::ScopedHandle h(::CreateFileW(path.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.IsValid()) return std::nullopt;
    std::string content;
    char buffer[65536];
    for (;;) {
        ::DWORD n = 0;
        if (!::ReadFile(h.Get(), buffer, sizeof buffer, &n, nullptr)) return std::nullopt;
        if (n == 0) break;
        content.append(buffer, n);
    }
    return content;
}

}  // namespace

bool FileExists(WStringView path) {
    const auto wide = WidePath(path);
    return wide && Attributes(*wide).has_value();
}

std::optional<FileStatus> GetFileStatus(WStringView path) {
    const auto wide = WidePath(path);
    if (!wide) return std::nullopt;
    const auto data = Attributes(*wide);
    if (!data) return std::nullopt;
    FileStatus status;
    status.isDirectory = IsFolder(*data);
    status.size =
        status.isDirectory ? 0 : (uint64_t(data->nFileSizeHigh) << 32) | data->nFileSizeLow;
    return status;
}

bool CopyFile(WStringView from, WStringView to, bool failIfExists) {
    const auto source = WidePath(from);
    const auto target = WidePath(to);
    if (!source || !target) return false;
    const auto data = Attributes(*source);
    if (!data || IsFolder(*data)) return false;
    if (failIfExists && Attributes(*target)) return false;
    const auto bytes = ReadAll(*source);
    if (!bytes) return false;
    TempBeside temp(*target);
    return temp.IsOpen() && WriteAll(temp.Handle(), bytes->data(), bytes->size()) &&
           temp.Commit(!failIfExists);
}

bool DeleteFile(WStringView path) {
    const auto wide = WidePath(path);
    if (!wide) return false;
    const auto data = Attributes(*wide);
    if (!data || IsFolder(*data)) return false;
    return ::DeleteFileW(wide->c_str()) != 0;
}

bool CreateDirectory(WStringView path) {
    const auto wide = WidePath(path);
    if (!wide) return false;
    // Every parent first, from the outermost one the host path names.
    for (size_t i = 1; i <= wide->size(); ++i) {
        if (i < wide->size() && (*wide)[i] != L'/' && (*wide)[i] != L'\\') continue;
        const std::wstring partial = wide->substr(0, i);
        if (partial.size() == 2 && partial[1] == L':') continue;  // a drive
        ::CreateDirectoryW(partial.c_str(), nullptr);
    }
    const auto data = Attributes(*wide);
    return data && IsFolder(*data);
}

namespace {
thread_local std::string t_writeFailure;

// Records why a write failed, with the system's reason when `withError`; false.
bool WriteFailed(const char* what, bool withError = true) {
    const ::DWORD error = ::GetLastError();
    t_writeFailure = what;
    if (!withError) return false;
    wchar_t text[256] = {};
    const ::DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                       nullptr, error, 0, text, 256, nullptr);
    std::wstring reason(text, n);
    while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' ||
                               reason.back() == L' ' || reason.back() == L'.'))
        reason.pop_back();
    t_writeFailure +=
        ": " + (reason.empty() ? "error " + std::to_string(error) : win32::Utf8FromWide(reason));
    return false;
}
}  // namespace

bool WriteFileAtomic(WStringView path, std::string_view bytes) {
    const auto wide = WidePath(path);
    if (!wide) return WriteFailed("the path is not one of the device's", false);
    const auto data = Attributes(*wide);
    if (data && IsFolder(*data)) return WriteFailed("a folder has its name", false);
    TempBeside temp(*wide);
    if (!temp.IsOpen()) return WriteFailed("cannot create a file beside it");
    if (!WriteAll(temp.Handle(), bytes.data(), bytes.size())) return WriteFailed("cannot write it");
    if (!temp.Commit(true)) return WriteFailed("cannot put the new file in its place");
    t_writeFailure.clear();
    return true;
}

std::string LastWriteFailure() {
    return t_writeFailure;
}

std::optional<std::string> ReadWholeFile(WStringView path) {
    const auto wide = WidePath(path);
    if (!wide) return std::nullopt;
    const auto data = Attributes(*wide);
    if (!data || IsFolder(*data)) return std::nullopt;
    return ReadAll(*wide);
}

}  // namespace plat
