#include <gtest/gtest.h>

#include <array>
#include <string>

#include "FrameBuilders.h"
#include "mcu/RunDecoder.h"

using mcu::DecodeRuns;
using mcu::ScreenRect;
using mcutest::Bytes;

namespace {

constexpr uint8_t kUntouched = 0xEE;

struct DecodeCase {
    std::string name;
    ScreenRect rect;
    Bytes runs;
    int expected;          // bytes written, or -1
    Bytes expectedInside;  // rectangle contents row by row after a full decode (may be empty)
};

// Parameters print as their names.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class RunDecoderTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(RunDecoderTest, WritesRunsInsideTheRectangleOnly) {
    const DecodeCase& c = GetParam();
    Bytes payload =
        mcutest::ScreenFrame({}, c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, c.runs);
    std::array<uint8_t, mcu::kPlaneBytes> plane;
    plane.fill(kUntouched);
    EXPECT_EQ(DecodeRuns(payload, c.rect, plane), c.expected);

    size_t inside = 0;
    for (int page = 0; page < mcu::kPages; ++page) {
        for (int column = 0; column < mcu::kColumns; ++column) {
            const uint8_t b = plane[size_t(page * mcu::kColumns + column)];
            const bool inRect = c.rect.FitsPlane() && page >= c.rect.top && page <= c.rect.bottom &&
                                column >= c.rect.left && column <= c.rect.right;
            if (!inRect) {
                ASSERT_EQ(b, kUntouched) << "page " << page << " column " << column;
            } else if (!c.expectedInside.empty()) {
                ASSERT_EQ(b, c.expectedInside[inside++]) << "page " << page << " column " << column;
            }
        }
    }
}

Bytes Repeat(uint8_t value, int count) {
    return Bytes(size_t(count), value);
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

const ScreenRect kSmall{10, 2, 12, 3};  // 3 columns x 2 pages
const ScreenRect kWidePage{0, 4, 319, 4};

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, RunDecoderTest, ::testing::Values(
    DecodeCase{"ExactCoverWrapsAtTheRightEdge", kSmall, {0x11, 2, 0x22, 1, 0x33, 3}, 6,
               {0x11, 0x11, 0x22, 0x33, 0x33, 0x33}},
    DecodeCase{"OneRunShortCountsWhatWasWritten", kSmall, {0x11, 3, 0x22, 1}, 4, {}},
    DecodeCase{"OneRunTooManyFails", kSmall, {0x11, 3, 0x22, 3, 0x33, 1}, -1, {}},
    DecodeCase{"CountZeroAfterFullCoverFails", kSmall, {0x11, 3, 0x22, 3, 0x33, 0}, -1, {}},
    DecodeCase{"CountZeroInsideWritesNothing", kSmall, {0x11, 0, 0x11, 3, 0x22, 3}, 6,
               {0x11, 0x11, 0x11, 0x22, 0x22, 0x22}},
    DecodeCase{"RunPastTheRightEdgeFails", kSmall, {0x11, 2, 0x22, 2, 0x33, 2}, -1, {}},
    DecodeCase{"Count255Plus0Writes255", kWidePage, {0x44, 255, 0, 0x55, 65}, 320,
               Concat({Repeat(0x44, 255), Repeat(0x55, 65)})},
    DecodeCase{"Count255Plus10Writes265", kWidePage, {0x44, 255, 10, 0x55, 55}, 320,
               Concat({Repeat(0x44, 265), Repeat(0x55, 55)})},
    DecodeCase{"ExtendedCountWithoutItsByteFails", kWidePage, {0x44, 255}, -1, {}},
    DecodeCase{"ValueWithoutCountFails", kSmall, {0x11, 3, 0x22}, -1, {}},
    DecodeCase{"NoRunsWriteNothing", kSmall, {}, 0, {}},
    DecodeCase{"RightBeyondTheLastColumnFails", {318, 0, 320, 0}, {0x11, 3}, -1, {}},
    DecodeCase{"BottomBeyondTheLastPageFails", {0, 14, 0, 15}, {0x11, 1, 0x11, 1}, -1, {}},
    DecodeCase{"WholePlaneFits", {0, 0, 319, 14}, mcutest::FillRuns({0, 0, 319, 14}, 0x5A), 4800,
               Repeat(0x5A, 4800)}
), [](const auto& tc) { return tc.param.name; });
// clang-format on

}  // namespace
