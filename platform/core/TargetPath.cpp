#include "core/TargetPath.h"

#include "platform/Text.h"

namespace plat::detail {

namespace {

bool IsSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c < 0xDC00;
}
bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c < 0xE000;
}

// One name between separators: not empty, not only dots, no character a file name cannot
// hold on the target or that would change meaning on the host.
bool IsAllowedName(WStringView name) {
    if (name.empty() || name.find_first_not_of(u'.') == WStringView::npos) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const char16_t c = name[i];
        if (c < 0x20 || c == 0x7F || c == u':') return false;
        if (IsHighSurrogate(c)) {
            if (i + 1 >= name.size() || !IsLowSurrogate(name[i + 1])) return false;
            ++i;
        } else if (IsLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<std::string> TargetPathToRelative(WStringView path) {
    if (path.empty() || path[0] == u'/') return std::nullopt;
    size_t pos = path[0] == u'\\' ? 1 : 0;
    std::string relative;
    while (pos < path.size()) {
        size_t end = pos;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        const WStringView name = path.substr(pos, end - pos);
        if (!IsAllowedName(name)) return std::nullopt;
        if (!relative.empty()) relative += '/';
        relative += ToUtf8(name);
        pos = end + 1;  // past the separator; a final one ends the loop
    }
    return relative;
}

}  // namespace plat::detail
