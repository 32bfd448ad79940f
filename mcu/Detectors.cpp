#include "mcu/Detectors.h"

#include "mcu/DetectorTable.h"

namespace mcu {

namespace {

// Shared pieces of the media-screen table.
constexpr Probe kTail = Eq({1939, 1955}, {0xFF, 0x00});
constexpr Probe kMedia48 =
    Eq({2034, 2035, 2036, 2354, 2355, 2674, 2675}, {0xFC, 0x04, 0x04, 0xFF, 0x08, 0x1F, 0x00});
constexpr ByteTest kMedia22OtherYears =
    (Eq({682, 1002, 1322}, {0xFE, 0x01, 0xDF}) | Eq({682, 1002, 1322}, {0x9E, 0x7F, 0xDE})) &
    Eq({1939}, {0xFF}) & Eq({1947}, {0x00});
constexpr ByteTest kMedia1021 = (Eq({1021}, {0x3F}) | Eq({1021}, {0x80})) & kTail;

// Shared piece of the AUX table.
constexpr Probe kAux23 = EqRange(379, 387, {0x7F, 0x0F, 0x03, 0x31, 0x31, 0x03, 0x0F, 0x7F, 0xFF});

// clang-format off
constexpr DetectorRow kPopupRows[] = {
    {Cars(1, 11, 12),                                       Eq({737, 738}, {0xE0, 0xF0}) | Eq({739, 740}, {0xF0, 0xF0})},
    {Cars(2),                                               Eq({1058, 1059}, {0xC0, 0xE0}) | Eq({1060, 1061}, {0xE0, 0xE0})},
    {Cars(4, 8),                                            Eq({728, 729}, {0xC0, 0xE0}) | Eq({730, 731}, {0xE0, 0xE0})},
    {Cars(5, 9, 19) | Cars(7).UnlessMcu(1) | Cars(22).WithYear(1),
                                                            Eq({737, 738}, {0xF8, 0xF8}) | Eq({739, 740}, {0xF8, 0x70})},
    {Cars(7).WithMcu(1),                                    Eq({739, 740}, {0xF8, 0xF8}) | Eq({741, 742}, {0xF8, 0x70})},
    {Cars(6, 13, 14),                                       Eq({730, 731}, {0xF8, 0xF8}) | Eq({732, 733}, {0xF8, 0x70})},
    {Cars(16),                                              Eq({1299, 1300, 1619, 1620}, {0x62, 0x3E, 0x78, 0xF8})},
    {Cars(21) | Cars(22).WithYear(5),                       Eq({1051, 1052, 1053, 1054}, {0x0E, 0x11, 0x24, 0x2A})},
    {Cars(22).WithYear(2, 4, 6),                            Eq({1629, 1630, 1949, 1950}, {0x62, 0x3E, 0x78, 0xF8})},
    {Cars(22).WithYear(3),                                  Eq({1629, 1630, 1949, 1950}, {0x31, 0x1F, 0x3C, 0x7C})},
    {Cars(31),                                              Eq({3628, 3629}, {0xF4, 0xF4}) | Eq({3630, 3631}, {0xF4, 0xF4})},
    {Cars(32),                                              Eq({790, 791}, {0xC0, 0xE0}) | Eq({792, 793}, {0xE0, 0xC0})},
    {Cars(33),                                              Eq({428, 429}, {0x07, 0x07}) | Eq({430, 431}, {0xF7, 0xF7})},
    {Cars(36),                                              Eq({434, 435}, {0x0A, 0x11}) | Eq({436, 437}, {0x04, 0x6A})},
    {Cars(37),                                              Eq({808, 809}, {0x0A, 0x11}) | Eq({810, 811}, {0x04, 0x6A})},
    {Cars(40),                                              Eq({787, 788}, {0x0A, 0x11}) | Eq({789, 790}, {0x04, 0x6A})},
    {Cars(41),                                              Eq({730, 731}, {0x30, 0x78}) | Eq({732, 733}, {0x78, 0x30})},
    {Cars(42),                                              Eq({751, 752}, {0x0A, 0x11}) | Eq({753, 754}, {0x04, 0x6A})},
    {Cars(43),                                              Eq({779, 780}, {0x0A, 0x11}) | Eq({781, 782}, {0x04, 0x6A})},
    {Cars(44),                                              Eq({431, 432}, {0x30, 0x78}) | Eq({433, 434}, {0x78, 0x30})},
    {Cars(46),                                              Eq({456, 457}, {0x0A, 0x11}) | Eq({458, 459}, {0x04, 0x6A})},
    {Cars(49),                                              Eq({569, 570, 889, 890}, {0x40, 0x20, 0x41, 0x02})},
};

constexpr DetectorRow kMediaRows[] = {
    {Cars(2),               (Eq({1006, 1008}, {0x7F, 0x7F}) | Eq({1006, 1008}, {0x77, 0x77})) & kTail},
    {Cars(3, 64),           (Eq({686, 688}, {0x7F, 0x7F}) | Eq({686, 688}, {0x77, 0x77})) & kTail},
    {Cars(4, 8),            (Eq({676, 678}, {0x7F, 0x7F}) | Eq({677, 678}, {0x77, 0x77})) & Eq({1931}, {0xFF}) & Eq({1627}, {0x00})},
    {Cars(5, 9, 10, 19),    Eq({1011, 1012}, {0xFF, 0xFF}) & kTail},
    {Cars(6, 14),           (Eq({999, 1001}, {0x7F, 0x7F}) | Eq({999, 1001}, {0x77, 0x77})) & Eq({1932}, {0xFF}) & Eq({1949}, {0x00})},
    {Cars(7).WithYear(2),   kMedia22OtherYears},
    {Cars(7),               kMedia1021},
    {Cars(11),              (Eq({1010}, {0xFF}) | Eq({1010}, {0xE0})) & Eq({1940}, {0xFF}) & Eq({1957}, {0x00})},
    {Cars(13),              (Eq({1014}, {0x3F}) | Eq({1014}, {0x80})) & Eq({1932}, {0xFF}) & Eq({1950}, {0x00})},
    {Cars(16),              (Eq({664, 665, 666}, {0x0F, 0xC3, 0xF0}) | Eq({350, 351, 670}, {0x7E, 0x3E, 0x80})) & Eq({1929}, {0xFF}) & Eq({1933}, {0x00})},
    {Cars(20),              Eq({1012, 1013}, {0xFF, 0xFF}) & kTail},
    {Cars(21) | Cars(22).WithYear(5),
                            Eq({1011, 1012, 1939}, {0xFF, 0xFF, 0xFF}) & Eq({2275}, {0x00})},
    {Cars(22).WithYear(1),  kMedia1021},
    {Cars(22).WithYear(3),  (Eq({682, 1002, 1322}, {0xFF, 0x80, 0x6F}) | Eq({682, 1002, 1322}, {0xCF, 0x3F, 0x6F})) & Eq({1939}, {0xFF}) & Eq({1947}, {0x00})},
    {Cars(22),              kMedia22OtherYears},
    {Cars(24),              Eq({3045, 3046, 3047, 3365, 3366, 3367}, {0xFE, 0xF0, 0x00, 0x01, 0x07, 0x0F}) | kMedia48},
    {Cars(48),              kMedia48},
    {Cars(49),              Eq({2079, 2080, 1759, 1761}, {0xFF, 0x01, 0xC0, 0x80}) | Eq({2085, 2086, 1765, 1767}, {0xFF, 0x01, 0xC0, 0x80})},
};

constexpr DetectorRow kAuxRows[] = {
    {Cars(Range(0, 2), Range(4, 6), Range(8, 14), Range(17, 21), 26, Range(28, 30)),
        Eq({680, 688, 700}, {0x0F, 0x0F, 0xEF}) | Eq({672, 681, 692}, {0xEF, 0x0F, 0xEF}) |
        Eq({351, 360, 371}, {0x0F, 0x0F, 0xEF}) | Eq({360, 368, 380}, {0x2F, 0x1E, 0xEF}) |
        Eq({680, 688, 700}, {0x1E, 0x1E, 0xDE}) | Eq({680, 688, 700}, {0xDE, 0x1E, 0xDE}) |
        Eq({680, 688, 699}, {0x0F, 0x0F, 0xEF}) | Eq({680, 688, 700}, {0xEF, 0x0F, 0x3F}) |
        Eq({680, 688, 700}, {0xF7, 0x07, 0xE7}) | Eq({680, 688, 700}, {0xF7, 0x07, 0xF7}) |
        Eq({681, 688, 700}, {0x87, 0x0F, 0xE7}) | Eq({681, 688, 700}, {0xC7, 0x0F, 0xF7})},
    {Cars(3),                                       Eq({688, 689}, {0xC0, 0x80}) | Eq({690, 691}, {0x3F, 0x7F})},
    {Cars(7).WithYear(2),                           Eq({687, 1007, 1327}, {0x1E, 0x00, 0x1F})},
    {Cars(7) | Cars(22).WithYear(1, 3).OrYearFrom(7),
                                                    FewerThanTwoOf({676, 677, 678}, 0xFF) & (Eq({681}, {0x8F}) | Eq({682}, {0x1F}))},
    {Cars(15),                                      Eq({672, 673}, {0xEE, 0xE8}) | Eq({674, 675}, {0x01, 0x7D})},
    {Cars(16),                                      Eq({356, 357, 676, 677, 678}, {0xFE, 0x1E, 0xFF, 0x00, 0x00})},
    {Cars(22).WithYear(0, 2, 4, 6),                 Eq({686, 687, 1006, 1007, 1008}, {0xFE, 0x1E, 0xFF, 0x00, 0x00})},
    {Cars(22).WithYear(5),                          Eq({680, 688, 699}, {0x0F, 0x0F, 0xEF})},
    {Cars(23),                                      kAux23},
    {Cars(24),                                      Eq({374, 375, 694, 695}, {0x60, 0xE0, 0x00, 0xFF}) | kAux23},
    {Cars(25, 27),                                  Eq({361, 681, 1001}, {0x78, 0x40, 0x3F})},
    {Cars(31),                                      Eq({440, 441}, {0x7E, 0x3C}) | Eq({442, 444}, {0x7E, 0xE7})},
    {Cars(32),                                      Eq({676, 677}, {0x03, 0x03}) | Eq({720, 721}, {0x83, 0xE3})},
    {Cars(33),                                      Eq({773, 774}, {0x80, 0x00}) | Eq({775, 776}, {0x00, 0x7F})},
    {Cars(34),                                      AtMostOneOf({781, 782, 783}, {0x00, 0xFF})},
    {Cars(35, 38),                                  Eq({360, 361}, {0x9F, 0x87}) | Eq({362, 363}, {0xE1, 0xF0})},
    {Cars(36),                                      Eq({352, 353}, {0x1F, 0x07}) | Eq({354, 355}, {0x01, 0xC0})},
    {Cars(37),                                      Eq({760, 761}, {0xC0, 0xF0}) | Eq({762, 763}, {0xF8, 0xF0})},
    {Cars(39),                                      Eq({782, 783}, {0x07, 0x01}) | Eq({784, 785}, {0x80, 0x98})},
    {Cars(40),                                      Eq({704, 705}, {0x1F, 0x00}) | Eq({706, 707}, {0x80, 0xE0})},
    {Cars(41),                                      Eq({686, 687}, {0xC7, 0xE3}) | Eq({688, 689}, {0xF8, 0xFC})},
    {Cars(42),                                      Eq({687, 688}, {0xE0, 0x80}) | Eq({689, 690}, {0x00, 0x1F})},
    {Cars(43),                                      Eq({712, 713}, {0xE0, 0x80}) | Eq({714, 715}, {0x00, 0x1F})},
    {Cars(44),                                      Eq({364, 365}, {0xF7, 0xF7}) | Eq({366, 367}, {0xF6, 0xF0})},
    {Cars(45),                                      Eq({684, 685}, {0xE0, 0xF9}) | Eq({686, 687}, {0x7F, 0x1F})},
    {Cars(46),                                      Eq({392, 393}, {0xE0, 0x80}) | Eq({394, 395}, {0x00, 0x1F})},
    {Cars(47),                                      Eq({367, 368}, {0xE0, 0x80}) | Eq({369, 370}, {0x00, 0x1F})},
    {Cars(49),                                      Eq({344, 345, 664, 665}, {0x3F, 0x0F, 0x70, 0x7C})},
};

// The idle rule; car types without a row take the frame's idle flag.
constexpr DetectorRow kIdleRows[] = {
    {Cars(Range(2, 4), 8, 9, 11, 16, 19, 21, 22, 36, 37, 40, 42, 43, Range(46, 48), 64) | Cars(5).WithYear(2),
                            AllAre({680, 688, 700}, 0x00)},
    {Cars(24, 25, 27),      AllAre({326, 328, 330}, 0x00)},
    {Cars(31),              AllAre({723, 724, 725}, 0x00)},
    {Cars(34),              AllAre({1000, 1008, 1020}, 0x00)},
    {Cars(23),              AllAre({1108, 1109, 1110, 1428, 1429, 1430}, 0x07)},
};
// clang-format on

constexpr Pick kAuxInVersionByte = Cars(26, Range(28, 30), Range(60, 63), Range(65, 68), 70);

static_assert(IsWellFormed(kPopupRows));
static_assert(IsWellFormed(kMediaRows));
static_assert(IsWellFormed(kAuxRows));
static_assert(IsWellFormed(kIdleRows));
static_assert(kAuxInVersionByte.bWellFormed);

}  // namespace

bool DetectPopup(const CarModel& model, ShownPlane shown) {
    return RunTable(kPopupRows, model, shown);
}

bool DetectMediaScreen(const CarModel& model, ShownPlane shown) {
    return RunTable(kMediaRows, model, shown);
}

bool DetectAux(const CarModel& model, ShownPlane shown) {
    return RunTable(kAuxRows, model, shown);
}

bool IdleByRule(const CarModel& model, ShownPlane shown, bool frameIdle) {
    const DetectorRow* row = FindRow(kIdleRows, model);
    return row != nullptr ? row->test.Passes(shown) : frameIdle;
}

bool AuxInVersionByte(int32_t carType) {
    return kAuxInVersionByte.HasCar(carType);
}

}  // namespace mcu
