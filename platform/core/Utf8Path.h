// Internal to the platform layer: a UTF-8 path as the OS's file calls take it. The standard
// streams given a narrow path read it in the system's code page on Windows, where a folder
// named in other letters (a user's name in the temporary path) would not be found.
#pragma once

#include <filesystem>
#include <string>
#include <type_traits>

#include "platform/Text.h"

namespace plat::detail {

inline std::filesystem::path Utf8Path(const std::string& utf8) {
    if constexpr (std::is_same_v<std::filesystem::path::value_type, char>) {
        return std::filesystem::path(utf8);
    } else {
        // Decoded as the W functions' paths are: the standard conversion throws on a malformed
        // sequence, which a path read from a file may hold.
        const WString wide = FromUtf8(utf8);
        return std::filesystem::path(std::wstring(wide.begin(), wide.end()));
    }
}

}  // namespace plat::detail
