// plat::Font and DrawText: lines laid out from the cached glyphs and blended into the surface
// by their coverage, so the background stays wherever there is no ink.
#include "platform/Font.h"

#include <algorithm>

#include "host/FontEngine.h"
#include "platform/Surface.h"

namespace plat {

using detail::Glyph;
using GlyphList = std::vector<std::shared_ptr<const Glyph>>;

namespace {

struct Line {
    GlyphList glyphs;
    int width = 0;
};

int WidthOf(const GlyphList& glyphs, size_t from, size_t to) {
    int width = 0;
    for (size_t i = from; i < to; ++i) width += glyphs[i]->advance;
    return width;
}

Line MakeLine(const GlyphList& glyphs, size_t from, size_t to) {
    Line line;
    line.glyphs.assign(glyphs.begin() + ptrdiff_t(from), glyphs.begin() + ptrdiff_t(to));
    line.width = WidthOf(glyphs, from, to);
    return line;
}

// One paragraph broken at blanks so that each line fits `width` where it can; a word wider
// than the rectangle keeps a line of its own.
void BreakParagraph(const detail::FontInstance& font, std::u32string_view text, int width,
                    bool wordBreak, std::vector<Line>& lines) {
    std::u32string clean;
    for (char32_t c : text)
        if (c >= 0x20 && c != 0x7F) clean.push_back(c);
    const GlyphList glyphs = detail::GlyphsOf(font, clean);
    size_t start = 0, lastBlank = std::u32string::npos;
    int lineWidth = 0;
    for (size_t i = 0; i < clean.size(); ++i) {
        if (clean[i] == U' ') lastBlank = i;
        lineWidth += glyphs[i]->advance;
        if (!wordBreak || lineWidth <= width || lastBlank == std::u32string::npos ||
            lastBlank < start || lastBlank == i)
            continue;
        lines.push_back(MakeLine(glyphs, start, lastBlank));
        start = lastBlank + 1;
        while (start < clean.size() && clean[start] == U' ') ++start;
        lineWidth = WidthOf(glyphs, start, i + 1);
    }
    lines.push_back(MakeLine(glyphs, std::min(start, clean.size()), clean.size()));
}

std::vector<Line> LayOut(const detail::FontInstance& font, WStringView text, UINT format,
                         int width) {
    const std::u32string cps = detail::CodePoints(text);
    std::vector<Line> lines;
    if (format & DT_SINGLELINE) {
        BreakParagraph(font, cps, width, false, lines);
        return lines;
    }
    size_t start = 0;
    for (;;) {
        const size_t end = cps.find(U'\n', start);
        std::u32string_view para(cps.data() + start,
                                 (end == std::u32string::npos ? cps.size() : end) - start);
        if (!para.empty() && para.back() == U'\r') para.remove_suffix(1);
        BreakParagraph(font, para, width, (format & DT_WORDBREAK) != 0, lines);
        if (end == std::u32string::npos) break;
        start = end + 1;
    }
    return lines;
}

// Coverage blend of one glyph whose bitmap starts at (x0, y0), inside `clip`.
void BlendGlyph(Surface& surface, const Glyph& glyph, int x0, int y0, const Rect& clip,
                COLORREF color) {
    const uint32_t sr = GetR(color), sg = GetG(color), sb = GetB(color);
    const int yFrom = std::max(0, clip.top - y0), yTo = std::min(glyph.rows, clip.bottom - y0);
    const int xFrom = std::max(0, clip.left - x0), xTo = std::min(glyph.width, clip.right - x0);
    for (int y = yFrom; y < yTo; ++y) {
        const uint8_t* cov = glyph.coverage.data() + size_t(y) * size_t(glyph.width);
        uint32_t* row = surface.Row(y0 + y);
        for (int x = xFrom; x < xTo; ++x) {
            const uint32_t a = cov[x];
            if (a == 0) continue;
            const uint32_t p = row[x0 + x], n = 255 - a;
            const uint32_t r = (sr * a + ((p >> 16) & 0xFF) * n + 127) / 255;
            const uint32_t g = (sg * a + ((p >> 8) & 0xFF) * n + 127) / 255;
            const uint32_t b = (sb * a + (p & 0xFF) * n + 127) / 255;
            row[x0 + x] = (p & 0xFF000000u) | (r << 16) | (g << 8) | b;
        }
    }
}

int FirstLineTop(const Rect& rect, UINT format, int textHeight) {
    if (!(format & DT_SINGLELINE)) return rect.top;
    if (format & DT_VCENTER) return rect.top + (rect.Height() - textHeight) / 2;
    if (format & DT_BOTTOM) return rect.bottom - textHeight;
    return rect.top;
}

int LineLeft(const Rect& rect, UINT format, int lineWidth) {
    if (format & DT_CENTER) return rect.left + (rect.Width() - lineWidth) / 2;
    if (format & DT_RIGHT) return rect.right - lineWidth;
    return rect.left;
}

}  // namespace

void ReleaseFontLookups() {
    detail::ReleaseLookups();
}

bool Font::Create(int height, int weight, WStringView face) {
    m_pInstance = detail::OpenFont(face, height, weight);
    return m_pInstance != nullptr;
}

TextMetrics Font::Metrics() const {
    return m_pInstance ? m_pInstance->metrics : TextMetrics{};
}

int Font::TextWidth(WStringView text) const {
    if (!m_pInstance) return 0;
    int width = 0;
    for (const auto& g : detail::GlyphsOf(*m_pInstance, detail::CodePoints(text)))
        width += g->advance;
    return width;
}

int DrawText(Surface& surface, const Font& font, WStringView text, const Rect& rect, UINT format,
             COLORREF color) {
    const detail::FontInstance* inst = font.Instance();
    if (!inst || !surface.IsValid()) return 0;
    const std::vector<Line> lines = LayOut(*inst, text, format, rect.Width());
    const int lineHeight = inst->metrics.height;
    const int textHeight = lineHeight * int(lines.size());
    const Rect clip = (format & DT_NOCLIP) ? surface.Bounds() : Intersect(rect, surface.Bounds());
    int top = FirstLineTop(rect, format, textHeight);
    for (const Line& line : lines) {
        const int baseline = top + inst->metrics.ascent;
        int pen = LineLeft(rect, format, line.width);
        for (const auto& glyph : line.glyphs) {
            if (!clip.IsEmpty() && !glyph->coverage.empty())
                BlendGlyph(surface, *glyph, pen + glyph->left, baseline - glyph->top, clip, color);
            pen += glyph->advance;
        }
        top += lineHeight;
    }
    return textHeight;
}

}  // namespace plat
