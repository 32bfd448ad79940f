// The installer's check of an Intel HEX image: the image read exactly as the firmware update
// reads it (the same whole-image check and the same read-CRC request), written out as a
// report for a person: records, data bytes, address ranges, the read-CRC request and the
// first fault with its line number.
//
// Threads: any (the read-CRC request uses the process-wide verification buffer: one report at
// a time). Nothing blocks.
#pragma once

#include <string>
#include <string_view>

#include "firmware/HexScan.h"

namespace firmware {

struct ImageReport {
    bool bAccepted = false;  // the installer would install this image
    std::string text;        // the report, lines ending in '\n'
};

// `text` is the image file's content; `name` only labels the report.
ImageReport CheckImage(std::string_view name, std::string_view text);

}  // namespace firmware
