#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>
#include <vector>

#include "firmware/Crc16.h"
#include "firmware/HexRecord.h"

namespace {

using firmware::HexError;

struct LineCase {
    const char* pszName;
    std::string line;
    HexError error;
    std::vector<uint8_t> bytes;  // expected record when accepted
};

const LineCase kLineCases[] = {
    {"data",
     ":10618000000102030405060708090A0B0C0D0E0F97",
     HexError::None,
     {0x10, 0x61, 0x80, 0x00, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0x97}},
    {"lower case digits",
     ":0300300002337a1e",
     HexError::None,
     {0x03, 0x00, 0x30, 0x00, 0x02, 0x33, 0x7A, 0x1E}},
    {"end of file", ":00000001FF", HexError::None, {0x00, 0x00, 0x00, 0x01, 0xFF}},
    {"CR LF kept out", ":00000001FF\r\n", HexError::None, {0x00, 0x00, 0x00, 0x01, 0xFF}},
    {"LF only", ":00000001FF\n", HexError::None, {0x00, 0x00, 0x00, 0x01, 0xFF}},
    {"extended linear",
     ":020000041D00DD",
     HexError::None,
     {0x02, 0x00, 0x00, 0x04, 0x1D, 0x00, 0xDD}},
    {"extended segment",
     ":020000021234B6",
     HexError::None,
     {0x02, 0x00, 0x00, 0x02, 0x12, 0x34, 0xB6}},
    {"start linear",
     ":04000005080071C1BD",
     HexError::None,
     {0x04, 0x00, 0x00, 0x05, 0x08, 0x00, 0x71, 0xC1, 0xBD}},
    {"bad checksum", ":00000001FE", HexError::BadChecksum, {}},
    {"count longer than data", ":020000041DDD", HexError::LengthMismatch, {}},
    {"count shorter than data", ":0100000400001DDE", HexError::LengthMismatch, {}},
    {"unknown type", ":00000006FA", HexError::UnknownType, {}},
    {"end record with data", ":01000001AA54", HexError::BadTypeLength, {}},
    {"extended linear too short", ":01000004FFFC", HexError::BadTypeLength, {}},
    {"truncated header", ":0000", HexError::TooShort, {}},
    {"truncated mid digit", ":00000001F", HexError::OddDigits, {}},
    {"empty", "", HexError::NoColon, {}},
    {"no colon", "00000001FF", HexError::NoColon, {}},
    {"blank line", "\r\n", HexError::NoColon, {}},
    {"not hex", ":0000000G01", HexError::BadDigit, {}},
    {"trailing space", ":00000001FF \r\n", HexError::OddDigits, {}},
};

class HexLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(HexLineTest, ParsesOrRefusesWithReason) {
    const LineCase& c = GetParam();
    std::vector<uint8_t> dest(firmware::kHexRecordMaxBytes, 0xEE);
    HexError error = HexError::None;
    size_t n = firmware::ParseHexLine(c.line, dest.data(), dest.size(), error);
    EXPECT_EQ(error, c.error) << firmware::HexErrorText(error);
    ASSERT_EQ(n, c.bytes.size());
    EXPECT_EQ(std::vector<uint8_t>(dest.begin(), dest.begin() + long(n)), c.bytes);
    // The wide form the image reader uses gives the same answer.
    std::u16string wide(c.line.begin(), c.line.end());
    HexError wideError = HexError::None;
    EXPECT_EQ(firmware::ParseHexLine(wide, dest.data(), dest.size(), wideError), n);
    EXPECT_EQ(wideError, c.error);
}

INSTANTIATE_TEST_SUITE_P(Lines, HexLineTest, testing::ValuesIn(kLineCases),
                         [](const testing::TestParamInfo<LineCase>& caseInfo) {
                             std::string name = caseInfo.param.pszName;
                             for (char& ch : name)
                                 ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

TEST(HexLine, NeverWritesPastTheDestination) {
    // A full 16-byte record is 21 bytes; with room for 20 nothing may be written at index 20.
    uint8_t dest[21];
    std::fill(std::begin(dest), std::end(dest), 0xEE);
    HexError error = HexError::None;
    EXPECT_EQ(
        firmware::ParseHexLine(":10618000000102030405060708090A0B0C0D0E0F97", dest, 20, error), 0u);
    EXPECT_EQ(error, HexError::DestinationTooSmall);
    EXPECT_EQ(dest[20], 0xEE);
}

TEST(Crc16Xmodem, MatchesTheCheckValueAndContinues) {
    const uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(firmware::Crc16Xmodem(digits, sizeof digits), 0x31C3);
    EXPECT_EQ(firmware::Crc16Xmodem(digits + 4, 5, firmware::Crc16Xmodem(digits, 4)), 0x31C3);
    const uint8_t one = 1;
    EXPECT_EQ(firmware::Crc16Xmodem(&one, 1), 0x1021);  // the read-boot-info request's CRC
}

}  // namespace
