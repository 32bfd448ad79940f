// Every row of every detector table, each alternative of a row on its own: a shown plane that
// matches (for every car model the row names) and the same plane missing by one byte. Car
// models next to a row ("not for") and car models of no row must not match.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <string>
#include <vector>

#include "mcu/Detectors.h"

using mcu::CarModel;

namespace {

enum class Detector { kPopup, kMedia, kAux, kIdle };

struct Set {
    int at;
    int value;
};

struct RowCase {
    const char* row;
    Detector detector;
    std::vector<CarModel> models;
    std::vector<Set> bytes;  // every other byte of the plane is 0
    Set spoil;               // one byte that makes it miss
    std::vector<CarModel> notFor = {};
};

using Plane = std::array<uint8_t, mcu::kPlaneBytes>;

Plane MakePlane(const std::vector<Set>& bytes) {
    Plane plane{};
    for (const Set& s : bytes) plane[size_t(s.at)] = uint8_t(s.value);
    return plane;
}

// The idle rule takes the frame's idle flag for car types without a rule: a match is checked
// with the flag clear and a miss with it set, so only the picture can give the answer.
bool Detect(Detector detector, const CarModel& model, const Plane& plane, bool frameIdle) {
    switch (detector) {
        case Detector::kPopup:
            return mcu::DetectPopup(model, plane);
        case Detector::kMedia:
            return mcu::DetectMediaScreen(model, plane);
        case Detector::kAux:
            return mcu::DetectAux(model, plane);
        case Detector::kIdle:
            return mcu::IdleByRule(model, plane, frameIdle);
    }
    return false;
}

std::string Describe(const CarModel& m) {
    return "car " + std::to_string(m.carType) + " year " + std::to_string(m.carYear) + " mcu " +
           std::to_string(m.mcuType);
}

constexpr Detector P = Detector::kPopup;
constexpr Detector M = Detector::kMedia;
constexpr Detector A = Detector::kAux;
constexpr Detector I = Detector::kIdle;

CarModel Car(int type, int year = 0, int mcuType = 0) {
    return {type, year, mcuType};
}

// clang-format off
const std::vector<RowCase> kRows = {
    // Pop-up detector.
    {"1, 11, 12 / first",  P, {Car(1), Car(11), Car(12)}, {{737, 0xE0}, {738, 0xF0}}, {737, 0xE1}},
    {"1, 11, 12 / second", P, {Car(1)}, {{739, 0xF0}, {740, 0xF0}}, {740, 0x00}},
    {"2 / first",          P, {Car(2)}, {{1058, 0xC0}, {1059, 0xE0}}, {1059, 0x00}},
    {"2 / second",         P, {Car(2)}, {{1060, 0xE0}, {1061, 0xE0}}, {1060, 0xE1}},
    {"4, 8 / first",       P, {Car(4), Car(8)}, {{728, 0xC0}, {729, 0xE0}}, {728, 0x00}},
    {"4, 8 / second",      P, {Car(4)}, {{730, 0xE0}, {731, 0xE0}}, {731, 0xE1}},
    {"5, 9, 19; 7 unless MCU 1; 22 year 1 / first", P,
        {Car(5), Car(9), Car(19), Car(7, 0, 0), Car(7, 3, 2), Car(22, 1)},
        {{737, 0xF8}, {738, 0xF8}}, {738, 0xF0}, {Car(7, 0, 1), Car(22, 0), Car(22, 2)}},
    {"5, 9, 19; 7 unless MCU 1; 22 year 1 / second", P, {Car(5)}, {{739, 0xF8}, {740, 0x70}}, {739, 0x00}},
    {"7 with MCU 1 / first",  P, {Car(7, 0, 1), Car(7, 2, 1)}, {{739, 0xF8}, {740, 0xF8}}, {740, 0x00}, {Car(7, 0, 0)}},
    {"7 with MCU 1 / second", P, {Car(7, 0, 1)}, {{741, 0xF8}, {742, 0x70}}, {742, 0x71}},
    {"6, 13, 14 / first",  P, {Car(6), Car(13), Car(14)}, {{730, 0xF8}, {731, 0xF8}}, {730, 0x00}},
    {"6, 13, 14 / second", P, {Car(6)}, {{732, 0xF8}, {733, 0x70}}, {733, 0x00}},
    {"16",                 P, {Car(16)}, {{1299, 0x62}, {1300, 0x3E}, {1619, 0x78}, {1620, 0xF8}}, {1620, 0x00}},
    {"21; 22 year 5",      P, {Car(21), Car(22, 5)}, {{1051, 0x0E}, {1052, 0x11}, {1053, 0x24}, {1054, 0x2A}}, {1051, 0x0F}, {Car(22, 4)}},
    {"22 year 2, 4, 6",    P, {Car(22, 2), Car(22, 4), Car(22, 6)}, {{1629, 0x62}, {1630, 0x3E}, {1949, 0x78}, {1950, 0xF8}}, {1630, 0x00}, {Car(22, 3), Car(22, 7), Car(22, 0)}},
    {"22 year 3",          P, {Car(22, 3)}, {{1629, 0x31}, {1630, 0x1F}, {1949, 0x3C}, {1950, 0x7C}}, {1950, 0x00}, {Car(22, 2)}},
    {"31 / first",         P, {Car(31)}, {{3628, 0xF4}, {3629, 0xF4}}, {3628, 0x00}},
    {"31 / second",        P, {Car(31)}, {{3630, 0xF4}, {3631, 0xF4}}, {3631, 0xF5}},
    {"32 / first",         P, {Car(32)}, {{790, 0xC0}, {791, 0xE0}}, {791, 0x00}},
    {"32 / second",        P, {Car(32)}, {{792, 0xE0}, {793, 0xC0}}, {792, 0x00}},
    {"33 / first",         P, {Car(33)}, {{428, 0x07}, {429, 0x07}}, {429, 0x00}},
    {"33 / second",        P, {Car(33)}, {{430, 0xF7}, {431, 0xF7}}, {430, 0x00}},
    {"36 / first",         P, {Car(36)}, {{434, 0x0A}, {435, 0x11}}, {435, 0x00}},
    {"36 / second",        P, {Car(36)}, {{436, 0x04}, {437, 0x6A}}, {436, 0x00}},
    {"37 / first",         P, {Car(37)}, {{808, 0x0A}, {809, 0x11}}, {808, 0x00}},
    {"37 / second",        P, {Car(37)}, {{810, 0x04}, {811, 0x6A}}, {811, 0x00}},
    {"40 / first",         P, {Car(40)}, {{787, 0x0A}, {788, 0x11}}, {788, 0x00}},
    {"40 / second",        P, {Car(40)}, {{789, 0x04}, {790, 0x6A}}, {789, 0x00}},
    {"41 / first",         P, {Car(41)}, {{730, 0x30}, {731, 0x78}}, {731, 0x00}},
    {"41 / second",        P, {Car(41)}, {{732, 0x78}, {733, 0x30}}, {732, 0x00}},
    {"42 / first",         P, {Car(42)}, {{751, 0x0A}, {752, 0x11}}, {751, 0x00}},
    {"42 / second",        P, {Car(42)}, {{753, 0x04}, {754, 0x6A}}, {754, 0x00}},
    {"43 / first",         P, {Car(43)}, {{779, 0x0A}, {780, 0x11}}, {780, 0x00}},
    {"43 / second",        P, {Car(43)}, {{781, 0x04}, {782, 0x6A}}, {781, 0x00}},
    {"44 / first",         P, {Car(44)}, {{431, 0x30}, {432, 0x78}}, {431, 0x00}},
    {"44 / second",        P, {Car(44)}, {{433, 0x78}, {434, 0x30}}, {434, 0x00}},
    {"46 / first",         P, {Car(46)}, {{456, 0x0A}, {457, 0x11}}, {457, 0x00}},
    {"46 / second",        P, {Car(46)}, {{458, 0x04}, {459, 0x6A}}, {458, 0x00}},
    {"49",                 P, {Car(49)}, {{569, 0x40}, {570, 0x20}, {889, 0x41}, {890, 0x02}}, {889, 0x00}},

    // Media-screen detector ("tail": 1939 = FF and 1955 = 00).
    {"2 / first",          M, {Car(2)}, {{1006, 0x7F}, {1008, 0x7F}, {1939, 0xFF}}, {1008, 0x7E}},
    {"2 / second",         M, {Car(2)}, {{1006, 0x77}, {1008, 0x77}, {1939, 0xFF}}, {1939, 0xFE}},
    {"2 / tail",           M, {Car(2)}, {{1006, 0x77}, {1008, 0x77}, {1939, 0xFF}}, {1955, 0x01}},
    {"3, 64 / first",      M, {Car(3), Car(64)}, {{686, 0x7F}, {688, 0x7F}, {1939, 0xFF}}, {686, 0x00}},
    {"3, 64 / second",     M, {Car(3)}, {{686, 0x77}, {688, 0x77}, {1939, 0xFF}}, {1955, 0x01}},
    {"4, 8 / first",       M, {Car(4), Car(8)}, {{676, 0x7F}, {678, 0x7F}, {1931, 0xFF}}, {1627, 0x01}},
    {"4, 8 / second",      M, {Car(4)}, {{677, 0x77}, {678, 0x77}, {1931, 0xFF}}, {1931, 0x00}},
    {"5, 9, 10, 19",       M, {Car(5), Car(9), Car(10), Car(19)}, {{1011, 0xFF}, {1012, 0xFF}, {1939, 0xFF}}, {1012, 0xFE}},
    {"6, 14 / first",      M, {Car(6), Car(14)}, {{999, 0x7F}, {1001, 0x7F}, {1932, 0xFF}}, {1949, 0x01}},
    {"6, 14 / second",     M, {Car(6)}, {{999, 0x77}, {1001, 0x77}, {1932, 0xFF}}, {999, 0x76}},
    {"7 year 2 and 22 other years / first", M,
        {Car(7, 2), Car(22, 0), Car(22, 2), Car(22, 4), Car(22, 6), Car(22, 7), Car(22, -1)},
        {{682, 0xFE}, {1002, 0x01}, {1322, 0xDF}, {1939, 0xFF}}, {1947, 0x01},
        {Car(7, 0), Car(22, 1), Car(22, 3), Car(22, 5)}},
    {"7 year 2 and 22 other years / second", M, {Car(7, 2), Car(22, 0)},
        {{682, 0x9E}, {1002, 0x7F}, {1322, 0xDE}, {1939, 0xFF}}, {1322, 0x00}},
    {"7 otherwise and 22 year 1 / first", M, {Car(7, 0), Car(7, 1), Car(7, 3), Car(22, 1)},
        {{1021, 0x3F}, {1939, 0xFF}}, {1021, 0x3E}, {Car(7, 2), Car(22, 0)}},
    {"7 otherwise and 22 year 1 / second", M, {Car(7, 0), Car(22, 1)}, {{1021, 0x80}, {1939, 0xFF}}, {1939, 0x00}},
    {"11 / first",         M, {Car(11)}, {{1010, 0xFF}, {1940, 0xFF}}, {1957, 0x01}},
    {"11 / second",        M, {Car(11)}, {{1010, 0xE0}, {1940, 0xFF}}, {1940, 0x00}},
    {"13 / first",         M, {Car(13)}, {{1014, 0x3F}, {1932, 0xFF}}, {1950, 0x01}},
    {"13 / second",        M, {Car(13)}, {{1014, 0x80}, {1932, 0xFF}}, {1014, 0x81}},
    {"16 / first",         M, {Car(16)}, {{664, 0x0F}, {665, 0xC3}, {666, 0xF0}, {1929, 0xFF}}, {666, 0xF1}},
    {"16 / second",        M, {Car(16)}, {{350, 0x7E}, {351, 0x3E}, {670, 0x80}, {1929, 0xFF}}, {1933, 0x01}},
    {"20",                 M, {Car(20)}, {{1012, 0xFF}, {1013, 0xFF}, {1939, 0xFF}}, {1013, 0x00}},
    {"21; 22 year 5",      M, {Car(21), Car(22, 5)}, {{1011, 0xFF}, {1012, 0xFF}, {1939, 0xFF}}, {2275, 0x01}, {Car(22, 4)}},
    {"22 year 3 / first",  M, {Car(22, 3)}, {{682, 0xFF}, {1002, 0x80}, {1322, 0x6F}, {1939, 0xFF}}, {1947, 0x01}, {Car(22, 2)}},
    {"22 year 3 / second", M, {Car(22, 3)}, {{682, 0xCF}, {1002, 0x3F}, {1322, 0x6F}, {1939, 0xFF}}, {682, 0xCE}},
    {"24 / own",           M, {Car(24)}, {{3045, 0xFE}, {3046, 0xF0}, {3365, 0x01}, {3366, 0x07}, {3367, 0x0F}}, {3047, 0x01}, {Car(48)}},
    {"24 / as 48",         M, {Car(24), Car(48)}, {{2034, 0xFC}, {2035, 0x04}, {2036, 0x04}, {2354, 0xFF}, {2355, 0x08}, {2674, 0x1F}}, {2675, 0x01}},
    {"48",                 M, {Car(48)}, {{2034, 0xFC}, {2035, 0x04}, {2036, 0x04}, {2354, 0xFF}, {2355, 0x08}, {2674, 0x1F}}, {2034, 0x00}},
    {"49 / first",         M, {Car(49)}, {{2079, 0xFF}, {2080, 0x01}, {1759, 0xC0}, {1761, 0x80}}, {1761, 0x00}},
    {"49 / second",        M, {Car(49)}, {{2085, 0xFF}, {2086, 0x01}, {1765, 0xC0}, {1767, 0x80}}, {2086, 0x00}},

    // AUX detector.
    {"0-2, 4-6, 8-14, 17-21, 26, 28-30 / 1", A,
        {Car(0), Car(1), Car(2), Car(4), Car(5), Car(6), Car(8), Car(9), Car(10), Car(11), Car(12),
         Car(13), Car(14), Car(17), Car(18), Car(19), Car(20), Car(21), Car(26), Car(28), Car(29), Car(30)},
        {{680, 0x0F}, {688, 0x0F}, {700, 0xEF}}, {700, 0x00},
        {Car(3), Car(7), Car(15), Car(16), Car(22), Car(27), Car(31)}},
    {"0-2, ... / 2",  A, {Car(0)}, {{672, 0xEF}, {681, 0x0F}, {692, 0xEF}}, {672, 0x00}},
    {"0-2, ... / 3",  A, {Car(0)}, {{351, 0x0F}, {360, 0x0F}, {371, 0xEF}}, {360, 0x00}},
    {"0-2, ... / 4",  A, {Car(0)}, {{360, 0x2F}, {368, 0x1E}, {380, 0xEF}}, {380, 0x00}},
    {"0-2, ... / 5",  A, {Car(0)}, {{680, 0x1E}, {688, 0x1E}, {700, 0xDE}}, {680, 0x00}},
    {"0-2, ... / 6",  A, {Car(0)}, {{680, 0xDE}, {688, 0x1E}, {700, 0xDE}}, {688, 0x00}},
    {"0-2, ... / 7",  A, {Car(0)}, {{680, 0x0F}, {688, 0x0F}, {699, 0xEF}}, {699, 0x00}},
    {"0-2, ... / 8",  A, {Car(0)}, {{680, 0xEF}, {688, 0x0F}, {700, 0x3F}}, {700, 0x00}},
    {"0-2, ... / 9",  A, {Car(0)}, {{680, 0xF7}, {688, 0x07}, {700, 0xE7}}, {688, 0x00}},
    {"0-2, ... / 10", A, {Car(0)}, {{680, 0xF7}, {688, 0x07}, {700, 0xF7}}, {680, 0x00}},
    {"0-2, ... / 11", A, {Car(0)}, {{681, 0x87}, {688, 0x0F}, {700, 0xE7}}, {681, 0x00}},
    {"0-2, ... / 12", A, {Car(30)}, {{681, 0xC7}, {688, 0x0F}, {700, 0xF7}}, {700, 0x00}},
    {"3 / first",     A, {Car(3)}, {{688, 0xC0}, {689, 0x80}}, {689, 0x00}},
    {"3 / second",    A, {Car(3)}, {{690, 0x3F}, {691, 0x7F}}, {690, 0x00}},
    {"7 year 2",      A, {Car(7, 2)}, {{687, 0x1E}, {1327, 0x1F}}, {1007, 0x01}, {Car(7, 0)}},
    {"7 other years; 22 year 1, 3, 7+ / first", A,
        {Car(7, 0), Car(7, 1), Car(7, 3), Car(22, 1), Car(22, 3), Car(22, 7), Car(22, 9)},
        {{681, 0x8F}}, {681, 0x8E}, {Car(7, 2), Car(22, 0), Car(22, 2), Car(22, 5)}},
    {"7 other years; ... / second, one FF", A, {Car(7, 0), Car(22, 1)},
        {{682, 0x1F}, {676, 0xFF}}, {677, 0xFF}},
    {"15 / first",    A, {Car(15)}, {{672, 0xEE}, {673, 0xE8}}, {673, 0x00}},
    {"15 / second",   A, {Car(15)}, {{674, 0x01}, {675, 0x7D}}, {674, 0x00}},
    {"16",            A, {Car(16)}, {{356, 0xFE}, {357, 0x1E}, {676, 0xFF}}, {678, 0x01}},
    {"22 year 0, 2, 4, 6", A, {Car(22, 0), Car(22, 2), Car(22, 4), Car(22, 6)},
        {{686, 0xFE}, {687, 0x1E}, {1006, 0xFF}}, {1007, 0x01}, {Car(22, 1), Car(22, 5), Car(22, 8)}},
    {"22 year 5",     A, {Car(22, 5)}, {{680, 0x0F}, {688, 0x0F}, {699, 0xEF}}, {699, 0x00}, {Car(22, 4)}},
    {"23",            A, {Car(23), Car(24)},
        {{379, 0x7F}, {380, 0x0F}, {381, 0x03}, {382, 0x31}, {383, 0x31}, {384, 0x03}, {385, 0x0F}, {386, 0x7F}, {387, 0xFF}},
        {383, 0x30}},
    {"24 / own",      A, {Car(24)}, {{374, 0x60}, {375, 0xE0}, {695, 0xFF}}, {694, 0x01}, {Car(23)}},
    {"24 / as 23",    A, {Car(24)},
        {{379, 0x7F}, {380, 0x0F}, {381, 0x03}, {382, 0x31}, {383, 0x31}, {384, 0x03}, {385, 0x0F}, {386, 0x7F}, {387, 0xFF}},
        {387, 0x00}},
    {"25, 27",        A, {Car(25), Car(27)}, {{361, 0x78}, {681, 0x40}, {1001, 0x3F}}, {1001, 0x00}, {Car(26)}},
    {"31 / first",    A, {Car(31)}, {{440, 0x7E}, {441, 0x3C}}, {441, 0x00}},
    {"31 / second",   A, {Car(31)}, {{442, 0x7E}, {444, 0xE7}}, {444, 0x00}},
    {"32 / first",    A, {Car(32)}, {{676, 0x03}, {677, 0x03}}, {676, 0x00}},
    {"32 / second",   A, {Car(32)}, {{720, 0x83}, {721, 0xE3}}, {721, 0x00}},
    {"33 / first",    A, {Car(33)}, {{773, 0x80}}, {774, 0x01}},
    {"33 / second",   A, {Car(33)}, {{776, 0x7F}}, {775, 0x01}},
    {"34 / one 00",   A, {Car(34)}, {{781, 0x01}, {782, 0x02}}, {782, 0xFF}},
    {"34 / one FF",   A, {Car(34)}, {{781, 0xFF}, {782, 0x01}, {783, 0x02}}, {783, 0x00}},
    {"35, 38 / first",  A, {Car(35), Car(38)}, {{360, 0x9F}, {361, 0x87}}, {361, 0x00}},
    {"35, 38 / second", A, {Car(35)}, {{362, 0xE1}, {363, 0xF0}}, {362, 0x00}},
    {"36 / first",    A, {Car(36)}, {{352, 0x1F}, {353, 0x07}}, {353, 0x00}},
    {"36 / second",   A, {Car(36)}, {{354, 0x01}, {355, 0xC0}}, {354, 0x00}},
    {"37 / first",    A, {Car(37)}, {{760, 0xC0}, {761, 0xF0}}, {760, 0x00}},
    {"37 / second",   A, {Car(37)}, {{762, 0xF8}, {763, 0xF0}}, {763, 0x00}},
    {"39 / first",    A, {Car(39)}, {{782, 0x07}, {783, 0x01}}, {783, 0x00}},
    {"39 / second",   A, {Car(39)}, {{784, 0x80}, {785, 0x98}}, {784, 0x00}},
    {"40 / first",    A, {Car(40)}, {{704, 0x1F}}, {705, 0x01}},
    {"40 / second",   A, {Car(40)}, {{706, 0x80}, {707, 0xE0}}, {707, 0x00}},
    {"41 / first",    A, {Car(41)}, {{686, 0xC7}, {687, 0xE3}}, {686, 0x00}},
    {"41 / second",   A, {Car(41)}, {{688, 0xF8}, {689, 0xFC}}, {689, 0x00}},
    {"42 / first",    A, {Car(42)}, {{687, 0xE0}, {688, 0x80}}, {688, 0x00}},
    {"42 / second",   A, {Car(42)}, {{690, 0x1F}}, {689, 0x01}},
    {"43 / first",    A, {Car(43)}, {{712, 0xE0}, {713, 0x80}}, {712, 0x00}},
    {"43 / second",   A, {Car(43)}, {{715, 0x1F}}, {714, 0x01}},
    {"44 / first",    A, {Car(44)}, {{364, 0xF7}, {365, 0xF7}}, {365, 0x00}},
    {"44 / second",   A, {Car(44)}, {{366, 0xF6}, {367, 0xF0}}, {366, 0x00}},
    {"45 / first",    A, {Car(45)}, {{684, 0xE0}, {685, 0xF9}}, {685, 0x00}},
    {"45 / second",   A, {Car(45)}, {{686, 0x7F}, {687, 0x1F}}, {686, 0x00}},
    {"46 / first",    A, {Car(46)}, {{392, 0xE0}, {393, 0x80}}, {392, 0x00}},
    {"46 / second",   A, {Car(46)}, {{395, 0x1F}}, {394, 0x01}},
    {"47 / first",    A, {Car(47)}, {{367, 0xE0}, {368, 0x80}}, {368, 0x00}},
    {"47 / second",   A, {Car(47)}, {{370, 0x1F}}, {369, 0x01}},
    {"49",            A, {Car(49)}, {{344, 0x3F}, {345, 0x0F}, {664, 0x70}, {665, 0x7C}}, {664, 0x00}},

    // Idle rule ("all 0" rows match the empty plane).
    {"2-4, 8, 9, ... 64; 5 year 2", I,
        {Car(2), Car(3), Car(4), Car(8), Car(9), Car(11), Car(16), Car(19), Car(21), Car(22),
         Car(36), Car(37), Car(40), Car(42), Car(43), Car(46), Car(47), Car(48), Car(64), Car(5, 2)},
        {}, {688, 0x01}, {Car(5, 0), Car(1), Car(10), Car(45), Car(49), Car(63), Car(65)}},
    {"24, 25, 27",    I, {Car(24), Car(25), Car(27)}, {}, {328, 0x01}, {Car(26)}},
    {"31",            I, {Car(31)}, {}, {724, 0x01}, {Car(30), Car(32)}},
    {"34",            I, {Car(34)}, {}, {1020, 0x01}, {Car(33), Car(35)}},
    {"23",            I, {Car(23)}, {{1108, 7}, {1109, 7}, {1110, 7}, {1428, 7}, {1429, 7}, {1430, 7}}, {1429, 6}},
};
// clang-format on

TEST(DetectorsTest, EveryRowMatchesItsPictureAndMissesByOneByte) {
    for (const RowCase& c : kRows) {
        const Plane match = MakePlane(c.bytes);
        Plane spoiled = match;
        spoiled[size_t(c.spoil.at)] = uint8_t(c.spoil.value);
        for (const CarModel& m : c.models) {
            EXPECT_TRUE(Detect(c.detector, m, match, false)) << c.row << ", " << Describe(m);
            EXPECT_FALSE(Detect(c.detector, m, spoiled, true))
                << c.row << " spoiled, " << Describe(m);
        }
        for (const CarModel& m : c.notFor)
            EXPECT_FALSE(Detect(c.detector, m, match, false))
                << c.row << " not for " << Describe(m);
    }
}

// Car models no row names, including car types a settings file may hold out of range.
TEST(DetectorsTest, CarModelsOfNoRowNeverMatch) {
    struct Others {
        Detector detector;
        std::vector<CarModel> models;
    };
    const std::vector<CarModel> outOfRange = {Car(-1),   Car(71),      Car(75),
                                              Car(1000), Car(INT_MIN), Car(INT_MAX)};
    const std::vector<Others> others = {
        {P,
         {Car(0), Car(3), Car(10), Car(15), Car(17), Car(20), Car(23), Car(30), Car(34), Car(45),
          Car(47), Car(48), Car(50), Car(70), Car(22, 0), Car(22, 7)}},
        {M,
         {Car(0), Car(1), Car(12), Car(15), Car(17), Car(23), Car(25), Car(47), Car(50), Car(63),
          Car(65), Car(70)}},
        {A, {Car(48), Car(50), Car(60), Car(70), Car(22, -1)}},
    };
    for (const Others& o : others) {
        std::vector<CarModel> models = o.models;
        models.insert(models.end(), outOfRange.begin(), outOfRange.end());
        for (const RowCase& c : kRows) {
            if (c.detector != o.detector) continue;
            const Plane plane = MakePlane(c.bytes);
            for (const CarModel& m : models)
                EXPECT_FALSE(Detect(o.detector, m, plane, false)) << c.row << ", " << Describe(m);
        }
    }
}

TEST(DetectorsTest, IdleRuleOfOtherCarTypesIsTheFrameFlag) {
    const Plane empty{};
    for (const CarModel& m : {Car(0), Car(1), Car(5, 0), Car(7), Car(10), Car(33), Car(49), Car(70),
                              Car(-1), Car(71), Car(75)}) {
        EXPECT_TRUE(mcu::IdleByRule(m, empty, true)) << Describe(m);
        EXPECT_FALSE(mcu::IdleByRule(m, empty, false)) << Describe(m);
    }
}

TEST(DetectorsTest, AuxFromTheVersionByteForItsCarTypes) {
    const std::vector<int> listed = {26, 28, 29, 30, 60, 61, 62, 63, 65, 66, 67, 68, 70};
    for (int t = -2; t <= 72; ++t) {
        const bool expected = std::find(listed.begin(), listed.end(), t) != listed.end();
        EXPECT_EQ(mcu::AuxInVersionByte(t), expected) << "car " << t;
    }
    EXPECT_FALSE(mcu::AuxInVersionByte(26 + 71));
}

}  // namespace
