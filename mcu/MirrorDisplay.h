// The mirrored display `m_Screen`: the shown plane (what the mirror canvas shows) and the
// incoming plane (filled by each screen frame), 15 pages of 320 bytes each, together with the
// mirror canvas (320 by 120 pixels) and the glyph strip the canvas is drawn from.
//
// Threads: planes, canvas and strip are guarded by the named mutex "BUFFER_MUTEX". The
// operations below take it themselves (it is re-entrant); Shown(), Canvas() and GlyphStrip()
// hand out the guarded objects and the caller holds Mutex() while using them. The reader
// thread decodes and updates; the window thread paints from the canvas. Waits on the mutex are
// unlimited; nothing else blocks. The frame path allocates nothing.
//
// The display remembers where it drew into the canvas, so that a paint redraws only what a
// frame changed instead of comparing the canvas with a copy of its own: every change bumps a
// stamp and marks its pages and its blocks of columns with it, and CanvasChangedSince answers
// a reader that kept the stamp of its last look.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "mcu/ScreenGeometry.h"
#include "platform/Surface.h"
#include "platform/Sync.h"
#include "platform/Types.h"

namespace mcu {

class MirrorDisplay {
public:
    // Opens "BUFFER_MUTEX" (the same mutex as every other handle of that name in the
    // process). Both planes start zeroed; the canvas and the strip exist only after Create.
    MirrorDisplay();

    // Creates the canvas filled with `back` and a two-colour glyph strip (`back`, `lit`).
    // False when the mutex is not open or a surface cannot be made.
    bool Create(plat::COLORREF back, plat::COLORREF lit);
    // Replaces the glyph strip with a copy of `strip` (a skin's own). Refuses, and keeps the
    // current strip, when it is smaller than 256 by 8.
    bool SetGlyphStrip(const plat::Surface& strip);

    plat::NamedMutex& Mutex() { return m_mutex; }

    // Zeroes the incoming plane.
    void ClearIncoming();
    // Decodes the runs of a screen frame into the incoming plane (RunDecoder.h): the number
    // of bytes written, or -1 when the runs do not fit `rect` or `rect` leaves the plane.
    int DecodeIncoming(std::span<const uint8_t> payload, const ScreenRect& rect);
    // Copies the incoming plane to the shown plane inside `rect` (which must fit the plane);
    // every byte that differs is drawn at (column, 8 x page) of the canvas from its column of
    // the glyph strip. True when any byte changed.
    bool UpdateMirror(const ScreenRect& rect);
    // The shown plane has at most 5 non-zero bytes; counting stops at the sixth.
    bool IsBlank();
    // Zeroes the shown plane and fills the canvas with `back`, under one hold of the mutex.
    void ClearShown(plat::COLORREF back);
    // Fills the whole canvas with `back`.
    void FillCanvas(plat::COLORREF back);

    // Where the canvas was drawn since the look that returned `stamp` (0: never looked), in
    // canvas pixels: the bounding rectangle of the pages and column blocks drawn since, empty
    // when nothing was. `stamp` becomes the present one. Hold Mutex().
    plat::Rect CanvasChangedSince(uint64_t& stamp) const;

    // Guarded objects; hold Mutex() while using them. A write to the canvas other than
    // through the operations above is not seen by CanvasChangedSince.
    ShownPlane Shown() const { return ShownPlane(m_Screen.data(), kPlaneBytes); }
    std::span<uint8_t, kPlaneBytes> ShownForWrite() {
        return std::span<uint8_t, kPlaneBytes>(m_Screen.data(), kPlaneBytes);
    }
    std::span<uint8_t, kPlaneBytes> Incoming() {
        return std::span<uint8_t, kPlaneBytes>(m_Screen.data() + kPlaneBytes, kPlaneBytes);
    }
    plat::Surface& Canvas() { return m_canvas; }
    const plat::Surface& GlyphStrip() const { return m_glyphs; }

private:
    static constexpr int kColumnBlock = 8;  // columns marked together
    static constexpr int kColumnBlocks = kColumns / kColumnBlock;

    bool UpdatePageRow(int page, int left, int right);
    // Marks pages [firstPage, lastPage] and columns [firstColumn, lastColumn] as drawn.
    void NoteCanvasChange(int firstPage, int lastPage, int firstColumn, int lastColumn);

    std::array<uint8_t, 2 * kPlaneBytes> m_Screen{};  // shown plane, then incoming plane
    uint64_t m_nCanvasStamp = 0;  // of the last change; stamps of pages and blocks up to it
    std::array<uint64_t, kPages> m_pageStamps{};
    std::array<uint64_t, kColumnBlocks> m_blockStamps{};
    plat::Surface m_canvas;
    plat::Surface m_glyphs;
    plat::NamedMutex m_mutex;
};

}  // namespace mcu
