// One Intel HEX record: parsing a line of the image text into the record's binary form (byte
// count, address high, address low, type, data, checksum) as the bootloader's program frames
// carry it, and reading the fields back out of that form.
//
// A line is refused, with a reason, when it does not start with ':', has an odd or non-hex
// digit, is shorter or longer than its byte count says, fails its checksum, has a type other
// than 0 to 5 or a length that does not fit its type, or does not fit the destination. A CR or
// LF ends the line text; nothing past the given text or destination is ever touched.
//
// Threads: any. Nothing blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace firmware {

enum class HexRecordType : uint8_t {
    Data = 0,
    EndOfFile = 1,
    ExtendedSegmentAddress = 2,
    StartSegmentAddress = 3,
    ExtendedLinearAddress = 4,
    StartLinearAddress = 5,
};

enum class HexError {
    None,
    NoColon,
    BadDigit,
    OddDigits,
    TooShort,
    LengthMismatch,
    BadChecksum,
    UnknownType,
    BadTypeLength,
    DestinationTooSmall,
};

// An English word for traces and test messages.
const char* HexErrorText(HexError error);

// Header, checksum and the largest record: 255 data bytes.
inline constexpr size_t kHexRecordOverhead = 5;
inline constexpr size_t kHexRecordMaxBytes = kHexRecordOverhead + 255;

// Converts `line` into `pDest` (room for `capacity` bytes). Returns the number of record bytes
// written, or 0 with `error` set to the reason.
size_t ParseHexLine(std::string_view line, uint8_t* pDest, size_t capacity, HexError& error);
size_t ParseHexLine(std::u16string_view line, uint8_t* pDest, size_t capacity, HexError& error);

// A view of a record in binary form that ParseHexLine has accepted.
struct HexRecordView {
    const uint8_t* pBytes;
    size_t size;

    uint8_t ByteCount() const { return pBytes[0]; }
    uint16_t Address() const { return uint16_t((pBytes[1] << 8) | pBytes[2]); }
    uint8_t Type() const { return pBytes[3]; }
    const uint8_t* Data() const { return pBytes + 4; }
};

}  // namespace firmware
