// Internal to the host backend: the FreeType side of plat::Font. Maps a face name to a font
// file (FontMatch.cpp), opens sized fonts once and keeps them in a cache, and renders glyphs
// into coverage bitmaps that are cached per font.
//
// Threads: any. One engine lock guards FreeType, fontconfig and every glyph cache; glyphs are
// immutable once made and stay valid while a caller holds them, so text is blended into a
// surface without the lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Font.h"

namespace plat::detail {

// A rendered glyph: 8-bit coverage, rows top-down, placed relative to the pen on the baseline.
struct Glyph {
    int left = 0;  // first column right of the pen
    int top = 0;   // first row above the baseline
    int width = 0, rows = 0;
    int advance = 0;  // pen movement in whole pixels
    std::vector<uint8_t> coverage;
};

// A font file chosen for a face name.
struct FontFile {
    std::string path;
    int index = 0;      // face inside a collection
    bool bold = false;  // the file is a bold design (no emboldening needed)
};

// Chooses the file for a face; empty path when nothing usable is installed. Engine lock held.
FontFile ResolveFace(WStringView face, bool wantBold);
// Starts reading the face matcher's configuration on a thread of its own, once, before any
// font is made (host start-up); the first lookup waits for it.
void StartFaceMatcher();
// Frees the face matcher's configuration; ResolveFace loads it again when it must. Engine
// lock held.
void ReleaseFaceMatcher();
// How often the face matcher has asked fontconfig (for tests of what it remembers).
size_t FaceMatcherQueries();

// The coverage bytes one font's glyph cache holds at most before it starts anew.
constexpr size_t kMaxGlyphCacheBytes = 256 * 1024;

// One face at one size. The FreeType face (shared by the fonts of one file), the font's own
// size object and the glyph cache belong to the engine and are touched only under its lock.
struct FontInstance {
    TextMetrics metrics;
    bool embolden = false;
    void* ftFace = nullptr;
    void* ftSize = nullptr;
    mutable std::unordered_map<char32_t, std::shared_ptr<const Glyph>> glyphs;
    mutable size_t glyphBytes = 0;  // what the cached glyphs hold (GlyphBytes)
    ~FontInstance();
};

// The memory a cached glyph holds.
size_t GlyphBytes(const Glyph& glyph);

// The font for (face, height, weight), shared with every other font made the same way.
std::shared_ptr<const FontInstance> OpenFont(WStringView face, int height, int weight);

// The glyphs of `text` in order (nothing for control characters). A character the font lacks
// gets the font's missing-glyph box, as on the target.
std::vector<std::shared_ptr<const Glyph>> GlyphsOf(const FontInstance& font,
                                                   std::u32string_view text);

// Frees what looking faces up keeps (see plat::ReleaseFontLookups).
void ReleaseLookups();

// Code points of UTF-16 text; unpaired surrogates become U+FFFD.
std::u32string CodePoints(WStringView text);

}  // namespace plat::detail
