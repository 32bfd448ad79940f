// Platform detection: decoding PRODUCT_TYPE, and the registry markers of the makers.
#include "headunit/PlatformDetect.h"

#include <cstddef>
#include <iterator>

#include "headunit/RegistryKey.h"

using namespace plat;

namespace headunit {

namespace {

// Settings that do not follow the digit rule. The series keeps its value.
struct SpecialProduct {
    uint32_t productType;
    int32_t vendor;
    int32_t model;
};
constexpr SpecialProduct kSpecialProducts[] = {
    {670, kVendorMando, 3},
};

// Marker keys below HKEY_LOCAL_MACHINE\SOFTWARE, in the order they are looked for; the
// first that exists decides.
struct VendorMarker {
    const char16_t* key;
    int32_t vendor;
};
constexpr VendorMarker kVendorMarkers[] = {
    {u"ThinkWare", kVendorInavi},   // 1
    {u"FineDigital", kVendorFine},  // 2
    {u"MANDO", kVendorMando},       // 3, then the model is looked for
    {u"SOC", kVendorSoc},           // 4
    {u"MOBIDIC", kVendorMobis},     // 5
};
constexpr char16_t kSoftwareKey[] = u"SOFTWARE";

// Text values below HKEY_LOCAL_MACHINE that name the model of a vendor-2 head unit; the first
// row whose value equals its text decides, otherwise the model stays 0.
struct ModelMarker {
    const char16_t* key;
    const char16_t* value;
    std::u16string_view text;
    int32_t model;
};
constexpr ModelMarker kMandoModels[] = {
    {u"PLATFORM\\OS", u"MODELNAME", u"IM-82", 1},
    {u"PLATFORM\\OS", u"MODELNAME", u"SI100", 2},
    {u"version", u"ProductID", u"VF100", 3},
};

constexpr std::string_view kVendorLabels[] = {
    "INAVI",  // 0
    "FINE",   // 1
    "MANDO",  // 2
    "SOC",    // 3
    "MOBIS",  // 4
    "CNS",    // 5
    "CNS2",   // 6
};

// PRODUCT_TYPE read as its digits, unsigned: hundreds and up the vendor, tens the series,
// units the model. A negative setting thus gives a large vendor, which means no vendor.
HuCodes DecodeProductType(int32_t productType, int32_t series) {
    const uint32_t p = uint32_t(productType);
    for (const SpecialProduct& row : kSpecialProducts)
        if (row.productType == p) return {row.vendor, row.model, series};
    return {int32_t(p / 100), int32_t(p % 10), int32_t((p % 100) / 10)};
}

// Each look opens its parent key on its own with create set, so a head unit that lacks the
// parent key has it, empty, afterwards.
bool HasSoftwareKey(const char16_t* name) {
    CRegistryKey key(RegRoot::LocalMachine, kSoftwareKey, true);
    const bool found = key.HasSubKey(name);
    key.Close();
    return found;
}

bool ModelMatches(const ModelMarker& row) {
    CRegistryKey key(RegRoot::LocalMachine, row.key, true);
    const WString text = key.ReadString(row.value, u"");
    key.Close();
    return text == row.text;
}

int32_t DetectMandoModel() {
    for (const ModelMarker& row : kMandoModels)
        if (ModelMatches(row)) return row.model;
    return 0;
}

}  // namespace

HuCodes DetectPlatform(int32_t productType, int32_t series) {
    if (productType != 0) return DecodeProductType(productType, series);
    HuCodes codes{kVendorNone, 0, series};
    for (const VendorMarker& row : kVendorMarkers) {
        if (!HasSoftwareKey(row.key)) continue;
        codes.m_nHuVendor = row.vendor;
        break;
    }
    if (codes.m_nHuVendor == kVendorMando) codes.m_nHuModel = DetectMandoModel();
    return codes;
}

std::string_view HuVendorLabel(int32_t vendor) {
    if (vendor < 0 || size_t(vendor) >= std::size(kVendorLabels)) return {};
    return kVendorLabels[vendor];
}

}  // namespace headunit
