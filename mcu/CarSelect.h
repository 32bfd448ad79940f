// Which car models a row of a detector table is for: a set of car types, optionally narrowed
// by the model year (`m_nCarYear`) or the MCU type (`m_nMcuType`). Built at compile time so
// the tables read like lists: Cars(5, 9, 19) | Cars(7).UnlessMcu(1) | Cars(22).WithYear(1).
//
// Plain constexpr values; any thread. A car type outside 0..70 (a settings file may hold any
// integer) is in no set, so it always falls to a table's "any other" answer.
#pragma once

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>

namespace mcu {

constexpr int kCarTypeCount = 71;  // car types 0..70

// The values that choose a row: current car type, model year and MCU type.
struct CarModel {
    int32_t carType = 0;
    int32_t carYear = 0;
    int32_t mcuType = 0;
};

struct CarRange {
    int first = 0, last = -1;
};
// Car types first to last, both included.
constexpr CarRange Range(int first, int last) {
    return {first, last};
}

// One group of car types with an optional condition on the year or the MCU type.
struct Pick {
    enum class Subject : uint8_t { kNone, kYear, kMcu };

    std::array<uint64_t, 2> cars{};  // bit t set for car type t
    Subject subject = Subject::kNone;
    bool bNegate = false;
    uint32_t valueMask = 0;         // condition values 0..31
    int32_t fromValue = INT32_MAX;  // and every value from this one up
    bool bWellFormed = true;

    constexpr bool HasCar(int32_t t) const {
        return t >= 0 && t < kCarTypeCount && ((cars[std::size_t(t / 64)] >> (t % 64)) & 1u) != 0;
    }
    constexpr bool Matches(const CarModel& m) const {
        if (!HasCar(m.carType)) return false;
        if (subject == Subject::kNone) return true;
        const int32_t v = subject == Subject::kYear ? m.carYear : m.mcuType;
        const bool listed = (v >= 0 && v < 32 && ((valueMask >> v) & 1u) != 0) || v >= fromValue;
        return listed != bNegate;
    }

    // Only with one of these model years.
    template <class... Years>
    constexpr Pick WithYear(Years... years) const {
        return WithValues(Subject::kYear, false, years...);
    }
    // Also with every model year from `year` up (after WithYear).
    constexpr Pick OrYearFrom(int year) const {
        Pick p = *this;
        p.fromValue = year;
        p.bWellFormed = bWellFormed && subject == Subject::kYear && !bNegate;
        return p;
    }
    constexpr Pick WithMcu(int mcuType) const { return WithValues(Subject::kMcu, false, mcuType); }
    constexpr Pick UnlessMcu(int mcuType) const { return WithValues(Subject::kMcu, true, mcuType); }

    template <class... Values>
    constexpr Pick WithValues(Subject s, bool negate, Values... values) const {
        Pick p = *this;
        p.bWellFormed = bWellFormed && subject == Subject::kNone && sizeof...(values) > 0;
        p.subject = s;
        p.bNegate = negate;
        for (int v : {int(values)...}) {
            if (v < 0 || v >= 32)
                p.bWellFormed = false;
            else
                p.valueMask |= 1u << v;
        }
        return p;
    }

    constexpr void Add(int t) {
        if (t < 0 || t >= kCarTypeCount)
            bWellFormed = false;
        else
            cars[std::size_t(t / 64)] |= uint64_t(1) << (t % 64);
    }
    constexpr void Add(CarRange r) {
        if (r.first > r.last) bWellFormed = false;
        for (int t = r.first; t <= r.last; ++t) Add(t);
    }
};

// A group of car types, each an int or a Range.
template <class... Items>
constexpr Pick Cars(Items... items) {
    Pick p;
    (p.Add(items), ...);
    return p;
}

// The groups of one row, joined with "or" (the ";" of a written table).
struct CarSelect {
    static constexpr int kMaxPicks = 3;
    std::array<Pick, kMaxPicks> picks{};
    int nPicks = 0;
    bool bWellFormed = true;

    constexpr CarSelect(const Pick& p) { Add(p); }  // NOLINT: a single group reads as a select
    constexpr CarSelect& Add(const Pick& p) {
        if (nPicks < kMaxPicks)
            picks[std::size_t(nPicks++)] = p;
        else
            bWellFormed = false;
        bWellFormed = bWellFormed && p.bWellFormed;
        return *this;
    }
    constexpr bool Matches(const CarModel& m) const {
        for (int k = 0; k < nPicks; ++k)
            if (picks[std::size_t(k)].Matches(m)) return true;
        return false;
    }
};

constexpr CarSelect operator|(CarSelect select, const Pick& p) {
    return select.Add(p);
}

}  // namespace mcu
