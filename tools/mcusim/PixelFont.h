// The trip computer's pixel font: 5 x 7 glyphs (digits, letters, a few symbols) drawn into the
// page picture at any whole-number scale. Each character advances 6 pixels times the scale;
// characters without a glyph draw as '?'.
//
// Pure functions over a constant table; callable from any thread.
#pragma once

#include <string_view>

#include "mcusim/PagePicture.h"

namespace mcusim {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kGlyphAdvance = 6;

// Draws `text` with its top-left corner at (x, y); returns the width it took in pixels.
int DrawText(CPagePicture& picture, int x, int y, std::string_view text, int scale = 1);
int TextWidth(std::string_view text, int scale = 1);
// Whether the font has a glyph for the character.
bool HasGlyph(char c);

}  // namespace mcusim
