#include "mcu/MirrorDisplay.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "mcu/GlyphStrip.h"
#include "mcu/RunDecoder.h"

namespace mcu {

namespace {
constexpr int kBlankLimit = 5;  // more non-zero bytes than this and the display is not blank
}

MirrorDisplay::MirrorDisplay() {
    m_mutex.Create(u"BUFFER_MUTEX");
}

bool MirrorDisplay::Create(plat::COLORREF back, plat::COLORREF lit) {
    if (!m_mutex.IsOpen()) return false;
    plat::MutexLock lock(m_mutex);
    NoteCanvasChange(0, kPages - 1, 0, kColumns - 1);
    return m_canvas.Create(kCanvasWidth, kCanvasHeight, back) &&
           BuildGlyphStrip(m_glyphs, back, lit);
}

bool MirrorDisplay::SetGlyphStrip(const plat::Surface& strip) {
    if (strip.Width() < kGlyphStripWidth || strip.Height() < kGlyphStripHeight) return false;
    plat::MutexLock lock(m_mutex);
    if (!m_glyphs.Create(kGlyphStripWidth, kGlyphStripHeight)) return false;
    m_glyphs.BitBlt(0, 0, kGlyphStripWidth, kGlyphStripHeight, strip, 0, 0);
    return true;
}

void MirrorDisplay::ClearIncoming() {
    plat::MutexLock lock(m_mutex);
    std::ranges::fill(Incoming(), uint8_t(0));
}

int MirrorDisplay::DecodeIncoming(std::span<const uint8_t> payload, const ScreenRect& rect) {
    plat::MutexLock lock(m_mutex);
    return DecodeRuns(payload, rect, Incoming());
}

// One page row of the rectangle: every byte that differs is drawn from its column of the
// glyph strip (1 by 8 pixels at (column, 8 x page)) and stored. Runs of eight equal bytes are
// passed over in one comparison, as most of a page stays as it was.
bool MirrorDisplay::UpdatePageRow(int page, int left, int right) {
    uint8_t* shown = m_Screen.data() + page * kColumns;
    const uint8_t* incoming = shown + kPlaneBytes;
    // The canvas is 320 by 120 and the strip 256 by 8 (both made here), so the column copies
    // need no clipping.
    const bool draw = m_canvas.IsValid() && m_glyphs.IsValid();
    uint32_t* canvasRows[kGlyphStripHeight] = {};
    const uint32_t* glyphRows[kGlyphStripHeight] = {};
    for (int row = 0; draw && row < kGlyphStripHeight; ++row) {
        canvasRows[row] = m_canvas.Row(page * kGlyphStripHeight + row);
        glyphRows[row] = m_glyphs.Row(row);
    }
    int first = kColumns, last = -1;  // the columns that changed
    const auto copyByte = [&](int column) {
        const uint8_t value = incoming[column];
        if (value == shown[column]) return;
        for (int row = 0; draw && row < kGlyphStripHeight; ++row)
            canvasRows[row][column] = glyphRows[row][value];
        shown[column] = value;
        first = std::min(first, column);
        last = column;
    };
    constexpr int kBlock = 8;
    int column = left;
    for (; column + kBlock <= right + 1; column += kBlock) {
        if (std::memcmp(shown + column, incoming + column, kBlock) == 0) continue;
        for (int c = column; c < column + kBlock; ++c) copyByte(c);
    }
    for (; column <= right; ++column) copyByte(column);
    if (last < 0) return false;
    NoteCanvasChange(page, page, first, last);
    return true;
}

bool MirrorDisplay::UpdateMirror(const ScreenRect& rect) {
    if (!rect.FitsPlane()) return false;
    bool changed = false;
    plat::MutexLock lock(m_mutex);
    for (int page = rect.top; page <= rect.bottom; ++page)
        if (UpdatePageRow(page, rect.left, rect.right)) changed = true;
    return changed;
}

// A block at a time: a block whose bytes are all zero holds no lit byte, and most of a dark
// display is zero. Only blocks with lit bytes are counted byte by byte.
bool MirrorDisplay::IsBlank() {
    plat::MutexLock lock(m_mutex);
    constexpr int kWord = int(sizeof(uint64_t));
    constexpr int kBlock = 4 * kWord;
    static_assert(kPlaneBytes % kBlock == 0);
    const uint8_t* plane = m_Screen.data();
    const auto word = [plane](int at) {
        uint64_t w;
        std::memcpy(&w, plane + at, sizeof w);
        return w;
    };
    int nonZero = 0;
    for (int at = 0; at < kPlaneBytes; at += kBlock) {
        if ((word(at) | word(at + kWord) | word(at + 2 * kWord) | word(at + 3 * kWord)) == 0)
            continue;
        for (int i = at; i < at + kBlock; ++i)
            if (plane[i] != 0) ++nonZero;
        if (nonZero > kBlankLimit) return false;
    }
    return true;
}

void MirrorDisplay::ClearShown(plat::COLORREF back) {
    plat::MutexLock lock(m_mutex);
    std::fill_n(m_Screen.begin(), kPlaneBytes, uint8_t(0));
    FillCanvas(back);
}

void MirrorDisplay::FillCanvas(plat::COLORREF back) {
    plat::MutexLock lock(m_mutex);
    m_canvas.FillRect({0, 0, kCanvasWidth, kCanvasHeight}, back);
    NoteCanvasChange(0, kPages - 1, 0, kColumns - 1);
}

void MirrorDisplay::NoteCanvasChange(int firstPage, int lastPage, int firstColumn, int lastColumn) {
    ++m_nCanvasStamp;
    for (int page = firstPage; page <= lastPage; ++page)
        m_pageStamps[size_t(page)] = m_nCanvasStamp;
    for (int block = firstColumn / kColumnBlock; block <= lastColumn / kColumnBlock; ++block)
        m_blockStamps[size_t(block)] = m_nCanvasStamp;
}

plat::Rect MirrorDisplay::CanvasChangedSince(uint64_t& stamp) const {
    const uint64_t since = std::exchange(stamp, m_nCanvasStamp);
    if (since >= m_nCanvasStamp) return {};
    const auto span = [since](const auto& stamps, int unit, int& from, int& to) {
        from = INT32_MAX, to = 0;
        for (size_t i = 0; i < stamps.size(); ++i) {
            if (stamps[i] <= since) continue;
            from = std::min(from, int(i) * unit);
            to = (int(i) + 1) * unit;
        }
    };
    plat::Rect changed;
    span(m_pageStamps, kGlyphStripHeight, changed.top, changed.bottom);
    span(m_blockStamps, kColumnBlock, changed.left, changed.right);
    return changed;
}

}  // namespace mcu
