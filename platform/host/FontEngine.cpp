// FreeType behind plat::Font: sized faces shared through a cache, glyphs rendered once.
#include "host/FontEngine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/Text.h"
#include "platform/Trace.h"

namespace plat::detail {

namespace {

// Fonts made but no longer used stay cached up to this many (a paint may make and drop a font
// every half second); glyphs per font likewise, and their coverage up to a byte bound (a large
// font's glyphs are kilobytes each), then the font starts a new cache.
constexpr size_t kMaxIdleFonts = 32;
constexpr size_t kMaxGlyphs = 4096;
constexpr int kDefaultHeight = 16;

// Re-entrant: dropping a cached font runs its destructor, which takes the lock again.
std::recursive_mutex& EngineLock() {
    static std::recursive_mutex lock;
    return lock;
}

FT_Library Library() {
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) Trace("FreeType cannot start");
        return lib;
    }();
    return library;
}

using FontKey = std::tuple<std::string, int, int, bool>;  // file, index, height, embolden

// One FreeType face per font file, shared by every font of it: a face holds the file's tables
// (tens of kB for a Korean font), while each font needs only a size object of its own.
struct SharedFace {
    FT_Face face = nullptr;
    int users = 0;
};
std::map<std::pair<std::string, int>, SharedFace>& Faces() {
    static std::map<std::pair<std::string, int>, SharedFace> faces;
    return faces;
}

FT_Face AcquireFace(const FontFile& file) {
    SharedFace& shared = Faces()[{file.path, file.index}];
    if (!shared.face && FT_New_Face(Library(), file.path.c_str(), file.index, &shared.face) != 0) {
        Faces().erase({file.path, file.index});
        return nullptr;
    }
    ++shared.users;
    return shared.face;
}

void ReleaseFace(FT_Face face) {
    auto& faces = Faces();
    auto it = std::find_if(faces.begin(), faces.end(),
                           [&](const auto& entry) { return entry.second.face == face; });
    if (it == faces.end() || --it->second.users > 0) return;
    FT_Done_Face(face);
    faces.erase(it);
}

// Made after the faces, so it goes first at exit: its fonts still give their faces back.
std::map<FontKey, std::shared_ptr<FontInstance>>& FontCache() {
    Faces();
    static std::map<FontKey, std::shared_ptr<FontInstance>> cache;
    return cache;
}

void DropIdleFonts() {
    auto& cache = FontCache();
    if (cache.size() <= kMaxIdleFonts) return;
    std::erase_if(cache, [](const auto& entry) { return entry.second.use_count() == 1; });
}

// Line metrics the way the target's font mapper sizes a face: a positive height is the cell
// (the Windows ascent plus descent of the face), a negative one the em.
bool SizeFace(FT_Face face, int height, TextMetrics& metrics) {
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return false;
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    double ascent = face->ascender, descent = -face->descender;
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0)
        ascent = os2->usWinAscent, descent = os2->usWinDescent;
    if (ascent + descent <= 0) return false;
    const double units = face->units_per_EM;
    const int cell = height == 0 ? kDefaultHeight : height;
    const double em = cell > 0 ? cell * units / (ascent + descent) : -cell;
    if (FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(em * 64)), 72, 72) != 0) return false;
    metrics.ascent = int(std::lround(ascent * em / units));
    metrics.height = cell > 0 ? cell : int(std::lround((ascent + descent) * em / units));
    metrics.descent = metrics.height - metrics.ascent;
    return true;
}

std::shared_ptr<const Glyph> Render(FT_Face face, char32_t cp, bool embolden) {
    auto glyph = std::make_shared<Glyph>();
    const FT_UInt index = FT_Get_Char_Index(face, cp);
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) return glyph;
    FT_GlyphSlot slot = face->glyph;
    if (embolden) FT_GlyphSlot_Embolden(slot);
    glyph->advance = int((slot->advance.x + 32) >> 6);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return glyph;
    const FT_Bitmap& bm = slot->bitmap;
    glyph->left = slot->bitmap_left;
    glyph->top = slot->bitmap_top;
    glyph->width = int(bm.width);
    glyph->rows = int(bm.rows);
    glyph->coverage.resize(size_t(glyph->width) * size_t(glyph->rows));
    for (int y = 0; y < glyph->rows; ++y) {
        const uint8_t* src = bm.buffer + ptrdiff_t(y) * bm.pitch;
        uint8_t* dst = glyph->coverage.data() + size_t(y) * size_t(glyph->width);
        for (int x = 0; x < glyph->width; ++x) {
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            else
                dst[x] = src[x];
        }
    }
    return glyph;
}

}  // namespace

FontInstance::~FontInstance() {
    std::lock_guard lock(EngineLock());
    if (ftSize) FT_Done_Size(static_cast<FT_Size>(ftSize));
    if (ftFace) ReleaseFace(static_cast<FT_Face>(ftFace));
}

size_t GlyphBytes(const Glyph& glyph) {
    return sizeof glyph + glyph.coverage.capacity();
}

std::shared_ptr<const FontInstance> OpenFont(WStringView face, int height, int weight) {
    std::lock_guard lock(EngineLock());
    if (!Library()) return nullptr;
    const bool wantBold = weight >= FW_SEMIBOLD;
    const FontFile file = ResolveFace(face, wantBold);
    if (file.path.empty()) return nullptr;
    const bool embolden = wantBold && !file.bold;
    const FontKey key{file.path, file.index, height, embolden};
    auto& cache = FontCache();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    FT_Face ftFace = AcquireFace(file);
    if (!ftFace) {
        TraceF("cannot open the font file %s", file.path.c_str());
        return nullptr;
    }
    auto font = std::make_shared<FontInstance>();
    font->ftFace = ftFace;
    font->embolden = embolden;
    FT_Size size = nullptr;
    const bool made = FT_New_Size(ftFace, &size) == 0;
    font->ftSize = size;  // held by the instance at once, so that a failure below releases it
    if (!made || FT_Activate_Size(size) != 0) {
        TraceF("the font file %s cannot take another size", file.path.c_str());
        return nullptr;
    }
    if (!SizeFace(ftFace, height, font->metrics)) {
        TraceF("the font file %s cannot be sized to %d pixels", file.path.c_str(), height);
        return nullptr;
    }
    DropIdleFonts();
    cache.emplace(key, font);
    return font;
}

void ReleaseLookups() {
    std::lock_guard lock(EngineLock());
    ReleaseFaceMatcher();
}

std::vector<std::shared_ptr<const Glyph>> GlyphsOf(const FontInstance& font,
                                                   std::u32string_view text) {
    std::vector<std::shared_ptr<const Glyph>> out;
    out.reserve(text.size());
    std::lock_guard lock(EngineLock());
    bool sized = false;  // the face renders at this font's size from the first new glyph on
    for (char32_t cp : text) {
        if (cp < 0x20 || cp == 0x7F) continue;
        auto it = font.glyphs.find(cp);
        if (it == font.glyphs.end()) {
            if (!sized) FT_Activate_Size(static_cast<FT_Size>(font.ftSize)), sized = true;
            auto glyph = Render(static_cast<FT_Face>(font.ftFace), cp, font.embolden);
            const size_t bytes = GlyphBytes(*glyph);
            if (font.glyphs.size() >= kMaxGlyphs || font.glyphBytes + bytes > kMaxGlyphCacheBytes)
                font.glyphs.clear(), font.glyphBytes = 0;
            font.glyphBytes += bytes;
            it = font.glyphs.emplace(cp, std::move(glyph)).first;
        }
        out.push_back(it->second);
    }
    return out;
}

}  // namespace plat::detail
