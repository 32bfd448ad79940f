// File operations of the device file system on the host: status, copy, delete, folders and
// whole-file reads and atomic writes.
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/FilesTestHooks.h"
#include "core/TempFiles.h"

namespace plat {

namespace {

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

std::string FolderOf(const std::string& hostPath) {
    const size_t slash = hostPath.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : hostPath.substr(0, slash);
}

// Makes a rename in the folder survive a power cut. Best effort: some file systems cannot
// sync a folder, and the new file is already in place when this runs.
void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A new file beside `target` under a unique name. It is removed unless it has been renamed
// into place, so a failed write leaves nothing behind.
class TempBeside {
public:
    explicit TempBeside(const std::string& target) : m_target(target) {
        for (int attempt = 0; attempt < 16 && m_fd < 0; ++attempt) {
            m_path = target + detail::NextTempSuffix();
            m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_fd < 0 && errno != EEXIST) break;
        }
    }
    ~TempBeside() {
        if (m_fd >= 0) ::close(m_fd);
        if (!m_bKeep) ::unlink(m_path.c_str());
    }
    TempBeside(const TempBeside&) = delete;
    TempBeside& operator=(const TempBeside&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }

    // Flushes the data to storage and puts the file in place of the target. With
    // `replace` false an existing target is kept and the call fails.
    bool Commit(bool replace) {
        const bool synced = ::fsync(m_fd) == 0;
        const bool closed = ::close(m_fd) == 0;
        m_fd = -1;
        if (!synced || !closed) return false;
        if (!detail::ReplaceMayProceed(m_bKeep)) return false;
        if (!(replace ? Rename() : LinkNew())) return false;
        SyncFolder(FolderOf(m_target));
        return true;
    }

private:
    bool Rename() {
        if (::rename(m_path.c_str(), m_target.c_str()) != 0) return false;
        m_bKeep = true;
        return true;
    }
    // link() refuses an existing target, so nothing can slip in between check and write.
    bool LinkNew() {
        if (::link(m_path.c_str(), m_target.c_str()) == 0) return true;  // temp is unlinked
        if (errno == EEXIST) return false;
        struct stat st;
        return ::stat(m_target.c_str(), &st) != 0 && Rename();  // no hard links here
    }

    std::string m_target;
    std::string m_path;
    int m_fd = -1;
    bool m_bKeep = false;
};

std::optional<struct stat> Stat(WStringView path) {
    const auto host = ToHostPath(path);
    struct stat st;
    if (!host || ::stat(host->c_str(), &st) != 0) return std::nullopt;
    return st;
}

}  // namespace

bool FileExists(WStringView path) {
    return Stat(path).has_value();
}

std::optional<FileStatus> GetFileStatus(WStringView path) {
    const auto st = Stat(path);
    if (!st) return std::nullopt;
    FileStatus status;
    status.isDirectory = S_ISDIR(st->st_mode);
    status.size = status.isDirectory ? 0 : uint64_t(st->st_size);
    return status;
}

bool CopyFile(WStringView from, WStringView to, bool failIfExists) {
    const auto source = ToHostPath(from);
    const auto target = ToHostPath(to);
    if (!source || !target) return false;
    const int in = ::open(source->c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st;
    bool ok = ::fstat(in, &st) == 0 && S_ISREG(st.st_mode);
    TempBeside temp(*target);
    ok = ok && temp.IsOpen() && ::fchmod(temp.Fd(), st.st_mode & 0777) == 0;
    char buffer[65536];
    while (ok) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = WriteAll(temp.Fd(), buffer, size_t(n));
    }
    ::close(in);
    return ok && temp.Commit(!failIfExists);
}

bool DeleteFile(WStringView path) {
    const auto host = ToHostPath(path);
    struct stat st;
    if (!host || ::lstat(host->c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return ::unlink(host->c_str()) == 0;
}

bool CreateDirectory(WStringView path) {
    const auto host = ToHostPath(path);
    if (!host) return false;
    std::error_code error;
    std::filesystem::create_directories(*host, error);
    return std::filesystem::is_directory(*host, error);
}

namespace {
thread_local std::string t_writeFailure;

// Records why a write failed, with the OS's reason when `withErrno`; false.
bool WriteFailed(const char* what, bool withErrno = true) {
    t_writeFailure = what;
    if (withErrno) t_writeFailure += std::string(": ") + std::strerror(errno);
    return false;
}
}  // namespace

bool WriteFileAtomic(WStringView path, std::string_view bytes) {
    const auto host = ToHostPath(path);
    if (!host) return WriteFailed("the path is not one of the device's", false);
    struct stat st;
    const bool exists = ::stat(host->c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode))
        return WriteFailed("a folder or device has its name", false);
    TempBeside temp(*host);
    if (!temp.IsOpen()) return WriteFailed("cannot create a file beside it");
    if (exists && ::fchmod(temp.Fd(), st.st_mode & 07777) != 0)
        return WriteFailed("cannot give the new file the old one's permissions");
    if (!WriteAll(temp.Fd(), bytes.data(), bytes.size())) return WriteFailed("cannot write it");
    if (!temp.Commit(true)) return WriteFailed("cannot put the new file in its place");
    t_writeFailure.clear();
    return true;
}

std::string LastWriteFailure() {
    return t_writeFailure;
}

std::optional<std::string> ReadWholeFile(WStringView path) {
    const auto host = ToHostPath(path);
    if (!host) return std::nullopt;
    const int fd = ::open(host->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string content;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    char buffer[65536];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        content.append(buffer, size_t(n));
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    return content;
}

}  // namespace plat
