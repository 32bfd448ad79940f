// Conversions between the UTF-16 text the system keeps in memory and UTF-8, the text of the
// host and of trace output. OS-free.
#pragma once

#include <string>
#include <string_view>

#include "platform/Types.h"

namespace plat {

// Invalid sequences become U+FFFD; nothing is dropped silently.
std::string ToUtf8(WStringView text);
WString FromUtf8(std::string_view text);

// printf-style formatting of a narrow format into UTF-16 (for names such as "COM%d:"). The C99
// format on every compiler: gnu_printf with GCC, as mingw-w64's "printf" means the old one;
// clang knows only "printf", which is the C99 one there.
#if defined(__clang__)
#define PLAT_FORMAT_ATTR(f, a) __attribute__((format(printf, f, a)))
#else
#define PLAT_FORMAT_ATTR(f, a) __attribute__((format(gnu_printf, f, a)))
#endif
WString FormatW(const char* format, ...) PLAT_FORMAT_ATTR(1, 2);
std::string Format(const char* format, ...) PLAT_FORMAT_ATTR(1, 2);

}  // namespace plat
