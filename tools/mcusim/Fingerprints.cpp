#include "mcusim/Fingerprints.h"

#include <algorithm>
#include <bitset>
#include <cstdlib>
#include <sstream>

namespace mcusim {

namespace {

constexpr int kAnyMcu = -1;
constexpr int kMaxCarType = 71;  // bits for types 0..70 and one for "above"
constexpr int kMaxYear = 31;     // years from 31 up share the last bit

// Car types are lists and ranges ("0-2,4-6,26"); years likewise, "" for any year and "7-"
// for 7 and above. Values are hexadecimal, offsets decimal.
// How a state is kept off. Most tests are plain equalities: an alternative fails as soon as
// one of its bytes differs, so its first byte with a non-zero value is cleared where it holds
// that value, and the rest of the picture stays as drawn. Where the receiver counts bytes
// instead, every byte of the row is cleared.
enum class OffRule { kBreakFirst, kClearAll };

struct MarkRowText {
    Mark mark;
    const char* carTypes;
    const char* years;
    int mcuType;
    const char* pattern;
    OffRule off = OffRule::kBreakFirst;
};

constexpr MarkRowText kRows[] = {
    // Pop-up mark.
    {Mark::kPopup, "1,11,12", "", kAnyMcu, "737,738=E0,F0 | 739,740=F0,F0"},
    {Mark::kPopup, "2", "", kAnyMcu, "1058,1059=C0,E0 | 1060,1061=E0,E0"},
    {Mark::kPopup, "4,8", "", kAnyMcu, "728,729=C0,E0 | 730,731=E0,E0"},
    {Mark::kPopup, "7", "", 1, "739,740=F8,F8 | 741,742=F8,70"},
    {Mark::kPopup, "5,7,9,19", "", kAnyMcu, "737,738=F8,F8 | 739,740=F8,70"},
    {Mark::kPopup, "22", "1", kAnyMcu, "737,738=F8,F8 | 739,740=F8,70"},
    {Mark::kPopup, "6,13,14", "", kAnyMcu, "730,731=F8,F8 | 732,733=F8,70"},
    {Mark::kPopup, "16", "", kAnyMcu, "1299,1300,1619,1620=62,3E,78,F8"},
    {Mark::kPopup, "21", "", kAnyMcu, "1051,1052,1053,1054=0E,11,24,2A"},
    {Mark::kPopup, "22", "5", kAnyMcu, "1051,1052,1053,1054=0E,11,24,2A"},
    {Mark::kPopup, "22", "2,4,6", kAnyMcu, "1629,1630,1949,1950=62,3E,78,F8"},
    {Mark::kPopup, "22", "3", kAnyMcu, "1629,1630,1949,1950=31,1F,3C,7C"},
    {Mark::kPopup, "31", "", kAnyMcu, "3628,3629=F4,F4 | 3630,3631=F4,F4"},
    {Mark::kPopup, "32", "", kAnyMcu, "790,791=C0,E0 | 792,793=E0,C0"},
    {Mark::kPopup, "33", "", kAnyMcu, "428,429=07,07 | 430,431=F7,F7"},
    {Mark::kPopup, "36", "", kAnyMcu, "434,435=0A,11 | 436,437=04,6A"},
    {Mark::kPopup, "37", "", kAnyMcu, "808,809=0A,11 | 810,811=04,6A"},
    {Mark::kPopup, "40", "", kAnyMcu, "787,788=0A,11 | 789,790=04,6A"},
    {Mark::kPopup, "41", "", kAnyMcu, "730,731=30,78 | 732,733=78,30"},
    {Mark::kPopup, "42", "", kAnyMcu, "751,752=0A,11 | 753,754=04,6A"},
    {Mark::kPopup, "43", "", kAnyMcu, "779,780=0A,11 | 781,782=04,6A"},
    {Mark::kPopup, "44", "", kAnyMcu, "431,432=30,78 | 433,434=78,30"},
    {Mark::kPopup, "46", "", kAnyMcu, "456,457=0A,11 | 458,459=04,6A"},
    {Mark::kPopup, "49", "", kAnyMcu, "569,570,889,890=40,20,41,02"},

    // Media screen; most rows end in the same column pair 1939 = FF, 1955 = 00.
    {Mark::kMedia, "2", "", kAnyMcu,
     "1006,1008,1939,1955=7F,7F,FF,00 | 1006,1008,1939,1955=77,77,FF,00"},
    {Mark::kMedia, "3,64", "", kAnyMcu,
     "686,688,1939,1955=7F,7F,FF,00 | 686,688,1939,1955=77,77,FF,00"},
    {Mark::kMedia, "4,8", "", kAnyMcu,
     "676,678,1931,1627=7F,7F,FF,00 | 677,678,1931,1627=77,77,FF,00"},
    {Mark::kMedia, "5,9,10,19", "", kAnyMcu, "1011,1012,1939,1955=FF,FF,FF,00"},
    {Mark::kMedia, "6,14", "", kAnyMcu,
     "999,1001,1932,1949=7F,7F,FF,00 | 999,1001,1932,1949=77,77,FF,00"},
    {Mark::kMedia, "7", "2", kAnyMcu,
     "682,1002,1322,1939,1947=FE,01,DF,FF,00 | 682,1002,1322,1939,1947=9E,7F,DE,FF,00"},
    {Mark::kMedia, "7", "", kAnyMcu, "1021,1939,1955=3F,FF,00 | 1021,1939,1955=80,FF,00"},
    {Mark::kMedia, "11", "", kAnyMcu, "1010,1940,1957=FF,FF,00 | 1010,1940,1957=E0,FF,00"},
    {Mark::kMedia, "13", "", kAnyMcu, "1014,1932,1950=3F,FF,00 | 1014,1932,1950=80,FF,00"},
    {Mark::kMedia, "16", "", kAnyMcu,
     "664,665,666,1929,1933=0F,C3,F0,FF,00 | 350,351,670,1929,1933=7E,3E,80,FF,00"},
    {Mark::kMedia, "20", "", kAnyMcu, "1012,1013,1939,1955=FF,FF,FF,00"},
    {Mark::kMedia, "21", "", kAnyMcu, "1011,1012,1939,2275=FF,FF,FF,00"},
    {Mark::kMedia, "22", "5", kAnyMcu, "1011,1012,1939,2275=FF,FF,FF,00"},
    {Mark::kMedia, "22", "1", kAnyMcu, "1021,1939,1955=3F,FF,00 | 1021,1939,1955=80,FF,00"},
    {Mark::kMedia, "22", "3", kAnyMcu,
     "682,1002,1322,1939,1947=FF,80,6F,FF,00 | 682,1002,1322,1939,1947=CF,3F,6F,FF,00"},
    {Mark::kMedia, "22", "", kAnyMcu,
     "682,1002,1322,1939,1947=FE,01,DF,FF,00 | 682,1002,1322,1939,1947=9E,7F,DE,FF,00"},
    {Mark::kMedia, "24", "", kAnyMcu,
     "3045,3046,3047,3365,3366,3367=FE,F0,00,01,07,0F"
     " | 2034,2035,2036,2354,2355,2674,2675=FC,04,04,FF,08,1F,00"},
    {Mark::kMedia, "48", "", kAnyMcu, "2034,2035,2036,2354,2355,2674,2675=FC,04,04,FF,08,1F,00"},
    {Mark::kMedia, "49", "", kAnyMcu,
     "2079,2080,1759,1761=FF,01,C0,80 | 2085,2086,1765,1767=FF,01,C0,80"},

    // AUX mark. Where the receiver counts bytes ("fewer than two of 676-678 are FF", "at most
    // one of 781-783 is 00 or FF") the stamp writes values that pass the count.
    {Mark::kAux, "0-2,4-6,8-14,17-21,26,28-30", "", kAnyMcu,
     "680,688,700=0F,0F,EF | 672,681,692=EF,0F,EF | 351,360,371=0F,0F,EF"
     " | 360,368,380=2F,1E,EF | 680,688,700=1E,1E,DE | 680,688,700=DE,1E,DE"
     " | 680,688,699=0F,0F,EF | 680,688,700=EF,0F,3F | 680,688,700=F7,07,E7"
     " | 680,688,700=F7,07,F7 | 681,688,700=87,0F,E7 | 681,688,700=C7,0F,F7"},
    {Mark::kAux, "3", "", kAnyMcu, "688,689=C0,80 | 690,691=3F,7F"},
    {Mark::kAux, "7", "2", kAnyMcu, "687,1007,1327=1E,00,1F"},
    {Mark::kAux, "7", "", kAnyMcu, "676,677,678,681=00,00,00,8F | 676,677,678,682=00,00,00,1F"},
    {Mark::kAux, "22", "1,3,7-", kAnyMcu,
     "676,677,678,681=00,00,00,8F | 676,677,678,682=00,00,00,1F"},
    {Mark::kAux, "15", "", kAnyMcu, "672,673=EE,E8 | 674,675=01,7D"},
    {Mark::kAux, "16", "", kAnyMcu, "356,357,676,677,678=FE,1E,FF,00,00"},
    {Mark::kAux, "22", "0,2,4,6", kAnyMcu, "686,687,1006,1007,1008=FE,1E,FF,00,00"},
    {Mark::kAux, "22", "5", kAnyMcu, "680,688,699=0F,0F,EF"},
    {Mark::kAux, "23", "", kAnyMcu,
     "379,380,381,382,383,384,385,386,387=7F,0F,03,31,31,03,0F,7F,FF"},
    {Mark::kAux, "24", "", kAnyMcu,
     "374,375,694,695=60,E0,00,FF | "
     "379,380,381,382,383,384,385,386,387=7F,0F,03,31,31,03,0F,7F,FF"},
    {Mark::kAux, "25,27", "", kAnyMcu, "361,681,1001=78,40,3F"},
    {Mark::kAux, "31", "", kAnyMcu, "440,441=7E,3C | 442,444=7E,E7"},
    {Mark::kAux, "32", "", kAnyMcu, "676,677=03,03 | 720,721=83,E3"},
    {Mark::kAux, "33", "", kAnyMcu, "773,774=80,00 | 775,776=00,7F"},
    {Mark::kAux, "34", "", kAnyMcu, "781,782,783=11,11,11", OffRule::kClearAll},
    {Mark::kAux, "35,38", "", kAnyMcu, "360,361=9F,87 | 362,363=E1,F0"},
    {Mark::kAux, "36", "", kAnyMcu, "352,353=1F,07 | 354,355=01,C0"},
    {Mark::kAux, "37", "", kAnyMcu, "760,761=C0,F0 | 762,763=F8,F0"},
    {Mark::kAux, "39", "", kAnyMcu, "782,783=07,01 | 784,785=80,98"},
    {Mark::kAux, "40", "", kAnyMcu, "704,705=1F,00 | 706,707=80,E0"},
    {Mark::kAux, "41", "", kAnyMcu, "686,687=C7,E3 | 688,689=F8,FC"},
    {Mark::kAux, "42", "", kAnyMcu, "687,688=E0,80 | 689,690=00,1F"},
    {Mark::kAux, "43", "", kAnyMcu, "712,713=E0,80 | 714,715=00,1F"},
    {Mark::kAux, "44", "", kAnyMcu, "364,365=F7,F7 | 366,367=F6,F0"},
    {Mark::kAux, "45", "", kAnyMcu, "684,685=E0,F9 | 686,687=7F,1F"},
    {Mark::kAux, "46", "", kAnyMcu, "392,393=E0,80 | 394,395=00,1F"},
    {Mark::kAux, "47", "", kAnyMcu, "367,368=E0,80 | 369,370=00,1F"},
    {Mark::kAux, "49", "", kAnyMcu, "344,345,664,665=3F,0F,70,7C"},

    // Idle look: the idle bytes, then the busy bytes that stand for a display in use.
    {Mark::kIdle, "2-4,8,9,11,16,19,21,22,36,37,40,42,43,46-48,64", "", kAnyMcu,
     "680,688,700=00,00,00 | 680,688,700=3C,3C,3C"},
    {Mark::kIdle, "5", "2", kAnyMcu, "680,688,700=00,00,00 | 680,688,700=3C,3C,3C"},
    {Mark::kIdle, "24,25,27", "", kAnyMcu, "326,328,330=00,00,00 | 326,328,330=3C,3C,3C"},
    {Mark::kIdle, "31", "", kAnyMcu, "723,724,725=00,00,00 | 723,724,725=3C,3C,3C"},
    {Mark::kIdle, "34", "", kAnyMcu, "1000,1008,1020=00,00,00 | 1000,1008,1020=3C,3C,3C"},
    {Mark::kIdle, "23", "", kAnyMcu,
     "1108,1109,1110,1428,1429,1430=07,07,07,07,07,07"
     " | 1108,1109,1110,1428,1429,1430=00,00,00,00,00,00"},
};

using Alternatives = std::vector<std::vector<Stamp>>;

struct ParsedRow {
    Mark mark;
    std::bitset<kMaxCarType + 1> carTypes;
    std::bitset<kMaxYear + 1> years;
    int mcuType;
    OffRule off;
    Alternatives alternatives;
};

bool ParsePattern(const std::string& text, Alternatives& alternatives);

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

bool ParseNumber(const std::string& text, int base, int& value) {
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str() + start, &end, base);
    if (end == text.c_str() + start ||
        text.find_first_not_of(' ', size_t(end - text.c_str())) != std::string::npos)
        return false;
    value = int(v);
    return true;
}

// "0-2,5,7-" into a bit set; an open range runs to the last bit. An empty list sets all.
template <size_t N>
bool ParseSet(const std::string& text, std::bitset<N>& set) {
    if (text.empty()) {
        set.set();
        return true;
    }
    for (const std::string& item : Split(text, ',')) {
        const size_t dash = item.find('-');
        int from = 0, to = 0;
        if (!ParseNumber(item.substr(0, dash), 10, from)) return false;
        to = from;
        if (dash != std::string::npos && dash + 1 == item.size()) {
            to = int(N) - 1;
        } else if (dash != std::string::npos && !ParseNumber(item.substr(dash + 1), 10, to)) {
            return false;
        }
        if (from < 0 || to >= int(N) || from > to) return false;
        for (int i = from; i <= to; ++i) set.set(size_t(i));
    }
    return true;
}

bool ParseAlternative(const std::string& text, std::vector<Stamp>& stamps) {
    const size_t eq = text.find('=');
    if (eq == std::string::npos) return false;
    const std::vector<std::string> offsets = Split(text.substr(0, eq), ',');
    const std::vector<std::string> values = Split(text.substr(eq + 1), ',');
    if (offsets.empty() || offsets.size() != values.size()) return false;
    for (size_t i = 0; i < offsets.size(); ++i) {
        Stamp s;
        int value = 0;
        if (!ParseNumber(offsets[i], 10, s.offset) || !ParseNumber(values[i], 16, value))
            return false;
        if (s.offset < 0 || s.offset >= CPagePicture::kSize || value < 0 || value > 0xFF)
            return false;
        s.value = uint8_t(value);
        stamps.push_back(s);
    }
    return true;
}

bool ParseRow(const MarkRowText& text, ParsedRow& row) {
    row = {text.mark, {}, {}, text.mcuType, text.off, {}};
    return ParseSet(text.carTypes, row.carTypes) && ParseSet(text.years, row.years) &&
           ParsePattern(text.pattern, row.alternatives);
}

const std::vector<ParsedRow>& Rows() {
    static const std::vector<ParsedRow> rows = [] {
        std::vector<ParsedRow> parsed;
        for (const MarkRowText& text : kRows) {
            // A row that does not parse is left out; InvalidMarkRows names it.
            ParsedRow row;
            if (ParseRow(text, row)) parsed.push_back(std::move(row));
        }
        return parsed;
    }();
    return rows;
}

const ParsedRow* FindRow(const CarModel& car, Mark mark) {
    if (car.carType < 0 || car.carType > kMaxCarType) return nullptr;
    const int year = car.carYear < 0 ? -1 : std::min(car.carYear, kMaxYear);
    for (const ParsedRow& row : Rows()) {
        if (row.mark != mark || !row.carTypes.test(size_t(car.carType))) continue;
        if (year < 0 ? !row.years.all() : !row.years.test(size_t(year))) continue;
        if (row.mcuType != kAnyMcu && row.mcuType != car.mcuType) continue;
        return &row;
    }
    return nullptr;
}

void Write(CPagePicture& picture, const std::vector<Stamp>& stamps) {
    for (const Stamp& s : stamps) picture.SetAt(s.offset, s.value);
}

void KeepOff(CPagePicture& picture, const ParsedRow& row) {
    for (const std::vector<Stamp>& alternative : row.alternatives) {
        for (const Stamp& s : alternative) {
            if (row.off == OffRule::kClearAll) {
                picture.SetAt(s.offset, 0);
            } else if (s.value != 0) {
                if (picture.At(s.offset) == s.value) picture.SetAt(s.offset, 0);
                break;
            }
        }
    }
}

bool ParsePattern(const std::string& text, Alternatives& alternatives) {
    alternatives.clear();
    for (const std::string& part : Split(text, '|')) {
        std::vector<Stamp> stamps;
        if (!ParseAlternative(part, stamps)) return false;
        alternatives.push_back(std::move(stamps));
    }
    return !alternatives.empty();
}

}  // namespace

