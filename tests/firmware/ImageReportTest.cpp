// The installer's check of an image: the same verdict as the installer, and the report a
// person reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "firmware/FirmwareResources.h"
#include "firmware/HexImage.h"
#include "firmware/ImageReport.h"
#include "support/HexLine.h"
#include "support/TempDeviceRoot.h"

namespace {

using testsupport::HexLine;

const std::string kImage = HexLine(4, 0, {0x1D, 0x00}) + HexLine(0, 0x6180, {1, 2, 3, 4}) +
                           HexLine(0, 0x6184, {5, 6}) + HexLine(4, 0, {0x1F, 0xC0}) +
                           HexLine(0, 0, {9}) + ":00000001FF\r\n";

TEST(ImageReportTest, AnAcceptedImageShowsRangesAndTheReadCrcRequest) {
    const firmware::ImageReport report = firmware::CheckImage("x.hex", kImage);
    EXPECT_TRUE(report.bAccepted);
    EXPECT_NE(report.text.find("records: 6, data bytes: 7"), std::string::npos) << report.text;
    EXPECT_NE(report.text.find("data: 0x1D006180-0x1D006185 (6 bytes)"), std::string::npos);
    EXPECT_NE(report.text.find("data: 0x1FC00000-0x1FC00000 (1 bytes)"), std::string::npos);
    // The request the installer sends for this image, from the same computation.
    testsupport::TempDeviceRoot root;
    root.WriteHostFile("Trip/x.hex", kImage);
    firmware::CHexImage image;
    ASSERT_TRUE(image.Load(u"x.hex", 0));
    uint32_t nAddress = 0, nLength = 0;
    uint16_t nCrc = 0;
    ASSERT_TRUE(image.GetVerifyRange(nAddress, nLength, nCrc));
    char expected[96];
    std::snprintf(expected, sizeof expected, "address 0x%08X, length %u bytes, CRC 0x%04X",
                  nAddress, nLength, unsigned(nCrc));
    EXPECT_NE(report.text.find(expected), std::string::npos) << report.text;
    EXPECT_NE(report.text.find("result: accepted"), std::string::npos);
}

TEST(ImageReportTest, ARefusedImageNamesItsFirstFaultAndLine) {
    std::string damaged = kImage;
    damaged.erase(damaged.find('\n') + 12, 1);  // one digit short on line 2
    const firmware::ImageReport report = firmware::CheckImage("x.hex", damaged);
    EXPECT_FALSE(report.bAccepted);
    EXPECT_NE(report.text.find("fault: line 2: a line is not a valid record: odd number of digits"),
              std::string::npos)
        << report.text;
    EXPECT_NE(report.text.find("result: refused"), std::string::npos);
}

// Every built-in image passes the installer's check.
TEST(ImageReportTest, EveryBuiltInImageIsAccepted) {
    for (int nId : {173, 174, 175, 177, 179, 180, 181, 185, 187, 188, 189, 190, 191, 192}) {
        SCOPED_TRACE(nId);
        EXPECT_TRUE(firmware::CheckImage("", firmware::FindFirmwareResource(nId)).bAccepted);
    }
}

}  // namespace
