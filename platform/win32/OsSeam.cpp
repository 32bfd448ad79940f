// The shared calls on files and processes, on Win32: the paths go to the W functions.
#include "core/OsSeam.h"

#include <filesystem>
#include <system_error>

#include "win32/Replace.h"
#include "win32/Wide.h"

namespace plat::detail {

bool OsMakeFolder(const std::string& path) {
    std::error_code error;
    const std::filesystem::path folder(win32::WideFromUtf8(path));
    std::filesystem::create_directories(folder, error);
    return std::filesystem::is_directory(folder, error);
}

bool OsMakeFolders(const std::string& path) {
    return OsMakeFolder(path);  // that one makes the folders above it too
}

bool OsRenameReplacing(const std::string& from, const std::string& to) {
    return win32::PutInPlace(win32::WideFromUtf8(from), win32::WideFromUtf8(to));
}

std::vector<std::string> OsListFolder(const std::string& path) {
    std::vector<std::string> names;
    std::error_code error;
    const std::filesystem::path folder(win32::WideFromUtf8(path));
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(win32::Utf8FromWide(entry.path().filename().wstring()));
    return names;
}

bool OsRemoveFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::remove(std::filesystem::path(win32::WideFromUtf8(path)), error);
}

std::string OsAbsolutePath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute =
        std::filesystem::absolute(std::filesystem::path(win32::WideFromUtf8(path)), error);
    return error ? path : win32::Utf8FromWide(absolute.wstring());
}

std::string OsLastErrorText() {
    // The target's C library keeps no errno: its calls fail with the system's error code.
    return "error " + std::to_string(::GetLastError());
}

char OsSeparator() {
    return '\\';
}

uint32_t OsProcessId() {
    return uint32_t(::GetCurrentProcessId());
}

bool OsProcessRuns(uint32_t pid) {
    if (pid == 0) return false;
    if (pid == OsProcessId()) return true;
    HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, ::DWORD(pid));
    if (!process) return ::GetLastError() == ERROR_ACCESS_DENIED;
    const bool running = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    ::CloseHandle(process);
    return running;
}

}  // namespace plat::detail