std::vector<std::string> InvalidMarkRows() {
    std::vector<std::string> bad;
    for (const MarkRowText& text : kRows) {
        ParsedRow row;
        if (!ParseRow(text, row)) bad.push_back(text.pattern);
    }
    return bad;
}

std::vector<Stamp> MarkOnStamps(const CarModel& car, Mark mark) {
    const ParsedRow* row = FindRow(car, mark);
    return row ? row->alternatives.front() : std::vector<Stamp>{};
}

bool HasMark(const CarModel& car, Mark mark) {
    return FindRow(car, mark) != nullptr;
}

void ApplyMarks(CPagePicture& picture, const CarModel& car, const DisplayMarks& marks) {
    const struct {
        Mark mark;
        bool on;
    } states[] = {
        {Mark::kPopup, marks.popup}, {Mark::kMedia, marks.media}, {Mark::kAux, marks.aux}};
    for (const auto& s : states) {
        const ParsedRow* row = s.on ? nullptr : FindRow(car, s.mark);
        if (row) KeepOff(picture, *row);
    }
    if (const ParsedRow* idle = FindRow(car, Mark::kIdle))
        Write(picture, marks.idle ? idle->alternatives.front() : idle->alternatives.back());
    for (const auto& s : states)
        if (s.on) Write(picture, MarkOnStamps(car, s.mark));
}

bool AuxInVersionByte(int carType) {
    static const std::bitset<kMaxCarType + 1> types = [] {
        std::bitset<kMaxCarType + 1> set;
        ParseSet("26,28-30,60-63,65-68,70", set);
        return set;
    }();
    return carType >= 0 && carType <= kMaxCarType && types.test(size_t(carType));
}

const char* MarkName(Mark mark) {
    switch (mark) {
        case Mark::kPopup:
            return "pop-up";
        case Mark::kMedia:
            return "media screen";
        case Mark::kAux:
            return "AUX";
        case Mark::kIdle:
            return "idle";
    }
    return "?";
}

}  // namespace mcusim
