#include "headunit/ConfigLine.h"

#include <limits>

namespace headunit {

namespace {

constexpr char16_t kSeparator = u'=';

// The blanks a C runtime skips before a number.
bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// The next piece between runs of separators, starting at `pos`; empty at the end.
plat::WStringView NextPiece(plat::WStringView line, size_t& pos) {
    while (pos < line.size() && line[pos] == kSeparator) ++pos;
    const size_t start = pos;
    while (pos < line.size() && line[pos] != kSeparator) ++pos;
    return line.substr(start, pos - start);
}

}  // namespace

int32_t ParseConfigValue(plat::WStringView text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    // The magnitude stops growing once it passes the 32-bit range; the result then saturates.
    constexpr int64_t kLimit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    int64_t magnitude = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        if (magnitude < kLimit) magnitude = magnitude * 10 + (text[i] - u'0');
    }
    if (negative)
        return magnitude >= kLimit ? std::numeric_limits<int32_t>::min() : int32_t(-magnitude);
    return magnitude >= kLimit - 1 ? std::numeric_limits<int32_t>::max() : int32_t(magnitude);
}

std::optional<ConfigEntry> ParseConfigLine(plat::WStringView line) {
    size_t pos = 0;
    const plat::WStringView key = NextPiece(line, pos);
    if (key.empty()) return std::nullopt;
    std::optional<ConfigEntry> entry;
    for (plat::WStringView piece = NextPiece(line, pos); !piece.empty();
         piece = NextPiece(line, pos)) {
        entry = ConfigEntry{key, ParseConfigValue(piece)};
    }
    return entry;
}

}  // namespace headunit
