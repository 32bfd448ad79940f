#include "mcusim/CarCrops.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace mcusim {

namespace {

// A crop as the head unit copies it: from (x, y) up to, not including, (xEnd, yEnd), in
// pixels of the display; car types as a list of numbers and ranges ("26-30").
struct CropRow {
    const char* carTypes;
    int x, y, xEnd, yEnd;
};

// clang-format off
constexpr CropRow kCrops[] = {
    {"0 1 5 7 19 21 22 26-30 61-63 65-68", 10, 10, 287, 120},
    {"2 9-12 20",                          10, 10, 290, 120},
    {"3 64",                               10,  5, 288, 115},
    {"4",                                   0,  5, 320, 115},
    {"6 13 14",                             5, 14, 315, 118},
    {"8",                                   5,  0, 315, 113},
    {"15",                                  4,  8, 272, 110},
    {"16",                                  0,  0, 277, 115},
    {"23",                                 52,  8, 248,  56},
    {"24 25",                               5,  8, 272, 120},
    {"31",                                 70,  0, 306, 106},
    {"32",                                  2, 15, 318, 120},
    {"33",                                  0, 10, 276, 110},
    {"34 40",                               5,  6, 315, 112},
    {"35 38",                              25,  0, 295, 104},
    {"36",                                  0,  0, 268, 104},
    {"37",                                 56,  8, 320, 112},
    {"39",                                 23,  6, 297, 112},
    {"41",                                  0,  6, 278, 112},
    {"42",                                  0,  6, 270, 112},
    {"43",                                 23,  6, 295, 112},
    {"44",                                 20,  2, 298, 104},
    {"45",                                  2,  8, 318, 112},
    {"46",                                 22,  0, 296, 104},
    {"47",                                  0,  0, 270, 102},
    {"48 50 51",                           53,  0, 325, 105},
    {"49",                                  0,  0, 300,  80},
    {"60",                                  0,  0, 287, 112},
    {"70",                                  0,  0, 281,  72},
};
// clang-format on

// Calls `each` with every car type of the list; false when the text does not parse.
template <class Each>
bool ForEachType(std::string_view text, Each each) {
    while (!text.empty()) {
        const size_t end = std::min(text.find(' '), text.size());
        const std::string item(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        if (item.empty()) continue;
        char* rest = nullptr;
        const long first = std::strtol(item.c_str(), &rest, 10);
        long last = first;
        if (*rest == '-') last = std::strtol(rest + 1, &rest, 10);
        if (rest == item.c_str() || *rest || first < 0 || last < first || last > 255) return false;
        for (long t = first; t <= last; ++t) each(int(t));
    }
    return true;
}

bool Lists(const CropRow& row, int carType) {
    bool found = false;
    ForEachType(row.carTypes, [&](int t) { found = found || t == carType; });
    return found;
}

}  // namespace

DisplayArea ShownArea(int carType) {
    for (const CropRow& row : kCrops) {
        if (!Lists(row, carType)) continue;
        const DisplayArea area{std::max(row.x, 0), std::max(row.y, 0),
                               std::min(row.xEnd, CPagePicture::kWidth) - 1,
                               std::min(row.yEnd, CPagePicture::kHeight) - 1};
        if (area.Width() > 0 && area.Height() > 0) return area;
    }
    return kWholeDisplay;
}

std::vector<std::string> InvalidCropRows() {
    std::vector<std::string> bad;
    for (const CropRow& row : kCrops)
        if (!ForEachType(row.carTypes, [](int) {})) bad.push_back(row.carTypes);
    return bad;
}

}  // namespace mcusim
