// A file of the device file system opened in byte mode, on the C library's stdio with wide
// names (_wfopen), which is all the target's C library offers: it has no descriptors, so a
// stream cannot be made from a handle nor give its handle back.
#include <cstdio>

#include "platform/Files.h"
#include "win32/Wide.h"

namespace plat {

namespace {

bool IsFolder(const std::wstring& path) {
    const ::DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// ReadWrite keeps an existing file and makes a missing one, which "r+b" alone does not.
bool MakeIfMissing(const std::wstring& path) {
    win32::ScopedHandle h(::CreateFileW(path.c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    return h.IsValid();
}

}  // namespace

bool File::Open(WStringView path, Mode mode) {
    Close();
    const auto host = ToHostPath(path);
    if (!host) return false;
    const std::wstring wide = win32::WideFromUtf8(*host);
    if (IsFolder(wide)) return false;
    const wchar_t* stdioMode = L"rb";
    switch (mode) {
        case Mode::Read:
            break;
        case Mode::Write:
            stdioMode = L"wb";
            break;
        case Mode::ReadWrite:
            if (!MakeIfMissing(wide)) return false;
            stdioMode = L"r+b";
            break;
    }
    m_pFile = ::_wfopen(wide.c_str(), stdioMode);
    m_hostPath = m_pFile ? *host : std::string();
    m_lastOp = LastOp::None;
    return m_pFile != nullptr;
}

bool File::Flush() {
    if (!m_pFile || std::fflush(m_pFile) != 0) return false;
    // The stream's bytes are the file's now; a handle of the same file flushes them to storage.
    win32::ScopedHandle h(::CreateFileW(win32::WideFromUtf8(m_hostPath).c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    return h.IsValid() && ::FlushFileBuffers(h.Get()) != 0;
}

}  // namespace plat
