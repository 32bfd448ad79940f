// Internal to the platform layer: a UTF-8 path as the OS's file calls take it. The standard
// streams given a narrow path read it in the system's code page on Windows, where a folder
// named in other letters (a user's name in the temporary path) would not be found.
#pragma once

#include <filesystem>
#include <string>

namespace plat::detail {

inline std::filesystem::path Utf8Path(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace plat::detail
