// Text for the skin generator: finds a font with Korean coverage through fontconfig and draws
// UTF-8 labels with FreeType, anti-aliased, centred in a box.
//
// FindKoreanFont may be called from any thread; it loads a fontconfig configuration of its own
// (blocking while it reads the font lists) and releases it. A TextPainter owns its FreeType
// library and faces and serves one thread: make one per worker. Nothing else blocks beyond
// reading the font files.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Canvas.h"
#include "Shapes.h"

namespace skingen {

struct FontFiles {
    std::string strBold;     // labels
    std::string strRegular;  // small captions
};
// A font of fontconfig's choice for the language "ko", bold and regular; empty names when
// none has Korean coverage.
FontFiles FindKoreanFont();

enum class Weight { Bold, Regular };

class TextPainter {
public:
    TextPainter();
    ~TextPainter();
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;

    bool Open(const FontFiles& files);
    // Width in pixels of `text` at `nPixelSize`.
    int Measure(const std::string& text, int nPixelSize, Weight weight);
    // The largest size up to `nPixelSize` (not below `nMinSize`) at which `text` fits `nWidth`.
    int FitSize(const std::string& text, int nPixelSize, int nMinSize, int nWidth, Weight weight);
    // Draws `text` centred in `box` (by its ink, so digits, capitals and Hangul sit alike).
    void DrawCentred(Canvas& c, const std::string& text, const RectF& box, int nPixelSize,
                     Weight weight, Rgb color, float alpha = 1.0f);

private:
    struct Glyph;
    struct Impl;
    const Glyph& GlyphOf(char32_t ch, int nPixelSize, Weight weight);
    std::unique_ptr<Impl> m_pImpl;
};

}  // namespace skingen
