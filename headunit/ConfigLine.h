// Reading one line of the settings file. The line is split at every run of "=" characters,
// empty pieces skipped; the first piece is the key, kept exactly as written (blanks included),
// and the last of the following pieces gives the value. A piece converts as a decimal integer:
// leading blanks skipped, an optional sign, digits up to the first non-digit (none gives 0),
// saturated to the 32-bit range. The caller cuts the text at line ends (CR or LF) first.
//
// Pure functions; any thread; nothing blocks.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/Types.h"

namespace headunit {

struct ConfigEntry {
    plat::WStringView key;
    int32_t value = 0;
};

// Nothing for a line without a value piece (no key at all, or no "=" followed by text).
std::optional<ConfigEntry> ParseConfigLine(plat::WStringView line);

// The decimal conversion of one piece.
int32_t ParseConfigValue(plat::WStringView text);

}  // namespace headunit
