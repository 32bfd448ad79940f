// Head-unit platform detection: which maker's head unit the trip window runs on, as three
// small codes the rest of the program switches on (vendor, model, series). The answer comes
// from the PRODUCT_TYPE setting, or, when that is 0, from marker keys the maker's system
// leaves in the registry.
//
// On the automatic path detection writes to the registry: the parent keys it looks in are
// created when missing, and the model values it reads for one maker are written back empty
// when missing (so a later look finds them).
//
// Threads: the window thread, once at start-up; blocks on the registry file.
#pragma once

#include <cstdint>
#include <string_view>

namespace headunit {

struct HuCodes {
    int32_t m_nHuVendor = 0;  // which maker's conventions apply; outside 0..6 means none
    int32_t m_nHuModel = 0;   // 0 to 9
    int32_t m_nHuSeries = 0;  // 0 to 9, the message set the head unit understands

    friend bool operator==(const HuCodes&, const HuCodes&) = default;
};

// Vendor codes with a meaning of their own; every other value behaves as kVendorNone.
enum HuVendorCode : int32_t {
    kVendorInavi = 0,
    kVendorFine = 1,
    kVendorMando = 2,
    kVendorSoc = 3,
    kVendorMobis = 4,
    kVendorCns = 5,
    kVendorCns2 = 6,
    kVendorNone = 7,
};

// The codes for the setting `productType`. `series` is the series code before detection:
// some settings, and the automatic path, leave it as it is.
HuCodes DetectPlatform(int32_t productType, int32_t series);

// The vendor's label; empty for kVendorNone and every value outside the table.
std::string_view HuVendorLabel(int32_t vendor);

}  // namespace headunit
