// A file of the device file system opened in byte mode: opened with CreateFileW, read and
// written through stdio on top of the handle.
#include <fcntl.h>
#include <io.h>

#include "platform/Files.h"
#include "win32/Wide.h"

namespace plat {

bool File::Open(WStringView path, Mode mode) {
    Close();
    const auto host = ToHostPath(path);
    if (!host) return false;
    DWORD access = GENERIC_READ, disposition = OPEN_EXISTING;
    const char* stdioMode = "rb";
    int crtFlags = _O_BINARY | _O_RDONLY;
    switch (mode) {
        case Mode::Read:
            break;
        case Mode::Write:
            access = GENERIC_WRITE, disposition = CREATE_ALWAYS, stdioMode = "wb";
            crtFlags = _O_BINARY | _O_WRONLY;
            break;
        case Mode::ReadWrite:
            access = GENERIC_READ | GENERIC_WRITE, disposition = OPEN_ALWAYS, stdioMode = "r+b";
            crtFlags = _O_BINARY | _O_RDWR;
            break;
    }
    // A folder cannot be opened without FILE_FLAG_BACKUP_SEMANTICS, so it fails here.
    HANDLE h = ::CreateFileW(win32::WideFromUtf8(*host).c_str(), access,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const int fd = _open_osfhandle(intptr_t(h), crtFlags);
    if (fd < 0) {
        ::CloseHandle(h);
        return false;
    }
    m_pFile = _fdopen(fd, stdioMode);
    if (!m_pFile) _close(fd);
    m_lastOp = LastOp::None;
    return m_pFile != nullptr;
}

bool File::Flush() {
    if (!m_pFile || std::fflush(m_pFile) != 0) return false;
    return ::FlushFileBuffers(HANDLE(_get_osfhandle(_fileno(m_pFile)))) != 0;
}

}  // namespace plat
