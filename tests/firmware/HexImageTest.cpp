#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "firmware/Crc16.h"
#include "firmware/HexImage.h"
#include "support/HexLine.h"
#include "support/TempDeviceRoot.h"

namespace {

using firmware::CHexImage;

// One Intel HEX line with its checksum and CR LF.
std::string Rec(uint8_t type, uint16_t address, const std::vector<uint8_t>& data) {
    return testsupport::HexLine(type, address, data);
}

std::string Linear(uint16_t upper) {
    return Rec(4, 0, {uint8_t(upper >> 8), uint8_t(upper)});
}
const std::string kEnd = ":00000001FF\r\n";

class HexImageTest : public testing::Test {
protected:
    // Puts an image file beside the executable, where Load takes it instead of a resource.
    // A loaded image is closed first, as closing deletes its file.
    void Place(const std::string& text) {
        m_image.Close();
        m_root.WriteHostFile("Trip/test.hex", text);
    }
    bool LoadPlaced() { return m_image.Load(u"test.hex", 0); }

    testsupport::TempDeviceRoot m_root;
    CHexImage m_image;
};

TEST_F(HexImageTest, HandsOutRecordsCountsThemAndRewinds) {
    Place(Linear(0x1D00) + Rec(0, 0x6180, {1, 2, 3}) + kEnd);
    ASSERT_TRUE(LoadPlaced());
    EXPECT_EQ(m_image.LineCount(), 3u);
    EXPECT_EQ(m_image.RecordsRead(), 0u);
    ASSERT_TRUE(m_image.Rewind());
    uint8_t record[64];
    EXPECT_EQ(m_image.ReadRecord(record, sizeof record), 7u);
    EXPECT_EQ(m_image.ReadRecord(record, sizeof record), 8u);
    EXPECT_EQ(std::vector<uint8_t>(record, record + 8),
              (std::vector<uint8_t>{3, 0x61, 0x80, 0, 1, 2, 3, 0x16}));
    EXPECT_EQ(m_image.ReadRecord(record, sizeof record), 5u);  // the end record is sent too
    EXPECT_EQ(std::vector<uint8_t>(record, record + 5), (std::vector<uint8_t>{0, 0, 0, 1, 0xFF}));
    EXPECT_EQ(m_image.ReadRecord(record, sizeof record), 0u);
    EXPECT_EQ(m_image.RecordsRead(), 3u);
    ASSERT_TRUE(m_image.Rewind());
    EXPECT_EQ(m_image.RecordsRead(), 0u);
    EXPECT_EQ(m_image.ReadRecord(record, sizeof record), 7u);
}

// Images the installer must refuse whole, before anything reaches the MCU: the first fault
// and its line.
struct RefusedCase {
    const char* pszName;
    std::string text;
    firmware::ImageFault fault;
    firmware::HexError lineError;
    uint32_t nLine;
};
const RefusedCase kRefused[] = {
    {"bad checksum", Linear(0x1D00) + ":0361800001020300\r\n" + kEnd, firmware::ImageFault::BadLine,
     firmware::HexError::BadChecksum, 2},
    {"bad digit", Linear(0x1D00) + ":03618000010G0316\r\n" + kEnd, firmware::ImageFault::BadLine,
     firmware::HexError::BadDigit, 2},
    {"blank line inside", Linear(0x1D00) + "\r\n" + Rec(0, 0x6190, {9}) + kEnd,
     firmware::ImageFault::BadLine, firmware::HexError::NoColon, 2},
    {"unknown type", Linear(0x1D00) + ":00000009F7\r\n" + kEnd, firmware::ImageFault::BadLine,
     firmware::HexError::UnknownType, 2},
    {"truncated: no end record", Linear(0x1D00) + Rec(0, 0x6180, {1, 2, 3}),
     firmware::ImageFault::NoEndRecord, firmware::HexError::None, 2},
    {"cut inside its last line", Linear(0x1D00) + Rec(0, 0x6180, {1, 2, 3}) + ":0000",
     firmware::ImageFault::BadLine, firmware::HexError::TooShort, 3},
    {"data after the end record", Linear(0x1D00) + Rec(0, 0x6180, {1}) + kEnd + Rec(0, 0, {1}),
     firmware::ImageFault::AfterEndRecord, firmware::HexError::None, 4},
    {"no records at all", "", firmware::ImageFault::NoEndRecord, firmware::HexError::None, 0},
    {"only the end record", kEnd, firmware::ImageFault::NoData, firmware::HexError::None, 1},
};

TEST_F(HexImageTest, AnImageWithAnyFaultIsNotLoaded) {
    for (const RefusedCase& c : kRefused) {
        SCOPED_TRACE(c.pszName);
        Place(c.text);
        EXPECT_FALSE(LoadPlaced());
        EXPECT_FALSE(m_image.IsOpen());
        EXPECT_EQ(m_image.Scan().Fault(), c.fault);
        EXPECT_EQ(m_image.Scan().LineError(), c.lineError);
        EXPECT_EQ(m_image.Scan().FaultLine(), c.nLine);
        uint8_t record[64];
        EXPECT_FALSE(m_image.Rewind());
        EXPECT_EQ(m_image.ReadRecord(record, sizeof record), 0u);
        // A file that was already there is left for a person to look at.
        EXPECT_TRUE(m_root.HostExists("Trip/test.hex"));
        // From memory it is refused the same way.
        CHexImage fromMemory;
        EXPECT_FALSE(fromMemory.LoadBytes(c.text));
        EXPECT_FALSE(fromMemory.IsOpen());
        EXPECT_FALSE(fromMemory.Rewind());
        EXPECT_EQ(fromMemory.Scan().Fault(), c.fault);
        EXPECT_EQ(fromMemory.Scan().LineError(), c.lineError);
        EXPECT_EQ(fromMemory.Scan().FaultLine(), c.nLine);
        // The text scan of the installer's check comes to the same verdict.
        const firmware::CHexScan scan = firmware::ScanHexText(c.text);
        EXPECT_FALSE(scan.Accepted());
        EXPECT_EQ(scan.Fault(), c.fault);
        EXPECT_EQ(scan.FaultLine(), c.nLine);
    }
}

// The check for the MCU family an image is meant for, and for the read-CRC request when the
// update will verify: the first data record outside the family's flash refuses the image
// with its line.
using firmware::ImageFault;
using firmware::McuFamily;
struct FlashCase {
    const char* pszName;
    std::string text;
    firmware::ImageCheck check;
    ImageFault fault;  // None: accepted
    uint32_t nLine;
};
const FlashCase kFlashCases[] = {
    {"MIPS program flash, verified",
     Linear(0x1D00) + Rec(0, 0x6180, {1}) + kEnd,
     {McuFamily::kMips, true},
     ImageFault::None,
     0},
    {"MIPS through its cached view",
     Linear(0x9D00) + Rec(0, 0x6180, {1}) + kEnd,
     {McuFamily::kMips, true},
     ImageFault::None,
     0},
    {"MIPS boot flash only, verified",
     Linear(0x1FC0) + Rec(0, 0, {1}) + kEnd,
     {McuFamily::kMips, true},
     ImageFault::NoVerifyRange,
     3},
    {"MIPS boot flash only, not verified",
     Linear(0x1FC0) + Rec(0, 0, {1}) + kEnd,
     {McuFamily::kMips, false},
     ImageFault::None,
     0},
    {"MIPS past its program flash",
     Linear(0x1D00) + Rec(0, 0x6180, {1}) + Linear(0x1D50) + Rec(0, 0, {1}) + kEnd,
     {McuFamily::kMips, false},
     ImageFault::OutsideFlash,
     4},
    {"MIPS across the end of program flash",
     Linear(0x1D4F) + Rec(0, 0xFFF8, std::vector<uint8_t>(16, 7)) + kEnd,
     {McuFamily::kMips, false},
     ImageFault::OutsideFlash,
     2},
    {"segment record 12 34: data at 0x123400",
     Rec(2, 0, {0x12, 0x34}) + Rec(0, 0, {1}) + kEnd,
     {McuFamily::kMips, true},
     ImageFault::OutsideFlash,
     2},
    {"Cortex-M from 0x08007000",
     Linear(0x0800) + Rec(0, 0x7000, {1}) + kEnd,
     {McuFamily::kCortexM, false},
     ImageFault::None,
     0},
    {"Cortex-M below its application flash",
     Linear(0x0800) + Rec(0, 0x6FF0, {1}) + kEnd,
     {McuFamily::kCortexM, false},
     ImageFault::OutsideFlash,
     2},
    {"Cortex-M image checked as MIPS",
     Linear(0x0800) + Rec(0, 0x7000, {1}) + kEnd,
     {McuFamily::kMips, false},
     ImageFault::OutsideFlash,
     2},
    {"no family: any address", Linear(0x4000) + Rec(0, 0, {1}) + kEnd, {}, ImageFault::None, 0},
};

TEST_F(HexImageTest, DataOutsideTheFamilysFlashOrNothingToVerifyIsRefused) {
    for (const FlashCase& c : kFlashCases) {
        SCOPED_TRACE(c.pszName);
        Place(c.text);
        EXPECT_EQ(m_image.Load(u"test.hex", 0, c.check), c.fault == ImageFault::None);
        EXPECT_EQ(m_image.Scan().Fault(), c.fault);
        EXPECT_EQ(m_image.Scan().FaultLine(), c.nLine);
        if (c.fault != ImageFault::None) continue;
        // The recheck before the erase checks the same way.
        EXPECT_TRUE(m_image.Recheck());
        m_root.WriteHostFile("Trip/test.hex", c.text.substr(0, c.text.size() - kEnd.size()) +
                                                  Rec(4, 0, {0x20, 0x00}) + Rec(0, 0, {1}) + kEnd);
        EXPECT_EQ(m_image.Recheck(), c.check.family == McuFamily::kAny);
    }
}

TEST_F(HexImageTest, TrailingBlankLinesAndLfLineEndsAreAccepted) {
    Place(":020000041D00DD\n:01618000011D\n:00000001FF\n\r\n\n");
    ASSERT_TRUE(LoadPlaced());
    EXPECT_EQ(m_image.LineCount(), 3u);
}

// Once loaded, the file may still change under the reader: the first bad line ends the image
// there, never skipped over, and the recheck before the erase refuses it.
TEST_F(HexImageTest, AFileDamagedAfterLoadingEndsAtTheDamage) {
    Place(Linear(0x1D00) + Rec(0, 0x6180, {1}) + Rec(0, 0x6181, {2}) + kEnd);
    ASSERT_TRUE(LoadPlaced());
    m_root.WriteHostFile("Trip/test.hex",
                         Linear(0x1D00) + ":0161800001FF\r\n" + Rec(0, 0x6181, {2}) + kEnd);
    ASSERT_TRUE(m_image.Rewind());
    uint8_t record[64];
    EXPECT_EQ(m_image.ReadRecord(record, sizeof record), 7u);
    EXPECT_EQ(m_image.ReadRecord(record, sizeof record), 0u);
    EXPECT_EQ(m_image.LastError(), firmware::HexError::BadChecksum);
    EXPECT_EQ(m_image.ReadRecord(record, sizeof record), 0u);
    EXPECT_FALSE(m_image.Recheck());
    EXPECT_EQ(m_image.Scan().FaultLine(), 2u);
}

// Only Close, the installer's finishing step, deletes the file; the end of the program
// (the reader's destruction) leaves it.
TEST_F(HexImageTest, CloseDeletesTheFileAndDestructionDoesNot) {
    Place(Rec(0, 0x6180, {1}) + kEnd);
    {
        CHexImage other;
        ASSERT_TRUE(other.Load(u"test.hex", 0));
    }
    EXPECT_TRUE(m_root.HostExists("Trip/test.hex"));
    ASSERT_TRUE(LoadPlaced());
    m_image.Close();
    EXPECT_FALSE(m_root.HostExists("Trip/test.hex"));
    EXPECT_FALSE(m_image.Rewind());
    uint8_t record[8];
    EXPECT_EQ(m_image.ReadRecord(record, sizeof record), 0u);
}

TEST_F(HexImageTest, AMissingResourceFailsTheLoad) {
    EXPECT_FALSE(m_image.Load(u"none.hex", 9999));
    EXPECT_FALSE(m_image.IsOpen());
    EXPECT_FALSE(m_root.HostExists("Trip/none.hex"));
}

TEST_F(HexImageTest, ExtractsTheResourceAndCloseRemovesIt) {
    ASSERT_TRUE(m_image.Load(u"88.hex", 173));
    EXPECT_TRUE(m_root.HostExists("Trip/88.hex"));
    EXPECT_GT(m_image.LineCount(), 10000u);
    m_image.Close();
    EXPECT_FALSE(m_root.HostExists("Trip/88.hex"));
}

TEST_F(HexImageTest, AFilePresentBesideTheProgramWinsOverTheResource) {
    m_root.WriteHostFile("Trip/98.hex", Rec(0, 0, {1}) + kEnd);
    ASSERT_TRUE(m_image.Load(u"98.hex", 181));
    EXPECT_EQ(m_image.LineCount(), 2u);
    m_image.Close();
    EXPECT_FALSE(m_root.HostExists("Trip/98.hex"));
}

struct VerifyCase {
    const char* pszName;
    std::string text;
    bool bFound;
    uint32_t nAddress;
    uint32_t nLength;
    std::vector<uint8_t> covered;  // the bytes the CRC must cover
};

// Program flash lands in the window, boot flash and anything outside it does not; the start is
// rounded down to 4 and the end moved on by (end mod 4), never past the window.
const VerifyCase kVerifyCases[] = {
    {"program and boot flash",
     Linear(0x1D00) + Rec(0, 0x6182, {0xA1, 0xA2}) + Rec(0, 0x6184, {0xB1, 0xB2, 0xB3, 0xB4}) +
         Linear(0x1FC0) + Rec(0, 0x0000, {1, 2, 3, 4}) + kEnd,
     true,
     0x9D006180,
     8,
     {0xFF, 0xFF, 0xA1, 0xA2, 0xB1, 0xB2, 0xB3, 0xB4}},
    {"end mod 4 is 3",
     Linear(0x1D00) + Rec(0, 0x6180, {1, 2, 3}) + kEnd,
     true,
     0x9D006180,
     6,
     {1, 2, 3, 0xFF, 0xFF, 0xFF}},
    {"end at the top of the window",
     Linear(0x1D4F) + Rec(0, 0xFFF0, std::vector<uint8_t>(15, 0x5A)) + kEnd, true, 0x9D4FFFF0, 16,
     [] {
         std::vector<uint8_t> v(15, 0x5A);
         v.push_back(0xFF);
         return v;
     }()},
    {"data above the window",
     Linear(0x1D4F) + Rec(0, 0xFFF8, std::vector<uint8_t>(8, 1)) + Linear(0x1D50) +
         Rec(0, 0x0000, {1}) + kEnd,
     true, 0x9D4FFFF8, 8, std::vector<uint8_t>(8, 1)},
    {"Cortex-M image",
     Linear(0x0800) + Rec(0, 0x7000, {1, 2, 3, 4}) + Rec(5, 0, {8, 0, 0x71, 0xC1}) + kEnd,
     false,
     0,
     0,
     {}},
    {"segment offset leaves the window",
     Rec(2, 0, {0x12, 0x34}) + Rec(0, 0, {1, 2, 3, 4}) + kEnd,
     false,
     0,
     0,
     {}},
    {"linear reset by an end-type record",
     Linear(0x1D00) + Rec(5, 0, {0, 0, 0, 0}) + Rec(0, 0x6180, {1}) + kEnd,
     false,
     0,
     0,
     {}},
    {"only boot-flash data", Linear(0x1FC0) + Rec(0, 0, {1}) + kEnd, false, 0, 0, {}},
};

TEST_F(HexImageTest, VerifyRange) {
    for (const VerifyCase& c : kVerifyCases) {
        SCOPED_TRACE(c.pszName);
        Place(c.text);
        ASSERT_TRUE(LoadPlaced());
        uint32_t nAddress = 1, nLength = 1;
        uint16_t nCrc = 1;
        EXPECT_EQ(m_image.GetVerifyRange(nAddress, nLength, nCrc), c.bFound);
        EXPECT_EQ(nAddress, c.nAddress);
        EXPECT_EQ(nLength, c.nLength);
        EXPECT_EQ(nCrc, firmware::Crc16Xmodem(c.covered.data(), c.covered.size()));
        // Asked again, as when the answer is checked, it gives the same values.
        uint32_t nAddress2 = 0, nLength2 = 0;
        uint16_t nCrc2 = 0;
        m_image.GetVerifyRange(nAddress2, nLength2, nCrc2);
        EXPECT_EQ(nAddress2, nAddress);
        EXPECT_EQ(nLength2, nLength);
        EXPECT_EQ(nCrc2, nCrc);
        // The same image from memory hands out the same records and the same range.
        CHexImage fromMemory;
        ASSERT_TRUE(fromMemory.LoadBytes(c.text));
        EXPECT_EQ(fromMemory.LineCount(), m_image.LineCount());
        ASSERT_TRUE(m_image.Rewind());
        ASSERT_TRUE(fromMemory.Rewind());
        uint8_t a[300], b[300];
        while (true) {
            const size_t n = m_image.ReadRecord(a, sizeof a);
            ASSERT_EQ(fromMemory.ReadRecord(b, sizeof b), n);
            if (n == 0) break;
            EXPECT_EQ(std::vector<uint8_t>(a, a + n), std::vector<uint8_t>(b, b + n));
        }
        EXPECT_EQ(fromMemory.RecordsRead(), m_image.LineCount());
        EXPECT_EQ(fromMemory.GetVerifyRange(nAddress2, nLength2, nCrc2), c.bFound);
        EXPECT_EQ(nAddress2, nAddress);
        EXPECT_EQ(nLength2, nLength);
        EXPECT_EQ(nCrc2, nCrc);
        fromMemory.Close();
        EXPECT_FALSE(fromMemory.IsOpen());
        EXPECT_FALSE(fromMemory.Rewind());
    }
}

// The verification window is one buffer for every image: the gaps in one image's range read
// as erased flash, whatever an image checked before wrote there.
TEST_F(HexImageTest, VerifyRangeGapsAreErasedAfterAnEarlierImage) {
    uint32_t nAddress = 0, nLength = 0;
    uint16_t nCrc = 0;
    ASSERT_TRUE(m_image.LoadBytes(Linear(0x1D00) + Rec(0, 0x6180, {1, 2, 3, 4}) + kEnd));
    ASSERT_TRUE(m_image.GetVerifyRange(nAddress, nLength, nCrc));
    ASSERT_TRUE(
        m_image.LoadBytes(Linear(0x1D00) + Rec(0, 0x6180, {9}) + Rec(0, 0x6187, {9}) + kEnd));
    ASSERT_TRUE(m_image.GetVerifyRange(nAddress, nLength, nCrc));
    const uint8_t covered[] = {9, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 9};
    EXPECT_EQ(nAddress, 0x9D006180u);
    EXPECT_EQ(nLength, 8u);
    EXPECT_EQ(nCrc, firmware::Crc16Xmodem(covered, sizeof covered));
}

TEST_F(HexImageTest, VerifyRangeWithoutAnImage) {
    uint32_t nAddress = 1, nLength = 1;
    uint16_t nCrc = 1;
    EXPECT_FALSE(m_image.GetVerifyRange(nAddress, nLength, nCrc));
    EXPECT_EQ(nAddress + nLength + nCrc, 0u);
}

}  // namespace
