// Builders of MCU frame payloads for the tests: status frames, screen frames with runs, and
// the runs that paint a whole plane; and the bytes of frames on the wire.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "mcu/RunDecoder.h"
#include "mcu/ScreenGeometry.h"

namespace mcutest {

using Bytes = std::vector<uint8_t>;

// The markers around a frame on the wire.
inline const Bytes kStart = {0xCB, 0xCB, 0xCB, 0xCB};
inline const Bytes kEnd = {0xBC, 0xBC, 0xBC, 0xBC};

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A payload of `length` bytes with its big-endian length in front and `fill` after it.
inline Bytes Payload(int length, uint8_t fill) {
    Bytes p(size_t(length), fill);
    p[0] = uint8_t(length >> 8);
    p[1] = uint8_t(length);
    return p;
}

struct StatusBytes {
    uint8_t version = 0, carType = 0, event = 0, code = 0, flag = 0, state = 0;
};

inline Bytes StatusFrame(const StatusBytes& s) {
    return {0, 10, s.version, s.carType, s.event, s.code, 0, s.flag, s.state, 0};
}

// One run; counts of 255 and more take the extra byte.
inline void AddRun(Bytes& runs, uint8_t value, int count) {
    runs.push_back(value);
    if (count < 255) {
        runs.push_back(uint8_t(count));
    } else {
        runs.push_back(255);
        runs.push_back(uint8_t(count - 255));
    }
}

struct ScreenHeader {
    uint8_t version = 0, carType = 0, flag = 0, idle = 0;
};

// A screen frame for the rectangle given as the four 16-bit words of the frame.
inline Bytes ScreenFrame(const ScreenHeader& h, int left, int top, int right, int bottom,
                         const Bytes& runs) {
    Bytes p(mcu::kRunsOffset, 0);
    p[2] = h.version;
    p[3] = h.carType;
    p[7] = h.flag;
    p[8] = h.idle;
    const int words[4] = {left, top, right, bottom};
    for (int k = 0; k < 4; ++k) {
        p[size_t(10 + 2 * k)] = uint8_t(words[k] >> 8);
        p[size_t(11 + 2 * k)] = uint8_t(words[k] & 0xFF);
    }
    for (uint8_t b : runs) p.push_back(b);
    p[0] = uint8_t(p.size() >> 8);
    p[1] = uint8_t(p.size() & 0xFF);
    return p;
}

// Runs covering the rectangle with one value.
inline Bytes FillRuns(const mcu::ScreenRect& r, uint8_t value) {
    Bytes runs;
    for (int page = r.top; page <= r.bottom; ++page) AddRun(runs, value, r.right - r.left + 1);
    return runs;
}

// A screen frame that paints the whole display with `plane` (4,800 bytes).
inline Bytes WholePlaneFrame(const ScreenHeader& h, const Bytes& plane) {
    Bytes runs;
    for (int page = 0; page < mcu::kPages; ++page) {
        int column = 0;
        while (column < mcu::kColumns) {
            const uint8_t value = plane[size_t(page * mcu::kColumns + column)];
            int count = 1;
            while (column + count < mcu::kColumns &&
                   plane[size_t(page * mcu::kColumns + column + count)] == value)
                ++count;
            AddRun(runs, value, count);
            column += count;
        }
    }
    return ScreenFrame(h, 0, 0, mcu::kColumns - 1, mcu::kPages - 1, runs);
}

}  // namespace mcutest
