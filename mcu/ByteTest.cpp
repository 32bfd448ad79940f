#include "mcu/ByteTest.h"

namespace mcu {

bool Probe::Passes(ShownPlane shown) const {
    if (!bWellFormed) return false;
    if (kind == Kind::kEqual) {
        for (int k = 0; k < nBytes; ++k)
            if (shown[at[size_t(k)]] != value[size_t(k)]) return false;
        return true;
    }
    int hits = 0;
    for (int k = 0; k < nBytes; ++k) {
        const uint8_t b = shown[at[size_t(k)]];
        for (int v = 0; v < nValues; ++v) {
            if (b == value[size_t(v)]) {
                ++hits;
                break;
            }
        }
    }
    return hits <= 1;
}

bool ByteTest::Passes(ShownPlane shown) const {
    if (!IsWellFormed()) return false;
    bool any = false;
    for (int k = 0; k < anyOf.n && !any; ++k) any = anyOf.probes[size_t(k)].Passes(shown);
    if (!any) return false;
    for (int k = 0; k < nRequired; ++k)
        if (!required[size_t(k)].Passes(shown)) return false;
    return true;
}

}  // namespace mcu
