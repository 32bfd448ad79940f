// A file of the device file system opened in byte mode, on top of stdio.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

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

bool File::Flush() {
    if (!m_pFile) return false;
    return std::fflush(m_pFile) == 0 && ::fsync(::fileno(m_pFile)) == 0;
}

}  // namespace plat
