#include "Text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <tuple>

namespace skingen {
namespace {

std::u32string DecodeUtf8(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) {
            ++i;
            continue;
        }
        char32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

std::string MatchFile(FcConfig* config, int nWeight) {
    FcPattern* pattern = FcPatternCreate();
    FcLangSet* langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("ko"));
    FcPatternAddLangSet(pattern, FC_LANG, langs);
    FcPatternAddInteger(pattern, FC_WEIGHT, nWeight);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    std::string file;
    if (match) {
        FcChar8* path = nullptr;
        FcCharSet* chars = nullptr;
        bool bKorean = FcPatternGetCharSet(match, FC_CHARSET, 0, &chars) == FcResultMatch &&
                       FcCharSetHasChar(chars, 0xAC00) && FcCharSetHasChar(chars, 0xCD08);
        if (bKorean && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
            file = reinterpret_cast<const char*>(path);
        FcPatternDestroy(match);
    }
    FcLangSetDestroy(langs);
    FcPatternDestroy(pattern);
    return file;
}

}  // namespace

FontFiles FindKoreanFont() {
    // A configuration of our own, released afterwards, leaves no global fontconfig state.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return {};
    FontFiles files{MatchFile(config, FC_WEIGHT_BOLD), MatchFile(config, FC_WEIGHT_REGULAR)};
    FcConfigDestroy(config);
    return files;
}

struct TextPainter::Glyph {
    int nLeft = 0, nTop = 0;  // bitmap offset from the pen position (top: above baseline)
    int nWidth = 0, nRows = 0;
    int nAdvance = 0;  // in pixels
    std::vector<uint8_t> coverage;
};

struct TextPainter::Impl {
    FT_Library library = nullptr;
    FT_Face faces[2] = {nullptr, nullptr};
    std::map<std::tuple<int, int, char32_t>, Glyph> cache;
};

TextPainter::TextPainter() : m_pImpl(std::make_unique<Impl>()) {}

TextPainter::~TextPainter() {
    for (FT_Face face : m_pImpl->faces)
        if (face) FT_Done_Face(face);
    if (m_pImpl->library) FT_Done_FreeType(m_pImpl->library);
}

bool TextPainter::Open(const FontFiles& files) {
    if (FT_Init_FreeType(&m_pImpl->library) != 0) return false;
    const std::string* names[2] = {&files.strBold, &files.strRegular};
    for (int i = 0; i < 2; ++i) {
        if (names[i]->empty()) return false;
        if (FT_New_Face(m_pImpl->library, names[i]->c_str(), 0, &m_pImpl->faces[i]) != 0)
            return false;
    }
    return true;
}

const TextPainter::Glyph& TextPainter::GlyphOf(char32_t ch, int nPixelSize, Weight weight) {
    int nFace = weight == Weight::Bold ? 0 : 1;
    auto key = std::make_tuple(nFace, nPixelSize, ch);
    auto it = m_pImpl->cache.find(key);
    if (it != m_pImpl->cache.end()) return it->second;
    Glyph glyph;
    FT_Face face = m_pImpl->faces[nFace];
    if (face && FT_Set_Pixel_Sizes(face, 0, nPixelSize) == 0 &&
        FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) == 0) {
        const FT_Bitmap& bm = face->glyph->bitmap;
        glyph.nLeft = face->glyph->bitmap_left;
        glyph.nTop = face->glyph->bitmap_top;
        glyph.nWidth = int(bm.width);
        glyph.nRows = int(bm.rows);
        glyph.nAdvance = int((face->glyph->advance.x + 32) >> 6);
        glyph.coverage.resize(size_t(glyph.nWidth) * glyph.nRows);
        for (int y = 0; y < glyph.nRows; ++y)
            std::copy_n(bm.buffer + y * bm.pitch, glyph.nWidth, &glyph.coverage[y * glyph.nWidth]);
    }
    return m_pImpl->cache.emplace(key, std::move(glyph)).first->second;
}

int TextPainter::Measure(const std::string& text, int nPixelSize, Weight weight) {
    int nWidth = 0;
    for (char32_t ch : DecodeUtf8(text)) nWidth += GlyphOf(ch, nPixelSize, weight).nAdvance;
    return nWidth;
}

int TextPainter::FitSize(const std::string& text, int nPixelSize, int nMinSize, int nWidth,
                         Weight weight) {
    int nSize = nPixelSize;
    while (nSize > nMinSize && Measure(text, nSize, weight) > nWidth) --nSize;
    return nSize;
}

void TextPainter::DrawCentred(Canvas& c, const std::string& text, const RectF& box, int nPixelSize,
                              Weight weight, Rgb color, float alpha) {
    std::u32string chars = DecodeUtf8(text);
    // Ink extent relative to the pen start on the baseline.
    int nPen = 0, nInkLeft = 1 << 20, nInkRight = -(1 << 20), nInkTop = 1 << 20,
        nInkBottom = -(1 << 20);
    for (char32_t ch : chars) {
        const Glyph& g = GlyphOf(ch, nPixelSize, weight);
        if (g.nWidth > 0 && g.nRows > 0) {
            nInkLeft = std::min(nInkLeft, nPen + g.nLeft);
            nInkRight = std::max(nInkRight, nPen + g.nLeft + g.nWidth);
            nInkTop = std::min(nInkTop, -g.nTop);
            nInkBottom = std::max(nInkBottom, -g.nTop + g.nRows);
        }
        nPen += g.nAdvance;
    }
    if (nInkRight < nInkLeft) return;
    int x0 = int(std::lround((box.left + box.right - (nInkRight - nInkLeft)) * 0.5f)) - nInkLeft;
    int y0 = int(std::lround((box.top + box.bottom - (nInkBottom - nInkTop)) * 0.5f)) - nInkTop;
    nPen = 0;
    for (char32_t ch : chars) {
        const Glyph& g = GlyphOf(ch, nPixelSize, weight);
        for (int y = 0; y < g.nRows; ++y)
            for (int x = 0; x < g.nWidth; ++x) {
                uint8_t a = g.coverage[y * g.nWidth + x];
                if (a) c.Blend(x0 + nPen + g.nLeft + x, y0 - g.nTop + y, color, alpha * a / 255.0f);
            }
        nPen += g.nAdvance;
    }
}

}  // namespace skingen
