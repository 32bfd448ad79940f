// Internal to the Win32 backend: the W functions take UTF-16 text, which is the system's own
// text (wchar_t is 16 bits on Windows), and host paths, which the portable code keeps in
// UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "platform/Text.h"
#include "platform/Types.h"
#include "win32/Win32.h"

namespace plat::win32 {

inline std::wstring Wide(WStringView text) {
    return std::wstring(reinterpret_cast<const wchar_t*>(text.data()), text.size());
}
inline std::wstring WideFromUtf8(std::string_view utf8) {
    return Wide(FromUtf8(utf8));
}
inline WString FromWide(std::wstring_view text) {
    return WString(reinterpret_cast<const char16_t*>(text.data()), text.size());
}
inline std::string Utf8FromWide(std::wstring_view text) {
    return ToUtf8(FromWide(text));
}

// Closes a kernel handle when it goes out of scope.
class ScopedHandle {
public:
    explicit ScopedHandle(HANDLE h = INVALID_HANDLE_VALUE) : m_h(h) {}
    ~ScopedHandle() { Reset(); }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    bool IsValid() const { return m_h != INVALID_HANDLE_VALUE && m_h != nullptr; }
    HANDLE Get() const { return m_h; }
    HANDLE Release() {
        HANDLE h = m_h;
        m_h = INVALID_HANDLE_VALUE;
        return h;
    }
    void Reset(HANDLE h = INVALID_HANDLE_VALUE) {
        if (IsValid()) ::CloseHandle(m_h);
        m_h = h;
    }

private:
    HANDLE m_h;
};

}  // namespace plat::win32
