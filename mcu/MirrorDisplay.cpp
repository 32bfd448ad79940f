#include "mcu/MirrorDisplay.h"

#include <algorithm>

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

void MirrorDisplay::DrawByte(int column, int page, uint8_t value) {
    // The canvas is 320 by 120 and the strip 256 by 8 (both made here), so the column copy
    // needs no clipping.
    if (!m_canvas.IsValid() || !m_glyphs.IsValid()) return;
    for (int row = 0; row < kGlyphStripHeight; ++row)
        m_canvas.Row(page * 8 + row)[column] = m_glyphs.Row(row)[value];
}

bool MirrorDisplay::UpdateMirror(const ScreenRect& rect) {
    if (!rect.FitsPlane()) return false;
    bool changed = false;
    plat::MutexLock lock(m_mutex);
    for (int page = rect.top; page <= rect.bottom; ++page) {
        for (int column = rect.left; column <= rect.right; ++column) {
            const int at = page * kColumns + column;
            const uint8_t incoming = m_Screen[size_t(kPlaneBytes + at)];
            if (incoming == m_Screen[size_t(at)]) continue;
            DrawByte(column, page, incoming);
            m_Screen[size_t(at)] = incoming;
            changed = true;
        }
    }
    return changed;
}

bool MirrorDisplay::IsBlank() {
    plat::MutexLock lock(m_mutex);
    int nonZero = 0;
    for (int at = 0; at < kPlaneBytes && nonZero <= kBlankLimit; ++at)
        if (m_Screen[size_t(at)] != 0) ++nonZero;
    return nonZero <= kBlankLimit;
}

void MirrorDisplay::ClearShown(plat::COLORREF back) {
    plat::MutexLock lock(m_mutex);
    std::fill_n(m_Screen.begin(), kPlaneBytes, uint8_t(0));
    FillCanvas(back);
}

void MirrorDisplay::FillCanvas(plat::COLORREF back) {
    plat::MutexLock lock(m_mutex);
    m_canvas.FillRect({0, 0, kCanvasWidth, kCanvasHeight}, back);
}

}  // namespace mcu
