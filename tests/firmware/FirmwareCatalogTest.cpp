#include <gtest/gtest.h>

#include <climits>

#include "firmware/FirmwareCatalog.h"

namespace {

struct SelectCase {
    int nMcuType;
    int nCarType;
    const char16_t* pszFile;
    int nResourceId;
    int nVersion;
};

const SelectCase kSelectCases[] = {
    {2, 26, u"95_2.hex", 188, 149},
    {0, 26, u"95.hex", 177, 149},
    {1, 26, u"95_1.hex", 187, 149},
    {7, 68, u"95.hex", 177, 149},
    {0, 70, u"97.hex", 180, 151},
    {1, 70, u"97.hex", 180, 151},
    {2, 70, u"97.hex", 180, 151},
    {0, 13, u"88.hex", 173, 146},
    {1, 13, u"88_1.hex", 185, 146},
    {2, 13, u"88.hex", 173, 146},
    {0, 7, u"89.hex", 174, 147},
    {1, 49, u"89_1.hex", 189, 147},
    {2, 25, u"94.hex", 175, 148},
    {1, 23, u"94_1.hex", 190, 148},
    {0, 27, u"96.hex", 179, 150},
    {1, 27, u"96_1.hex", 191, 150},
    {0, 60, u"98.hex", 181, 152},
    {1, 60, u"98_1.hex", 192, 152},
    {-1, 60, u"98.hex", 181, 152},
    // Car types the table does not name, in range or not, take the default car's image.
    {0, 0, u"88.hex", 173, 146},
    {0, 64, u"88.hex", 173, 146},
    {0, 69, u"88.hex", 173, 146},
    {0, 71, u"88.hex", 173, 146},
    {1, -1, u"88_1.hex", 185, 146},
    {0, INT_MIN, u"88.hex", 173, 146},
    {0, INT_MAX, u"88.hex", 173, 146},
};

TEST(FirmwareCatalog, SelectsByMcuTypeAndCarType) {
    for (const SelectCase& c : kSelectCases) {
        SCOPED_TRACE(testing::Message()
                     << "MCU type " << c.nMcuType << ", car type " << c.nCarType);
        firmware::CFirmwareCatalog catalog;
        catalog.Build(c.nMcuType);
        const firmware::FirmwareImage* pImage = catalog.Select(c.nCarType);
        ASSERT_NE(pImage, nullptr);
        EXPECT_EQ(pImage->strFileName, c.pszFile);
        EXPECT_EQ(pImage->nResourceId, c.nResourceId);
        EXPECT_EQ(pImage->nVersion, c.nVersion);
        EXPECT_EQ(catalog.ExpectedMcuVersion(c.nCarType), c.nVersion);
    }
}

TEST(FirmwareCatalog, BeforeBuildNothingIsSelectedAndNoVersionExpected) {
    firmware::CFirmwareCatalog catalog;
    EXPECT_EQ(catalog.Select(13), nullptr);
    EXPECT_EQ(catalog.ExpectedMcuVersion(13), 0);
}

TEST(FirmwareCatalog, BuildAgainReplacesTheEntries) {
    firmware::CFirmwareCatalog catalog;
    catalog.Build(1);
    catalog.Build(0);
    EXPECT_EQ(catalog.Count(), 7u);
    EXPECT_EQ(catalog.Select(13)->strFileName, u"88.hex");
}

}  // namespace
