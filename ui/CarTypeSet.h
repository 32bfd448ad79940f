// The car-type and model-year conditions that rows of the skin and layout tables are written
// with: a set of car types (0..127) and a year rule (any year, one of some years, or none of
// them). Constexpr values, no state; any thread. A car type outside 0..127 is in no set, so a
// negative or huge car type never matches a row and falls to the table's "any other" row.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace ui {

class CarTypeSet {
public:
    constexpr CarTypeSet() = default;
    constexpr CarTypeSet(std::initializer_list<int> types) {
        for (int t : types) Add(t);
    }
    // Every type from `first` to `last`, both included.
    static constexpr CarTypeSet Range(int first, int last) {
        CarTypeSet s;
        for (int t = first; t <= last; ++t) s.Add(t);
        return s;
    }
    constexpr CarTypeSet operator|(const CarTypeSet& o) const {
        CarTypeSet s = *this;
        s.m_nBits[0] |= o.m_nBits[0];
        s.m_nBits[1] |= o.m_nBits[1];
        return s;
    }
    constexpr bool Contains(int t) const {
        if (t < 0 || t >= 128) return false;
        return (m_nBits[t / 64] >> (t % 64)) & 1u;
    }

private:
    constexpr void Add(int t) {
        if (t >= 0 && t < 128) m_nBits[t / 64] |= uint64_t(1) << (t % 64);
    }
    uint64_t m_nBits[2] = {0, 0};
};

// Model-year rule of a row: kAnyYear, YearIs(...) or YearIsNot(...). Years outside 0..31 are
// in no list, so "year is not 1" holds for them and "year is 1" does not.
struct YearRule {
    uint32_t nYears = 0;  // bit y set: year y is listed
    bool bNegate = true;  // true: the row holds for years NOT listed
    constexpr bool Holds(int nYear) const {
        bool bListed = nYear >= 0 && nYear < 32 && ((nYears >> nYear) & 1u);
        return bListed != bNegate;
    }
};
constexpr YearRule kAnyYear{0, true};
constexpr YearRule YearIs(std::initializer_list<int> years) {
    YearRule r{0, false};
    for (int y : years) r.nYears |= (y >= 0 && y < 32) ? (1u << y) : 0u;
    return r;
}
constexpr YearRule YearIsNot(std::initializer_list<int> years) {
    YearRule r = YearIs(years);
    r.bNegate = true;
    return r;
}

// The condition of one table row: these car types, in these model years.
struct CarMatch {
    CarTypeSet types;
    YearRule year = kAnyYear;
    constexpr bool Matches(int nCarType, int nCarYear) const {
        return types.Contains(nCarType) && year.Holds(nCarYear);
    }
};

}  // namespace ui
