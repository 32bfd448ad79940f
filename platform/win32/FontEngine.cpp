// The GDI side of plat::Font: CreateFontW makes the font (the system maps a face it lacks,
// such as "굴림" under Wine, through its FontSubstitutes key), and each glyph is drawn once
// with DrawTextW, anti-aliased, white on black into a DIB section; its grey levels are the
// coverage that the portable layout code blends into surfaces.
//
// Threads: any. One engine lock guards the GDI objects and every glyph cache.
#include "host/FontEngine.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>

#include "win32/Dib.h"
#include "win32/Gdi.h"
#include "win32/Wide.h"

namespace plat::detail {

namespace {

constexpr size_t kMaxGlyphs = 4096;
constexpr int kDefaultHeight = 16;

std::mutex& EngineLock() {
    static std::mutex lock;
    return lock;
}

// The drawing context glyphs are drawn in, grown to the largest cell asked for.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    uint32_t* bits = nullptr;
    int width = 0, height = 0;

    bool Fit(int w, int h) {
        if (!dc) dc = ::CreateCompatibleDC(nullptr);
        if (!dc) return false;
        if (w <= width && h <= height) return true;
        w = std::max(w, width), h = std::max(h, height);
        BITMAPINFO bmi = win32::TopDown32(w, h);
        void* pixels = nullptr;
        HBITMAP made = ::CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &pixels, nullptr, 0);
        if (!made) return false;
        HGDIOBJ previous = ::SelectObject(dc, made);
        if (!oldBitmap) oldBitmap = previous;
        if (bitmap) ::DeleteObject(bitmap);
        bitmap = made, bits = static_cast<uint32_t*>(pixels), width = w, height = h;
        return true;
    }
};

Canvas& TheCanvas() {
    static Canvas canvas;
    return canvas;
}

using FontKey = std::tuple<std::wstring, int, int>;
std::map<FontKey, std::shared_ptr<const FontInstance>>& FontCache() {
    static std::map<FontKey, std::shared_ptr<const FontInstance>> cache;
    return cache;
}

std::wstring Utf16Of(char32_t cp) {
    if (cp < 0x10000) return std::wstring(1, wchar_t(cp));
    cp -= 0x10000;
    return {wchar_t(0xD800 + (cp >> 10)), wchar_t(0xDC00 + (cp & 0x3FF))};
}

std::shared_ptr<const Glyph> Render(HFONT font, int ascent, int lineHeight, char32_t cp) {
    auto glyph = std::make_shared<Glyph>();
    Canvas& c = TheCanvas();
    const std::wstring text = Utf16Of(cp);
    HGDIOBJ previous = ::SelectObject(c.dc, font);
    SIZE extent{};
    ::GetTextExtentExPointW(c.dc, text.c_str(), int(text.size()), 0, nullptr, nullptr, &extent);
    glyph->advance = int(extent.cx);
    // Room on both sides for parts of a glyph that reach past its advance.
    const int margin = lineHeight / 2 + 1;
    const int w = int(extent.cx) + 2 * margin, h = lineHeight;
    if (w <= 0 || h <= 0 || !c.Fit(w, h)) {
        ::SelectObject(c.dc, previous);
        return glyph;
    }
    std::fill(c.bits, c.bits + size_t(c.width) * size_t(c.height), 0u);
    ::SetBkMode(c.dc, TRANSPARENT);
    ::SetTextColor(c.dc, RGB(255, 255, 255));
    RECT rc{margin, 0, margin + int(extent.cx), h};
    ::DrawTextW(c.dc, text.c_str(), int(text.size()), &rc,
                DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
    // Selecting the old font back also ends any batch of drawing, so the bits are complete.
    ::SelectObject(c.dc, previous);
    int x0 = w, x1 = -1, y0 = h, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((c.bits[size_t(y) * size_t(c.width) + size_t(x)] >> 8) & 0xFF) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x1 < 0) return glyph;  // a blank
    glyph->left = x0 - margin;
    glyph->top = ascent - y0;
    glyph->width = x1 - x0 + 1;
    glyph->rows = y1 - y0 + 1;
    glyph->coverage.resize(size_t(glyph->width) * size_t(glyph->rows));
    for (int y = 0; y < glyph->rows; ++y)
        for (int x = 0; x < glyph->width; ++x)
            glyph->coverage[size_t(y) * size_t(glyph->width) + size_t(x)] =
                uint8_t((c.bits[size_t(y0 + y) * size_t(c.width) + size_t(x0 + x)] >> 8) & 0xFF);
    return glyph;
}

}  // namespace

FontInstance::~FontInstance() {
    std::lock_guard lock(EngineLock());
    if (ftFace) ::DeleteObject(HFONT(ftFace));
}

std::shared_ptr<const FontInstance> OpenFont(WStringView face, int height, int weight) {
    std::lock_guard lock(EngineLock());
    if (height == 0) height = kDefaultHeight;
    const std::wstring name = win32::Wide(face.substr(0, LF_FACESIZE - 1));
    const FontKey key{name, height, weight};
    auto& cache = FontCache();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    HFONT font = win32::CreateFontOf(name, height, weight, ANTIALIASED_QUALITY);
    if (!font || !TheCanvas().Fit(1, 1)) {
        if (font) ::DeleteObject(font);
        return nullptr;
    }
    HDC dc = TheCanvas().dc;
    HGDIOBJ previous = ::SelectObject(dc, font);
    TEXTMETRICW tm{};
    const bool measured = ::GetTextMetricsW(dc, &tm) != 0;
    ::SelectObject(dc, previous);
    if (!measured) {
        ::DeleteObject(font);
        return nullptr;
    }
    auto instance = std::make_shared<FontInstance>();
    instance->ftFace = font;
    instance->metrics.ascent = int(tm.tmAscent);
    instance->metrics.descent = int(tm.tmDescent);
    instance->metrics.height = int(tm.tmHeight);
    cache.emplace(key, instance);
    return instance;
}

std::vector<std::shared_ptr<const Glyph>> GlyphsOf(const FontInstance& font,
                                                   std::u32string_view text) {
    std::vector<std::shared_ptr<const Glyph>> out;
    out.reserve(text.size());
    std::lock_guard lock(EngineLock());
    for (char32_t cp : text) {
        if (cp < 0x20 || cp == 0x7F) continue;
        auto it = font.glyphs.find(cp);
        if (it == font.glyphs.end()) {
            if (font.glyphs.size() >= kMaxGlyphs) font.glyphs.clear();
            it = font.glyphs
                     .emplace(cp, Render(HFONT(font.ftFace), font.metrics.ascent,
                                         font.metrics.height, cp))
                     .first;
        }
        out.push_back(it->second);
    }
    return out;
}

// The system's font mapper keeps nothing of ours to give back.
void ReleaseLookups() {}

}  // namespace plat::detail
