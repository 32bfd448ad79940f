// The detector vocabulary refuses rows written wrong, at compile time: the tables assert that
// they are well formed, so these rows could not slip into one.
#include <gtest/gtest.h>

#include <array>

#include "mcu/ByteTest.h"
#include "mcu/DetectorTable.h"

namespace {

using namespace mcu;

constexpr DetectorRow kMoreBytesThanValues[] = {{Cars(2), Eq({1, 2}, {3})}};
constexpr DetectorRow kCarTypeOutOfRange[] = {{Cars(71), Eq({1}, {3})}};
constexpr DetectorRow kOffsetOutsideThePlane[] = {{Cars(2), Eq({4800}, {3})}};
constexpr DetectorRow kValueWiderThanAByte[] = {{Cars(2), Eq({1}, {0x100})}};
constexpr DetectorRow kRangeLongerThanItsValues[] = {{Cars(2), EqRange(1, 3, {1, 2})}};
constexpr DetectorRow kYearBeyondTheList[] = {{Cars(2).WithYear(32), Eq({1}, {3})}};
constexpr DetectorRow kTwoConditions[] = {{Cars(7).WithYear(2).WithMcu(1), Eq({1}, {3})}};
constexpr DetectorRow kEmptyRange[] = {{Cars(Range(5, 4)), Eq({1}, {3})}};
constexpr DetectorRow kWritten[] = {
    {Cars(Range(2, 4), 9).WithYear(1, 3).OrYearFrom(7) | Cars(5).UnlessMcu(1),
     (EqRange(1, 3, {1, 2, 3}) | AllAre({5, 6}, 0)) & AtMostOneOf({7, 8}, {0x00, 0xFF})},
};

static_assert(!IsWellFormed(kMoreBytesThanValues));
static_assert(!IsWellFormed(kCarTypeOutOfRange));
static_assert(!IsWellFormed(kOffsetOutsideThePlane));
static_assert(!IsWellFormed(kValueWiderThanAByte));
static_assert(!IsWellFormed(kRangeLongerThanItsValues));
static_assert(!IsWellFormed(kYearBeyondTheList));
static_assert(!IsWellFormed(kTwoConditions));
static_assert(!IsWellFormed(kEmptyRange));
static_assert(IsWellFormed(kWritten));

// Were the flag ignored, the missing values would read as 0 and these planes would match.
TEST(ByteTestTest, RowWrittenWrongNeverMatches) {
    std::array<uint8_t, kPlaneBytes> plane{};
    plane[1] = 3;
    EXPECT_FALSE(RunTable(kMoreBytesThanValues, {2, 0, 0}, plane));
    plane[1] = 1;
    plane[2] = 2;
    EXPECT_FALSE(RunTable(kRangeLongerThanItsValues, {2, 0, 0}, plane));
}

}  // namespace
