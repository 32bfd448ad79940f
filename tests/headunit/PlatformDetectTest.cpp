// Head-unit platform detection: PRODUCT_TYPE decoding, the makers' registry markers, and the
// values detection leaves in the registry.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "headunit/PlatformDetect.h"
#include "platform/Registry.h"
#include "support/RegistryKeys.h"
#include "support/TempDeviceRoot.h"

// Found by argument lookup, so failures show the codes by name.
namespace headunit {
void PrintTo(const HuCodes& c, std::ostream* os);
void PrintTo(const HuCodes& c, std::ostream* os) {
    *os << "{vendor " << c.m_nHuVendor << ", model " << c.m_nHuModel << ", series " << c.m_nHuSeries
        << "}";
}
}  // namespace headunit

namespace {

using headunit::DetectPlatform;
using headunit::HuCodes;
using plat::RegistryKey;
using plat::RegRoot;
using testsupport::TempDeviceRoot;

RegistryKey Existing(plat::WStringView path) {
    return testsupport::ExistingKey(path);
}
RegistryKey Made(plat::WStringView path) {
    return testsupport::MadeKey(path);
}

struct ProductCase {
    int32_t productType;
    int32_t seriesBefore;
    HuCodes expected;  // vendor, model, series
};

TEST(PlatformDetect, ProductTypeDecodesWithoutTheRegistry) {
    const ProductCase cases[] = {
        {5, 0, {0, 5, 0}},
        {10, 0, {0, 0, 1}},
        {99, 0, {0, 9, 9}},
        {100, 4, {1, 0, 0}},  // the digit rule sets the series, whatever it was
        {271, 0, {2, 1, 7}},
        {670, 0, {2, 3, 0}},  // a setting of its own: the series keeps its value
        {670, 6, {2, 3, 6}},
        {671, 6, {6, 1, 7}},
        {1234, 0, {12, 4, 3}},  // vendor 12 names no vendor
        {INT32_MAX, 0, {21474836, 7, 4}},
        // Negative settings divide as unsigned numbers: a large vendor, digits in range.
        {-1, 0, {42949672, 5, 9}},
        {-670, 0, {42949666, 6, 2}},
        {INT32_MIN, 0, {21474836, 8, 4}},
    };
    TempDeviceRoot device;
    for (const ProductCase& c : cases) {
        const HuCodes got = DetectPlatform(c.productType, c.seriesBefore);
        EXPECT_EQ(got, c.expected) << "PRODUCT_TYPE " << c.productType;
        EXPECT_GE(got.m_nHuModel, 0);
        EXPECT_LE(got.m_nHuModel, 9);
        EXPECT_GE(got.m_nHuSeries, 0);
        EXPECT_LE(got.m_nHuSeries, 9);
    }
    // The setting decides alone: the registry is not even looked at.
    EXPECT_FALSE(device.HostExists("registry.reg"));
}

// A head unit's registry: marker keys below SOFTWARE and the two model values.
struct MarkerCase {
    const char* name;
    std::vector<std::u16string> softwareKeys;
    std::optional<std::u16string> modelName;  // PLATFORM\OS "MODELNAME"
    std::optional<std::u16string> productId;  // version "ProductID"
    int32_t vendor;
    int32_t model;
};

TEST(PlatformDetect, AutomaticDetectionFollowsTheRegistryMarkers) {
    const MarkerCase cases[] = {
        {"no marker", {}, {}, {}, 7, 0},
        {"unrelated key", {u"Microsoft"}, {}, {}, 7, 0},
        {"ThinkWare", {u"ThinkWare"}, {}, {}, 0, 0},
        {"FineDigital", {u"FineDigital"}, {}, {}, 1, 0},
        {"MANDO", {u"MANDO"}, {}, {}, 2, 0},
        {"SOC", {u"SOC"}, {}, {}, 3, 0},
        {"MOBIDIC", {u"MOBIDIC"}, {}, {}, 4, 0},
        {"key name in other case", {u"mando"}, {}, {}, 2, 0},
        {"first in order wins", {u"MANDO", u"ThinkWare"}, u"IM-82", {}, 0, 0},
        {"SOC before MOBIDIC", {u"MOBIDIC", u"SOC"}, {}, {}, 3, 0},
        {"model values without MANDO", {u"FineDigital"}, u"IM-82", u"VF100", 1, 0},
        {"IM-82", {u"MANDO"}, u"IM-82", {}, 2, 1},
        {"SI100", {u"MANDO"}, u"SI100", {}, 2, 2},
        {"VF100", {u"MANDO"}, {}, u"VF100", 2, 3},
        {"model name before product id", {u"MANDO"}, u"SI100", u"VF100", 2, 2},
        {"other model name", {u"MANDO"}, u"XX-1", u"VF100", 2, 3},
        {"unknown texts", {u"MANDO"}, u"IM-83", u"VF10", 2, 0},
        {"texts compare exactly", {u"MANDO"}, u"im-82", u"vf100", 2, 0},
    };
    for (const MarkerCase& c : cases) {
        TempDeviceRoot device;
        for (const std::u16string& key : c.softwareKeys) Made(u"SOFTWARE\\" + key);
        if (c.modelName) Made(u"PLATFORM\\OS").SetString(u"MODELNAME", *c.modelName);
        if (c.productId) Made(u"version").SetString(u"ProductID", *c.productId);
        // The automatic path leaves the series alone.
        const HuCodes expected{c.vendor, c.model, 5};
        EXPECT_EQ(DetectPlatform(0, 5), expected) << c.name;
    }
}

TEST(PlatformDetect, MarkersAreReadFromAHandWrittenRegistryFile) {
    TempDeviceRoot device;
    device.WriteHostFile("registry.reg",
                         "Windows Registry Editor Version 5.00\r\n"
                         "\r\n"
                         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\MANDO\\Navi]\r\n"
                         "\r\n"
                         "[HKEY_LOCAL_MACHINE\\version]\r\n"
                         "\"ProductID\"=\"VF100\"\r\n");
    plat::ReloadRegistry();
    EXPECT_EQ(DetectPlatform(0, 0), (HuCodes{2, 3, 0}));
}

