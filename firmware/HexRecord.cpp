#include "firmware/HexRecord.h"

namespace firmware {

namespace {

// Data length each record type must have; -1: any.
struct TypeRule {
    HexRecordType type;
    int nLength;
};
constexpr TypeRule kTypeRules[] = {
    {HexRecordType::Data, -1},
    {HexRecordType::EndOfFile, 0},
    {HexRecordType::ExtendedSegmentAddress, 2},
    {HexRecordType::StartSegmentAddress, 4},
    {HexRecordType::ExtendedLinearAddress, 2},
    {HexRecordType::StartLinearAddress, 4},
};

struct ErrorText {
    HexError error;
    const char* pszText;
};
constexpr ErrorText kErrorTexts[] = {
    {HexError::None, "no error"},
    {HexError::NoColon, "line does not start with ':'"},
    {HexError::BadDigit, "not a hexadecimal digit"},
    {HexError::OddDigits, "odd number of digits"},
    {HexError::TooShort, "shorter than a record header"},
    {HexError::LengthMismatch, "length differs from the byte count"},
    {HexError::BadChecksum, "checksum does not match"},
    {HexError::UnknownType, "unknown record type"},
    {HexError::BadTypeLength, "byte count does not fit the record type"},
    {HexError::DestinationTooSmall, "record does not fit the destination"},
};

int HexValue(char32_t ch) {
    if (ch >= '0' && ch <= '9') return int(ch - '0');
    if (ch >= 'A' && ch <= 'F') return int(ch - 'A' + 10);
    if (ch >= 'a' && ch <= 'f') return int(ch - 'a' + 10);
    return -1;
}

HexError CheckRecord(const uint8_t* pBytes, size_t size) {
    if (size < kHexRecordOverhead) return HexError::TooShort;
    if (size != kHexRecordOverhead + pBytes[0]) return HexError::LengthMismatch;
    uint8_t sum = 0;
    for (size_t i = 0; i < size; ++i) sum = uint8_t(sum + pBytes[i]);
    if (sum != 0) return HexError::BadChecksum;
    for (const TypeRule& rule : kTypeRules) {
        if (uint8_t(rule.type) == pBytes[3])
            return rule.nLength < 0 || rule.nLength == pBytes[0] ? HexError::None
                                                                 : HexError::BadTypeLength;
    }
    return HexError::UnknownType;
}

template <typename Char>
size_t Parse(std::basic_string_view<Char> line, uint8_t* pDest, size_t capacity, HexError& error) {
    error = HexError::None;
    if (line.empty() || line[0] != Char(':')) {
        error = HexError::NoColon;
        return 0;
    }
    size_t nEnd = 1;
    while (nEnd < line.size() && line[nEnd] != Char('\r') && line[nEnd] != Char('\n')) ++nEnd;
    size_t nDigits = nEnd - 1;
    if (nDigits % 2 != 0) {
        error = HexError::OddDigits;
        return 0;
    }
    size_t nBytes = nDigits / 2;
    if (nBytes > capacity) {
        error = HexError::DestinationTooSmall;
        return 0;
    }
    for (size_t i = 0; i < nBytes; ++i) {
        int hi = HexValue(char32_t(line[1 + 2 * i]));
        int lo = HexValue(char32_t(line[2 + 2 * i]));
        if (hi < 0 || lo < 0) {
            error = HexError::BadDigit;
            return 0;
        }
        pDest[i] = uint8_t((hi << 4) | lo);
    }
    error = CheckRecord(pDest, nBytes);
    return error == HexError::None ? nBytes : 0;
}

}  // namespace

const char* HexErrorText(HexError error) {
    for (const ErrorText& entry : kErrorTexts) {
        if (entry.error == error) return entry.pszText;
    }
    return "unknown error";
}

size_t ParseHexLine(std::string_view line, uint8_t* pDest, size_t capacity, HexError& error) {
    return Parse(line, pDest, capacity, error);
}

size_t ParseHexLine(std::u16string_view line, uint8_t* pDest, size_t capacity, HexError& error) {
    return Parse(line, pDest, capacity, error);
}

}  // namespace firmware
