#include "mcu/RunDecoder.h"

#include <cstring>

namespace mcu {

int DecodeRuns(std::span<const uint8_t> payload, const ScreenRect& rect,
               std::span<uint8_t, kPlaneBytes> plane) {
    if (!rect.FitsPlane()) return -1;
    const size_t n = payload.size();
    int column = rect.left, page = rect.top, total = 0;
    size_t i = kRunsOffset;
    while (i < n) {
        const uint8_t value = payload[i];
        if (i + 1 >= n) return -1;
        int count = payload[i + 1];
        size_t pairBytes = 2;
        if (count == 255) {
            if (i + 2 >= n) return -1;
            count = 255 + payload[i + 2];
            pairBytes = 3;
        }
        // A run never crosses the right edge and never starts below the bottom page.
        if (column + count - 1 > rect.right || page > rect.bottom) return -1;
        std::memset(plane.data() + page * kColumns + column, value, size_t(count));
        column += count;
        total += count;
        if (column - 1 == rect.right) {
            column = rect.left;
            ++page;
        }
        i += pairBytes;
    }
    return total;
}

}  // namespace mcu
