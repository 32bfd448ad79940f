// A file of the device file system opened in byte mode, on top of stdio.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Files.h"

namespace plat {

bool File::Open(WStringView path, Mode mode) {
    Close();
    const auto host = ToHostPath(path);
    if (!host) return false;
    int flags = O_CLOEXEC;
    const char* stdioMode = "rb";
    switch (mode) {
        case Mode::Read:
            flags |= O_RDONLY;
            break;
        case Mode::Write:
            flags |= O_WRONLY | O_CREAT | O_TRUNC;
            stdioMode = "wb";
            break;
        case Mode::ReadWrite:
            flags |= O_RDWR | O_CREAT;
            stdioMode = "r+b";
            break;
    }
    const int fd = ::open(host->c_str(), flags, 0666);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    m_pFile = ::fdopen(fd, stdioMode);
    if (!m_pFile) ::close(fd);
    m_lastOp = LastOp::None;
    return m_pFile != nullptr;
}

void File::Close() {
    if (m_pFile) std::fclose(m_pFile);
    m_pFile = nullptr;
}

size_t File::Read(void* data, size_t size) {
    if (!m_pFile) return 0;
    if (m_lastOp == LastOp::Write) std::fseek(m_pFile, 0, SEEK_CUR);
    m_lastOp = LastOp::Read;
    return std::fread(data, 1, size, m_pFile);
}

size_t File::Write(const void* data, size_t size) {
    if (!m_pFile) return 0;
    if (m_lastOp == LastOp::Read) std::fseek(m_pFile, 0, SEEK_CUR);
    m_lastOp = LastOp::Write;
    return std::fwrite(data, 1, size, m_pFile);
}

bool File::Flush() {
    if (!m_pFile) return false;
    return std::fflush(m_pFile) == 0 && ::fsync(::fileno(m_pFile)) == 0;
}

bool File::Eof() const {
    return !m_pFile || std::feof(m_pFile);
}

bool File::Error() const {
    return m_pFile && std::ferror(m_pFile);
}

}  // namespace plat
