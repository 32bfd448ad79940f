// Internal to the platform layer: the rules that turn a target path ("\Trip\Q9info.txt")
// into a path relative to the device root. Lexical only, OS-free; any thread, no blocking.
//
// A target path is read from the device root whether or not it begins with a backslash
// (the target has no current folder). Backslashes and forward slashes both separate names;
// one separator may end the path. Refused: the empty path, a path beginning with a forward
// slash (a host absolute path), empty names inside ("\\server", "a\\b"), names made only of
// dots ("." and ".." above all), and names holding NUL, another control character, a colon
// (drive letters and device names) or half of a surrogate pair.
#pragma once

#include <optional>
#include <string>

#include "platform/Types.h"

namespace plat::detail {

// The names of the path joined by '/', UTF-8; empty for the root itself; nothing if refused.
std::optional<std::string> TargetPathToRelative(WStringView path);

}  // namespace plat::detail
