// Geometry of the car's mirrored monochrome display: 320 columns by 15 pages, each page byte
// holding 8 vertical pixels, so 320 by 120 pixels. Plain constants and a rectangle type in
// page/column units; no state, usable from any thread.
#pragma once

#include <cstdint>
#include <span>

namespace mcu {

constexpr int kColumns = 320;                   // bytes per page
constexpr int kPages = 15;                      // pages per plane
constexpr int kPlaneBytes = kColumns * kPages;  // 4,800 bytes per plane
constexpr int kCanvasWidth = kColumns;          // mirror canvas in pixels
constexpr int kCanvasHeight = kPages * 8;       // 120
constexpr int kGlyphStripWidth = 256;           // one column per byte value
constexpr int kGlyphStripHeight = 8;

// The shown plane as the detectors read it.
using ShownPlane = std::span<const uint8_t, kPlaneBytes>;

// A rectangle of the display that includes its edges: columns left..right, pages top..bottom,
// as a screen frame states it.
struct ScreenRect {
    int left = 0, top = 0, right = 0, bottom = 0;

    constexpr bool IsOrdered() const { return left <= right && top <= bottom; }
    // Ordered and inside pages 0..14 and columns 0..319.
    constexpr bool FitsPlane() const {
        return IsOrdered() && left >= 0 && top >= 0 && right < kColumns && bottom < kPages;
    }
    // Wide, so any ordered rectangle of 16-bit edges has its count (up to 2^32).
    constexpr int64_t ByteCount() const {
        return (int64_t(bottom) - top + 1) * (int64_t(right) - left + 1);
    }
};

}  // namespace mcu
