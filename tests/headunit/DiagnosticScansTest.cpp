// The "check" scans name the car types whose fingerprints match the shown plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>

#include "headunit/DiagnosticScans.h"
#include "mcu/Detectors.h"

namespace {

std::vector<int> Listed(const std::string& line) {
    std::istringstream in(line.substr(line.find(':') + 1));
    std::vector<int> types;
    for (int t; in >> t;) types.push_back(t);
    return types;
}

TEST(DiagnosticScansTest, ListsTheCarTypesWhoseFingerprintMatches) {
    std::array<uint8_t, mcu::kPlaneBytes> plane{};
    plane[737] = 0xE0;
    plane[738] = 0xF0;
    const mcu::ShownPlane shown(plane);
    const std::vector<std::string> lines = headunit::DiagnosticScanLines({}, shown);
    ASSERT_EQ(lines.size(), 3u);
    // Every listed type really matches, and every matching type is listed.
    std::vector<int> popup;
    for (int t = 0; t < mcu::kCarTypeCount; ++t)
        if (mcu::DetectPopup({t, 0, 0}, shown)) popup.push_back(t);
    EXPECT_EQ(Listed(lines[1]), popup);
    for (int t : {1, 11, 12}) EXPECT_NE(std::find(popup.begin(), popup.end(), t), popup.end());
    EXPECT_TRUE(lines[1].starts_with("check popup screen :"));
}

}  // namespace
