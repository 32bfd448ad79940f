// Win32 serial errors are GetLastError codes, worded by the system.
#include <string>

#include "platform/Serial.h"
#include "win32/Wide.h"

namespace plat {

std::string SerialErrorText(DWORD error) {
    wchar_t text[512];
    const ::DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                       nullptr, error, 0, text, ::DWORD(std::size(text)), nullptr);
    std::wstring_view words(text, n);
    while (!words.empty() &&
           (words.back() == L'\r' || words.back() == L'\n' || words.back() == L'.'))
        words.remove_suffix(1);
    if (words.empty()) return "error " + std::to_string(error);
    return win32::Utf8FromWide(words);
}

}  // namespace plat