TEST(PlatformDetect, AMandoUnitWithoutModelValuesGetsThemEmpty) {
    TempDeviceRoot device;
    Made(u"SOFTWARE\\MANDO");
    EXPECT_EQ(DetectPlatform(0, 0), (HuCodes{2, 0, 0}));

    RegistryKey os = Existing(u"PLATFORM\\OS");
    RegistryKey version = Existing(u"version");
    EXPECT_EQ(os.GetType(u"MODELNAME"), plat::REG_SZ);
    EXPECT_EQ(os.GetString(u"MODELNAME"), u"");
    EXPECT_EQ(version.GetType(u"ProductID"), plat::REG_SZ);
    EXPECT_EQ(version.GetString(u"ProductID"), u"");

    // They are in the file, so the next start finds the same.
    plat::ReloadRegistry();
    EXPECT_EQ(Existing(u"version").GetString(u"ProductID"), u"");
    EXPECT_EQ(DetectPlatform(0, 0), (HuCodes{2, 0, 0}));
}

TEST(PlatformDetect, OtherUnitsGetOnlyTheSoftwareKey) {
    TempDeviceRoot device;
    EXPECT_EQ(DetectPlatform(0, 0), (HuCodes{7, 0, 0}));
    EXPECT_TRUE(Existing(u"SOFTWARE").IsOpen());
    EXPECT_FALSE(Existing(u"SOFTWARE").EnumSubKey(0));  // no marker was made while looking
    EXPECT_FALSE(Existing(u"PLATFORM").IsOpen());
    EXPECT_FALSE(Existing(u"version").IsOpen());
}

TEST(PlatformDetect, ExistingModelValuesAreNotRewritten) {
    TempDeviceRoot device;
    Made(u"SOFTWARE\\MANDO");
    Made(u"PLATFORM\\OS").SetDword(u"MODELNAME", 1);
    EXPECT_EQ(DetectPlatform(0, 0), (HuCodes{2, 0, 0}));
    EXPECT_EQ(Existing(u"PLATFORM\\OS").GetType(u"MODELNAME"), plat::REG_DWORD);
}

TEST(PlatformDetect, VendorLabelsCoverOnlyTheKnownVendors) {
    const struct {
        int32_t vendor;
        std::string_view label;
    } cases[] = {
        {0, "INAVI"}, {1, "FINE"}, {2, "MANDO"}, {3, "SOC"}, {4, "MOBIS"},    {5, "CNS"},
        {6, "CNS2"},  {7, ""},     {12, ""},     {-1, ""},   {INT32_MAX, ""}, {INT32_MIN, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(headunit::HuVendorLabel(c.vendor), c.label) << c.vendor;
}

}  // namespace
