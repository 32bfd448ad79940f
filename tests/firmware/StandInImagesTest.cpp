// The firmware resources the build generates: every image the catalogue can choose exists, is
// well-formed Intel HEX over the address range of its MCU family, and carries the version the
// catalogue expects in its version block (the first 16 bytes of program flash: "TRFW", then
// the version, 16-bit little-endian).
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/FirmwareCatalog.h"
#include "firmware/FirmwareResources.h"
#include "firmware/HexImage.h"
#include "firmware/HexRecord.h"
#include "support/TempDeviceRoot.h"

namespace {

struct ResourceRow {
    int nId;
    const char16_t* pszFile;
    uint32_t nFirst;             // lowest data address
    uint32_t nLast;              // highest data address
    std::vector<uint8_t> types;  // record types, in the order they first appear
};

const std::vector<uint8_t> kMips = {4, 0, 1};
const std::vector<uint8_t> kCortex = {4, 0, 5, 1};

const ResourceRow kResources[] = {
    {173, u"88.hex", 0x1D006180, 0x1FC02FFF, kMips},
    {174, u"89.hex", 0x1D006180, 0x1FC02FFF, kMips},
    {175, u"94.hex", 0x1D006180, 0x1FC02FFF, kMips},
    {177, u"95.hex", 0x1D006180, 0x1FC02FFF, kMips},
    {179, u"96.hex", 0x1D006180, 0x1FC02FFF, kMips},
    {180, u"97.hex", 0x08007000, 0x0800FD00, kCortex},
    {181, u"98.hex", 0x1D006180, 0x1FC02FFF, kMips},
    {185, u"88_1.hex", 0x08007000, 0x0801453D, kCortex},
    {187, u"95_1.hex", 0x08007000, 0x0800E74B, kCortex},
    {188, u"95_2.hex", 0x08007000, 0x0800E23E, kCortex},
    {189, u"89_1.hex", 0x08007000, 0x08013CAD, kCortex},
    {190, u"94_1.hex", 0x08007000, 0x080144A9, kCortex},
    {191, u"96_1.hex", 0x08007000, 0x08014CA5, kCortex},
    {192, u"98_1.hex", 0x08007000, 0x0800DD10, kCortex},
};

struct ImageFacts {
    bool bWellFormed = true;
    std::string problem;
    std::vector<uint8_t> types;
    uint32_t nFirst = 0xFFFFFFFF;
    uint32_t nLast = 0;
    std::string lastLine;
    std::map<uint32_t, uint8_t> head;  // the first bytes at the lowest address
};

ImageFacts Examine(std::string_view text) {
    ImageFacts facts;
    uint32_t nUpper = 0;
    size_t nPos = 0;
    while (nPos < text.size() && facts.bWellFormed) {
        size_t nEnd = text.find('\n', nPos);
        if (nEnd == std::string_view::npos || nEnd == nPos || text[nEnd - 1] != '\r') {
            facts.bWellFormed = false;
            facts.problem = "line without CR LF at " + std::to_string(nPos);
            break;
        }
        std::string_view line = text.substr(nPos, nEnd + 1 - nPos);
        nPos = nEnd + 1;
        facts.lastLine = std::string(line);
        uint8_t bytes[firmware::kHexRecordMaxBytes];
        firmware::HexError error = firmware::HexError::None;
        size_t n = firmware::ParseHexLine(line, bytes, sizeof bytes, error);
        if (n == 0) {
            facts.bWellFormed = false;
            facts.problem = std::string(firmware::HexErrorText(error)) + ": " + std::string(line);
            break;
        }
        firmware::HexRecordView record{bytes, n};
        bool bSeen = false;
        for (uint8_t t : facts.types) bSeen = bSeen || t == record.Type();
        if (!bSeen) facts.types.push_back(record.Type());
        if (record.Type() == 4) nUpper = uint32_t(record.Data()[0] << 8 | record.Data()[1]) << 16;
        if (record.Type() != 0) continue;
        if (record.ByteCount() > 16 || record.Address() + record.ByteCount() > 0x10000) {
            facts.bWellFormed = false;
            facts.problem = "data record too long or across 64 KiB: " + std::string(line);
        }
        uint32_t nAt = nUpper + record.Address();
        facts.nFirst = std::min(facts.nFirst, nAt);
        facts.nLast = std::max(facts.nLast, nAt + record.ByteCount() - 1);
        for (uint32_t i = 0; i < record.ByteCount(); ++i) facts.head[nAt + i] = record.Data()[i];
    }
    return facts;
}

TEST(StandInImages, AreWellFormedAndSpanTheirMcuFamilysRange) {
    for (const ResourceRow& row : kResources) {
        SCOPED_TRACE(row.nId);
        std::string_view text = firmware::FindFirmwareResource(row.nId);
        ASSERT_FALSE(text.empty());
        ImageFacts facts = Examine(text);
        ASSERT_TRUE(facts.bWellFormed) << facts.problem;
        EXPECT_EQ(facts.types, row.types);
        EXPECT_EQ(facts.nFirst, row.nFirst);
        EXPECT_EQ(facts.nLast, row.nLast);
        EXPECT_EQ(facts.lastLine, ":00000001FF\r\n");
    }
}

TEST(StandInImages, CarryTheVersionTheCatalogueExpects) {
    std::map<int, const ResourceRow*> rows;
    for (const ResourceRow& row : kResources) rows[row.nId] = &row;
    std::set<int> chosen;
    for (int nMcuType : {0, 1, 2}) {
        firmware::CFirmwareCatalog catalog;
        catalog.Build(nMcuType);
        for (int nCarType = 0; nCarType <= 70; ++nCarType) {
            const firmware::FirmwareImage* pImage = catalog.Select(nCarType);
            ASSERT_NE(pImage, nullptr);
            if (!chosen.insert(pImage->nResourceId).second) continue;
            SCOPED_TRACE(pImage->nResourceId);
            ASSERT_EQ(rows.count(pImage->nResourceId), 1u);
            EXPECT_EQ(pImage->strFileName, rows[pImage->nResourceId]->pszFile);
            ImageFacts facts = Examine(firmware::FindFirmwareResource(pImage->nResourceId));
            std::string magic;
            for (uint32_t i = 0; i < 4; ++i) magic += char(facts.head[facts.nFirst + i]);
            EXPECT_EQ(magic, "TRFW");
            EXPECT_EQ(facts.head[facts.nFirst + 4] | facts.head[facts.nFirst + 5] << 8,
                      pImage->nVersion);
        }
    }
    EXPECT_EQ(chosen.size(), std::size(kResources));  // every resource is reachable
}

// Each image the catalogue chooses passes the whole-image check as the update runs it: data
// in the flash of its MCU family and, where the update verifies, a read-CRC request.
TEST(StandInImages, PassTheCheckOfTheirMcuFamily) {
    std::set<std::pair<int, bool>> checked;
    for (int nMcuType : {0, 1, 2}) {
        firmware::CFirmwareCatalog catalog;
        catalog.Build(nMcuType);
        for (int nCarType = 0; nCarType <= 70; ++nCarType) {
            const firmware::FirmwareImage* pImage = catalog.Select(nCarType);
            ASSERT_NE(pImage, nullptr);
            const bool bVerified = nCarType != 70 && nMcuType != 1 && nMcuType != 2;
            if (!checked.insert({pImage->nResourceId, bVerified}).second) continue;
            SCOPED_TRACE(testing::Message()
                         << pImage->nResourceId << (bVerified ? " verified" : ""));
            firmware::CHexImage image;
            EXPECT_TRUE(
                image.LoadBytes(std::string(firmware::FindFirmwareResource(pImage->nResourceId)),
                                {pImage->family, bVerified}))
                << firmware::ImageFaultText(image.Scan().Fault()) << " at line "
                << image.Scan().FaultLine();
            // Checked as the other family's image, it is refused at its first data record.
            const firmware::McuFamily other = pImage->family == firmware::McuFamily::kMips
                                                  ? firmware::McuFamily::kCortexM
                                                  : firmware::McuFamily::kMips;
            EXPECT_FALSE(image.LoadBytes(
                std::string(firmware::FindFirmwareResource(pImage->nResourceId)), {other, false}));
            EXPECT_EQ(image.Scan().Fault(), firmware::ImageFault::OutsideFlash);
            EXPECT_EQ(image.Scan().FaultLine(), 2u);
        }
    }
    // Five MIPS-class images are installed on MCU type 2 too, there without verifying.
    EXPECT_EQ(checked.size(), std::size(kResources) + 5);
}

TEST(StandInImages, MipsImageVerifiesProgramFlashOnly) {
    testsupport::TempDeviceRoot root;
    firmware::CHexImage image;
    ASSERT_TRUE(image.Load(u"88.hex", 173));
    uint32_t nAddress = 0, nLength = 0;
    uint16_t nCrc = 0;
    ASSERT_TRUE(image.GetVerifyRange(nAddress, nLength, nCrc));
    EXPECT_EQ(nAddress, 0x9D006180u);
    EXPECT_LT(nAddress + nLength, 0x9FC00000u);
    EXPECT_GT(nLength, 0x10000u);
    // The progress total is the number of lines: every line of the image is a record.
    size_t nLines = 0;
    for (char ch : firmware::FindFirmwareResource(173)) nLines += ch == '\n';
    EXPECT_EQ(image.LineCount(), nLines);
}

}  // namespace
