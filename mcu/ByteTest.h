// The byte tests of the display detectors: a tiny vocabulary that lets a table row say what
// the picture must hold, in the words of a written table:
//
//   Eq({737, 738}, {0xE0, 0xF0})          bytes 737, 738 = E0, F0
//   EqRange(379, 387, {...})              bytes 379 to 387 = ...
//   AllAre({680, 688, 700}, 0x00)         bytes 680, 688 and 700 are all 0
//   FewerThanTwoOf({676, 677, 678}, 0xFF) fewer than two of 676, 677, 678 are FF
//   AtMostOneOf({781, 782, 783}, {0x00, 0xFF})  at most one of the bytes is 00 or FF
//   a | b                                 a or b
//   t & c                                 t and c
//
// A test is alternatives joined with "or", then required probes joined with "and". Offsets
// are page x 320 + column of the shown plane. Everything is constexpr; a row written wrong
// (sizes that differ, an offset outside the plane, too many terms) is marked not well formed,
// which the tables check at compile time. Evaluation reads the plane only; any thread, with
// the caller holding the plane's mutex.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "mcu/ScreenGeometry.h"

namespace mcu {

constexpr int kMaxProbeBytes = 9;
constexpr int kMaxAlternatives = 12;
constexpr int kMaxRequired = 3;

// One test of a few bytes.
struct Probe {
    enum class Kind : uint8_t {
        kEqual,      // byte at[k] equals value[k], for every k
        kAtMostOne,  // at most one of the bytes at[] equals any of value[]
    };
    Kind kind = Kind::kEqual;
    uint8_t nBytes = 0;
    uint8_t nValues = 0;
    bool bWellFormed = false;
    std::array<uint16_t, kMaxProbeBytes> at{};
    std::array<uint8_t, kMaxProbeBytes> value{};

    bool Passes(ShownPlane shown) const;
};

namespace detail {
constexpr Probe MakeProbe(Probe::Kind kind, const int* at, size_t nAt, const int* values,
                          size_t nValues) {
    Probe p;
    p.kind = kind;
    bool ok = nAt > 0 && nAt <= kMaxProbeBytes && nValues > 0 && nValues <= kMaxProbeBytes;
    for (size_t k = 0; ok && k < nAt; ++k) {
        ok = at[k] >= 0 && at[k] < kPlaneBytes;
        p.at[p.nBytes++] = uint16_t(at[k]);
    }
    for (size_t k = 0; ok && k < nValues; ++k) {
        ok = values[k] >= 0 && values[k] <= 0xFF;
        p.value[p.nValues++] = uint8_t(values[k]);
    }
    p.bWellFormed = ok && (kind != Probe::Kind::kEqual || p.nBytes == p.nValues);
    return p;
}
constexpr Probe MakeProbe(Probe::Kind kind, std::initializer_list<int> at,
                          std::initializer_list<int> values) {
    return MakeProbe(kind, at.begin(), at.size(), values.begin(), values.size());
}
}  // namespace detail

// Bytes `at` equal `values`, one by one.
constexpr Probe Eq(std::initializer_list<int> at, std::initializer_list<int> values) {
    return detail::MakeProbe(Probe::Kind::kEqual, at, values);
}
// Bytes first to last (both included) equal `values`, one by one.
constexpr Probe EqRange(int first, int last, std::initializer_list<int> values) {
    std::array<int, kMaxProbeBytes> at{};
    const int count = last - first + 1;
    if (count < 1 || count > kMaxProbeBytes) return Probe{};  // not well formed
    for (int k = 0; k < count; ++k) at[size_t(k)] = first + k;
    return detail::MakeProbe(Probe::Kind::kEqual, at.data(), size_t(count), values.begin(),
                             values.size());
}
// Every byte of `at` equals `value`.
constexpr Probe AllAre(std::initializer_list<int> at, int value) {
    std::array<int, kMaxProbeBytes> values{};
    values.fill(value);
    return detail::MakeProbe(Probe::Kind::kEqual, at.begin(), at.size(), values.data(),
                             std::min(at.size(), values.size()));
}
// At most one of the bytes `at` is one of `values`.
constexpr Probe AtMostOneOf(std::initializer_list<int> at, std::initializer_list<int> values) {
    return detail::MakeProbe(Probe::Kind::kAtMostOne, at, values);
}
// Fewer than two of the bytes `at` are `value` (the same test, as the other table words it).
constexpr Probe FewerThanTwoOf(std::initializer_list<int> at, int value) {
    return detail::MakeProbe(Probe::Kind::kAtMostOne, at, {value});
}

// Alternatives: true when any of them passes.
struct AnyOf {
    std::array<Probe, kMaxAlternatives> probes{};
    int n = 0;
    bool bWellFormed = true;

    constexpr AnyOf(const Probe& p) { Add(p); }  // NOLINT: one probe is a one-way choice
    constexpr AnyOf& Add(const Probe& p) {
        if (n < kMaxAlternatives)
            probes[size_t(n++)] = p;
        else
            bWellFormed = false;
        bWellFormed = bWellFormed && p.bWellFormed;
        return *this;
    }
};
constexpr AnyOf operator|(AnyOf any, const Probe& p) {
    return any.Add(p);
}

// A whole row's test: one of the alternatives, and every required probe.
struct ByteTest {
    AnyOf anyOf;
    std::array<Probe, kMaxRequired> required{};
    int nRequired = 0;
    bool bWellFormed = true;

    constexpr ByteTest(const AnyOf& any) : anyOf(any) {}  // NOLINT: alternatives alone
    constexpr ByteTest(const Probe& p) : anyOf(p) {}      // NOLINT: a single probe
    constexpr ByteTest& Require(const Probe& p) {
        if (nRequired < kMaxRequired)
            required[size_t(nRequired++)] = p;
        else
            bWellFormed = false;
        bWellFormed = bWellFormed && p.bWellFormed;
        return *this;
    }
    constexpr bool IsWellFormed() const { return bWellFormed && anyOf.bWellFormed; }

    bool Passes(ShownPlane shown) const;
};
constexpr ByteTest operator&(ByteTest test, const Probe& p) {
    return test.Require(p);
}
constexpr ByteTest operator&(const Probe& p, const AnyOf& any) {
    return ByteTest(any).Require(p);
}
constexpr ByteTest operator&(const Probe& a, const Probe& b) {
    return ByteTest(a).Require(b);
}

}  // namespace mcu
