#include "ui/TouchActions.h"

#include <array>
#include <cstdint>
#include <span>

#include "ui/CarTypeSet.h"

namespace ui {
namespace {

// When a row holds: any car type or the listed ones, in the listed model years, with the
// listed button variants (the year rule type serves for small-number lists of both).
struct When {
    bool bAnyCar = true;
    CarTypeSet types;
    YearRule year = kAnyYear;
    YearRule variant = kAnyYear;
    int32_t nCarsUpTo = INT32_MIN;  // also every car type up to this one, negative ones included
    constexpr bool Holds(const ButtonContext& c) const {
        const bool bCar = bAnyCar || types.Contains(c.nCarType) || c.nCarType <= nCarsUpTo;
        return bCar && year.Holds(c.nCarYear) && variant.Holds(c.nButtonVariant);
    }
};
constexpr When kAlways{};
constexpr When Car(CarTypeSet types, YearRule year = kAnyYear) {
    return {false, types, year, kAnyYear};
}
// Every car type up to `nLast` (however far below 0) and the types of `more`.
constexpr When CarsUpTo(int32_t nLast, CarTypeSet more) {
    return {false, more, kAnyYear, kAnyYear, nLast};
}
constexpr When Year(YearRule year) {
    return {true, {}, year, kAnyYear};
}
constexpr When Variant(YearRule variant) {
    return {true, {}, kAnyYear, variant};
}

struct Row {
    int nId;
    When when;
    ButtonCommand cmd;
};

constexpr ButtonCommand C(int g, int c) {
    return {TouchAction::Command, uint8_t(g), uint8_t(c), 0};
}
constexpr ButtonCommand Pair(int n) {
    return {TouchAction::ModelPair, 0, 0, uint8_t(n)};
}
constexpr ButtonCommand kNothing{TouchAction::None};
constexpr ButtonCommand kArrow1{TouchAction::ArrowFirst};
constexpr ButtonCommand kArrow2{TouchAction::ArrowSecond};
constexpr ButtonCommand kCycle{TouchAction::CycleTimer};
constexpr ButtonCommand kHide{TouchAction::Hide};
constexpr ButtonCommand kScreenOff{TouchAction::ScreenOff};
constexpr ButtonCommand kClose{TouchAction::Close};

const When kUpTo30Or40 = CarsUpTo(30, {40});

// clang-format off
// The com_blue skin (kind 1); the other tables fall back to it.
const Row kTableA[] = {
    {0,  kAlways,                 C(4, 1)},
    {1,  kAlways,                 C(1, 5)}, {31, kAlways, C(1, 5)}, {35, kAlways, C(1, 5)},
    {2,  kAlways,                 C(1, 6)},
    {3,  kAlways,                 C(2, 6)},
    {4,  kAlways,                 C(1, 7)}, {32, kAlways, C(1, 7)},
    {5,  kAlways,                 C(3, 2)}, {33, kAlways, C(3, 2)},
    {6,  Variant(YearIsNot({0, 1})), C(3, 7)},
    {6,  kAlways,                 C(3, 1)},
    {7,  kAlways,                 C(3, 1)}, {34, kAlways, C(3, 1)},
    {8,  kAlways,                 C(1, 8)},
    {9,  kAlways,                 C(2, 5)},
    {10, kAlways,                 kArrow1},
    {11, kAlways,                 kArrow2},
    {12, kAlways,                 kCycle},
    {13, kAlways,                 C(1, 2)}, {14, kAlways, C(1, 3)}, {15, kAlways, C(1, 4)},
    {16, kAlways,                 C(2, 4)}, {17, kAlways, C(2, 3)}, {18, kAlways, C(2, 2)},
    {19, kAlways,                 C(3, 5)},
    {20, kAlways,                 C(1, 1)},
    {21, kAlways,                 C(4, 3)}, {22, kAlways, C(4, 2)},
    {23, kUpTo30Or40,             C(4, 5)},
    {23, kAlways,                 C(4, 4)},
    {24, kUpTo30Or40,             C(4, 4)},
    {24, kAlways,                 C(4, 5)},
    {25, kAlways,                 C(2, 1)},
    {26, kAlways,                 kHide},
    {27, kAlways,                 C(2, 7)},
    {28, kAlways,                 kScreenOff},
    {29, kAlways,                 kClose},
    {30, Car({21}),               C(1, 6)},
    {30, kAlways,                 C(2, 6)},
};

// The red, starex and tucsan_1 skins (kinds 0, 2, 6): these rows before table A.
const Row kTableBChanges[] = {
    {38, kAlways,                 C(4, 1)},
    {35, kAlways,                 kNothing},
    {2,  Car({22}),               C(2, 6)},
    {2,  Car({13}, YearIs({1})),  C(2, 6)},
    {36, kAlways,                 C(1, 7)},
    {33, Car({22}, YearIs({1})),  C(3, 1)},
    {6,  Car({22}, YearIs({1})),  C(3, 2)},
    {6,  Variant(YearIsNot({0, 1, 4})), C(3, 7)},
    {6,  Car({2}),                C(3, 7)},
    {6,  kAlways,                 C(3, 1)},
    {34, kAlways,                 kNothing},
    {37, kAlways,                 C(3, 5)},
    {30, Car({22}, YearIs({0})),  C(1, 7)},
    {30, Car({13}, YearIs({1})),  C(1, 7)},
    {30, kAlways,                 C(2, 6)},
};

// The com_red skin (kind 4): these rows before table B.
const Row kTableCChanges[] = {
    {6,  Car({16}),               C(3, 2)},
    {30, Car({11}, YearIs({1})),  C(1, 7)},
    {33, Car({22}, YearIs({1})),  C(3, 2)},
    {33, kAlways,                 C(3, 1)},
};

// Per-model skins: one list per car-type row; ids 12, 26 and 29 come from table A.
const Row kD25_27[] = {
    {0, kAlways, C(4, 1)}, {1, kAlways, C(1, 5)}, {2, kAlways, C(1, 6)}, {6, kAlways, C(3, 7)},
    {8, kAlways, C(1, 8)}, {9, kAlways, C(2, 5)}, {10, kAlways, C(3, 4)}, {11, kAlways, C(3, 3)},
    {13, kAlways, C(1, 2)}, {14, kAlways, C(1, 3)}, {15, kAlways, C(1, 4)},
    {16, kAlways, C(2, 4)}, {17, kAlways, C(2, 3)}, {18, kAlways, C(2, 2)}, {20, kAlways, C(1, 1)},
    {21, kAlways, C(4, 3)}, {22, kAlways, C(4, 2)}, {23, kAlways, C(4, 5)}, {24, kAlways, C(4, 4)},
    {25, kAlways, C(2, 1)}, {30, kAlways, C(1, 7)}, {33, kAlways, C(3, 6)}, {37, kAlways, C(3, 5)},
};
const Row kD26_28_30[] = {
    {8, kAlways, C(1, 8)}, {9, kAlways, C(2, 5)}, {10, kAlways, C(3, 3)}, {11, kAlways, C(3, 4)},
    {13, kAlways, C(1, 2)}, {14, kAlways, C(1, 3)}, {15, kAlways, C(1, 4)},
    {16, kAlways, C(2, 4)}, {17, kAlways, C(2, 3)}, {18, kAlways, C(2, 2)}, {20, kAlways, C(1, 1)},
    {21, kAlways, C(4, 3)}, {22, kAlways, C(4, 2)}, {23, kAlways, C(4, 5)}, {24, kAlways, C(4, 4)},
    {25, kAlways, C(2, 1)}, {30, kAlways, C(1, 6)}, {31, kAlways, C(1, 5)}, {32, kAlways, C(1, 7)},
    {33, kAlways, C(3, 2)}, {37, kAlways, C(3, 5)}, {38, kAlways, C(2, 6)},
};
const Row kD60[] = {
    {6, kAlways, C(3, 7)},
    {13, kAlways, C(1, 2)}, {14, kAlways, C(1, 3)}, {15, kAlways, C(1, 4)},
    {16, kAlways, C(2, 4)}, {17, kAlways, C(2, 3)}, {18, kAlways, C(2, 2)}, {19, kAlways, C(3, 5)},
    {20, kAlways, C(1, 1)},
    {21, kAlways, C(4, 3)}, {22, kAlways, C(4, 2)}, {23, kAlways, C(4, 5)}, {24, kAlways, C(4, 4)},
    {25, kAlways, C(2, 1)}, {30, kAlways, C(1, 6)}, {31, kAlways, C(1, 5)}, {42, kAlways, C(1, 7)},
    {43, kAlways, C(3, 2)},
};
const Row kD65_67[] = {
    {8, kAlways, C(3, 2)}, {9, kAlways, C(2, 6)},
    {13, kAlways, C(1, 2)}, {14, kAlways, C(1, 3)}, {15, kAlways, C(1, 4)}, {16, kAlways, C(2, 4)},
    {20, kAlways, C(1, 1)},
    {21, kAlways, C(4, 3)}, {22, kAlways, C(4, 2)}, {23, kAlways, C(4, 5)}, {24, kAlways, C(4, 4)},
    {25, kAlways, C(2, 1)}, {31, kAlways, C(1, 5)}, {32, kAlways, C(1, 6)}, {33, kAlways, C(3, 5)},
    {41, kAlways, C(1, 7)},
};
const Row kD68[] = {
    {8, kAlways, C(1, 8)}, {9, kAlways, C(2, 5)}, {10, kAlways, C(3, 4)}, {11, kAlways, C(3, 3)},
    {13, kAlways, C(1, 2)}, {14, kAlways, C(1, 3)}, {15, kAlways, C(1, 4)}, {16, kAlways, C(2, 4)},
    {20, kAlways, C(1, 1)},
    {21, kAlways, C(4, 3)}, {22, kAlways, C(4, 2)}, {23, kAlways, C(4, 5)}, {24, kAlways, C(4, 4)},
    {25, kAlways, C(2, 1)}, {30, kAlways, C(1, 6)}, {31, kAlways, C(1, 5)},
    {32, Year(YearIs({1})), C(1, 9)}, {32, kAlways, C(1, 7)},
    {33, kAlways, C(3, 2)}, {38, kAlways, C(2, 6)}, {41, kAlways, C(2, 3)}, {44, kAlways, C(3, 5)},
};
const Row kD70[] = {
    {13, kAlways, C(1, 2)}, {14, kAlways, C(1, 3)}, {15, kAlways, C(1, 4)}, {16, kAlways, C(2, 4)},
    {20, kAlways, C(1, 1)},
    {21, kAlways, C(4, 3)}, {22, kAlways, C(4, 2)}, {23, kAlways, C(4, 5)}, {24, kAlways, C(4, 4)},
    {30, kAlways, C(1, 6)}, {31, kAlways, C(1, 5)}, {32, kAlways, C(1, 7)}, {33, kAlways, C(3, 2)},
    {38, kAlways, C(2, 6)}, {39, kAlways, C(2, 5)}, {40, kAlways, C(1, 8)}, {41, kAlways, C(2, 3)},
};
const Row kD22_23_24[] = {
    {0, kAlways, C(4, 1)}, {6, kAlways, Pair(3)}, {7, kAlways, Pair(6)},
    {8, kAlways, C(1, 8)}, {9, kAlways, C(2, 5)}, {10, kAlways, kArrow1}, {11, kAlways, kArrow2},
    {13, kAlways, C(1, 2)}, {14, kAlways, C(1, 3)}, {15, kAlways, C(1, 4)},
    {16, kAlways, C(2, 4)}, {17, kAlways, C(2, 3)}, {18, kAlways, C(2, 2)}, {19, kAlways, Pair(4)},
    {20, kAlways, C(1, 1)}, {21, kAlways, C(4, 3)}, {22, kAlways, C(4, 2)},
    {23, kAlways, C(4, 5)}, {24, kAlways, C(4, 4)},  // table A's rows for car types up to 30
    {25, kAlways, C(2, 1)}, {27, kAlways, C(2, 7)}, {30, kAlways, Pair(1)}, {31, kAlways, Pair(0)},
    {32, kAlways, Pair(2)}, {33, kAlways, Pair(5)}, {34, kAlways, C(3, 1)}, {35, kAlways, C(1, 5)},
};

// A car-type row of the per-model table: the rows apply when either condition holds.
struct ModelRow {
    std::array<When, 2> cars;
    std::span<const Row> rows;
};
const When kNoCar{false, {}, kAnyYear, kAnyYear};
const ModelRow kTableD[] = {
    {{Car({25, 27}),                              kNoCar},        kD25_27},
    {{Car({26, 28, 29, 30, 61, 62, 63, 66}),      kNoCar},        kD26_28_30},
    {{Car({60}),                                  kNoCar},        kD60},
    {{Car({65, 67}),                              kNoCar},        kD65_67},
    {{Car({68}),                                  kNoCar},        kD68},
    {{Car({70}),                                  kNoCar},        kD70},
    {{Car({22}, YearIs({2, 4, 6})),               Car({23, 24})}, kD22_23_24},
};
// The rows every per-model skin shares with table A.
const Row kTableDCommon[] = {
    {12, kAlways, kCycle},
    {26, kAlways, kHide},
    {29, kAlways, kClose},
};
// clang-format on

// The first row of the first table that has a holding row for the id.
const ButtonCommand* Find(std::span<const Row> rows, const ButtonContext& ctx, int nId) {
    for (const Row& row : rows)
        if (row.nId == nId && row.when.Holds(ctx)) return &row.cmd;
    return nullptr;
}

ButtonCommand Lookup(std::initializer_list<std::span<const Row>> tables, const ButtonContext& ctx,
                     int nId) {
    for (std::span<const Row> rows : tables)
        if (const ButtonCommand* cmd = Find(rows, ctx, nId)) return *cmd;
    return kNothing;
}

ButtonCommand PerModel(const ButtonContext& ctx, int nId) {
    if (const ButtonCommand* cmd = Find(kTableDCommon, ctx, nId)) return *cmd;
    for (const ModelRow& model : kTableD)
        if (model.cars[0].Holds(ctx) || model.cars[1].Holds(ctx))
            return Lookup({model.rows}, ctx, nId);
    return kNothing;
}

}  // namespace

ButtonCommand ButtonActionOf(const ButtonContext& ctx, int nId, const ModelPairs& pairs) {
    ButtonCommand cmd;
    switch (ctx.nLayoutKind) {
        case kKindComBlue:
            cmd = Lookup({kTableA}, ctx, nId);
            break;
        case kKindRed:
        case kKindStarex:
        case kKindTucsan:
            cmd = Lookup({kTableBChanges, kTableA}, ctx, nId);
            break;
        case kKindComRed:
            cmd = Lookup({kTableCChanges, kTableBChanges, kTableA}, ctx, nId);
            break;
        default:
            cmd = PerModel(ctx, nId);
            break;
    }
    if (cmd.action == TouchAction::ModelPair) {
        if (cmd.nPair >= pairs.size()) return kNothing;
        cmd.action = TouchAction::Command;
        cmd.nGroup = pairs[cmd.nPair].nGroup;
        cmd.nCode = pairs[cmd.nPair].nCode;
    }
    return cmd;
}

}  // namespace ui
