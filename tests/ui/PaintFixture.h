// Fixtures for the skin set-up and painting tests.
//
// Flat skins: a skin file written by the test in which every image is one colour that names
// its file position (FlatColor), sized and placed as the skin's image catalogue says, so one
// pixel tells which image was drawn where. Overlays are opaque only in their right half, to
// show that they are drawn over the image below. Entry 0 is written as an uncompressed BMP so
// that it is larger than the 2000 bytes a skin's first image must exceed; the rest are PNG.
//
// PaintRig: an image set, a skin set up from the device root's file, the fonts, a mirror
// canvas with its mutex and a painter over them.
//
// Goldens: MatchesGolden compares a surface with tests/ui/golden/NAME.png, pixel-exact
// everywhere but on the texts it is told of. Anti-aliased text is drawn by the FreeType of the
// machine, whose versions and settings move coverage values and now and then a glyph edge, so
// a golden cannot pin text pixels. Each text is drawn again in the same run instead, with the
// expected string, font, rectangle, format and colour over the picture that lies below it;
// inside that text's own ink box (one pixel wider each way) the surface must equal this
// reference exactly, and everywhere else the golden. A wrong digit, font or position, or a
// blot anywhere, fails.
//
// Running a test with TRIP_UPDATE_GOLDENS=1 in the environment writes the goldens it compares
// with instead of comparing (the test passes and says so); check the new pictures before
// committing them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "mcusim/PagePicture.h"
#include "platform/Font.h"
#include "platform/Imaging.h"
#include "platform/Surface.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "support/TempDeviceRoot.h"
#include "ui/SkinImage.h"
#include "ui/SkinLayout.h"
#include "ui/SkinSetup.h"
#include "ui/TripFonts.h"
#include "ui/TripPainter.h"

namespace painttest {

using plat::Rect;

// The colour of the flat image at a file position; red alone differs for every position.
inline plat::COLORREF FlatColor(int nPosition) {
    return plat::Rgb(uint8_t(20 + 2 * nPosition), uint8_t(200 - nPosition),
                     uint8_t(40 + (nPosition * 53) % 160));
}
inline uint32_t FlatPixel(int nPosition) {
    return plat::PixelFromColor(FlatColor(nPosition));
}
// Lit pixels of the flat glyph strip; the others are the skin's m_crBack.
constexpr plat::COLORREF kGlyphLit = plat::Rgb(12, 14, 16);

inline void PutLe(std::string& out, uint32_t value, int nBytes) {
    for (int i = 0; i < nBytes; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
}

// An uncompressed 24-bit bottom-up BMP of an opaque picture.
inline std::string EncodeBmp24(const std::vector<uint32_t>& pixels, int w, int h) {
    const uint32_t nRow = uint32_t(w * 3 + 3) / 4 * 4;
    std::string out = "BM";
    PutLe(out, 54 + nRow * uint32_t(h), 4);
    PutLe(out, 0, 4);
    PutLe(out, 54, 4);
    PutLe(out, 40, 4);
    PutLe(out, uint32_t(w), 4);
    PutLe(out, uint32_t(h), 4);
    PutLe(out, 1, 2);
    PutLe(out, 24, 2);
    for (int i = 0; i < 6; ++i) PutLe(out, 0, 4);
    for (int y = h - 1; y >= 0; --y) {
        const size_t nStart = out.size();
        for (int x = 0; x < w; ++x) PutLe(out, pixels[size_t(y) * size_t(w) + size_t(x)], 3);
        out.resize(nStart + nRow, '\0');
    }
    return out;
}

// The flat picture of one catalogue entry.
inline std::vector<uint32_t> FlatImage(const ui::SkinLayout& layout, const ui::ImageEntry& e,
                                       int nPosition, int& w, int& h) {
    w = std::max(1, e.rcPlace.Width());
    h = std::max(1, e.rcPlace.Height());
    const uint32_t opaque = FlatPixel(nPosition) | 0xFF000000u;
    std::vector<uint32_t> pixels(size_t(w) * size_t(h), opaque);
    if (e.role == ui::ImageRole::GlyphStrip) {
        const uint32_t lit = plat::PixelFromColor(kGlyphLit) | 0xFF000000u;
        const uint32_t back = plat::PixelFromColor(layout.crBack) | 0xFF000000u;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) pixels[size_t(y * w + x)] = (x >> y) & 1 ? lit : back;
    } else if (e.role == ui::ImageRole::OverlayBase || e.role == ui::ImageRole::OverlayAlternate) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w / 2; ++x) pixels[size_t(y * w + x)] = 0;
    }
    return pixels;
}

inline std::string FlatSkinFile(ui::SkinId skin, ui::Res res) {
    const std::vector<ui::ImageEntry> catalogue = ui::SkinImageCatalogue(skin, res);
    const ui::SkinLayout layout = ui::MakeSkinLayout(skin, res, 0);
    std::string out;
    PutLe(out, uint32_t(catalogue.size()), 2);
    for (size_t i = 0; i < catalogue.size(); ++i) {
        int w = 0, h = 0;
        const std::vector<uint32_t> pixels = FlatImage(layout, catalogue[i], int(i), w, h);
        std::string bytes;
        if (i == 0)
            bytes = EncodeBmp24(pixels, w, h);
        else
            plat::EncodePng(pixels.data(), w, h, bytes);
        PutLe(out, uint32_t(bytes.size()), 4);
        out += bytes;
    }
    return out;
}

inline void WriteFlatSkin(const testsupport::TempDeviceRoot& root, ui::SkinId skin, ui::Res res) {
    root.WriteHostFile("Trip/" + ui::SkinFileName(skin, res), FlatSkinFile(skin, res));
}

// A known mirror picture drawn from the glyph strip the way the mirror display draws it:
// a block, a line, stripes and a bottom row over the background.
inline void DrawMirrorPicture(plat::Surface& canvas, const plat::Surface& glyphs,
                              plat::COLORREF crBack) {
    canvas.Create(320, 120, crBack);
    auto put = [&](int nColumn, int nPage, int nValue) {
        canvas.BitBlt(nColumn, 8 * nPage, 1, 8, glyphs, nValue, 0);
    };
    for (int x = 20; x < 100; ++x)
        for (int p = 1; p <= 3; ++p) put(x, p, 0xFF);
    for (int x = 30; x < 290; ++x) put(x, 5, 0x18);
    for (int x = 200; x < 260; ++x)
        for (int p = 8; p <= 13; ++p) put(x, p, 0xAA);
    for (int x = 0; x < 320; ++x) put(x, 14, 0x80);
}

// A picture of the car's display drawn into the canvas from the glyph strip, byte by byte.
inline void DrawPagePicture(plat::Surface& canvas, const plat::Surface& glyphs,
                            const mcusim::CPagePicture& picture) {
    for (int page = 0; page < mcusim::CPagePicture::kPages; ++page)
        for (int x = 0; x < mcusim::CPagePicture::kWidth; ++x)
            canvas.BitBlt(x, 8 * page, 1, 8, glyphs, picture.Byte(page, x), 0);
}

struct PaintRig {
    PaintRig(int nCarType, int nCarYear, int nResType) {
        bLoaded = ui::SetupSkin({nCarType, nCarYear, nResType}, *pImages, skin);
        ui::CreateTripFonts(skin.m_layout.nClockFontHeight, fonts);
        mutex.Create(u"PAINT_TEST_BUFFER");
        DrawMirrorPicture(canvas, skin.m_glyphStrip, skin.m_layout.crBack);
        pPainter = std::make_unique<ui::CTripPainter>(skin, *pImages, fonts, mutex, canvas);
    }
    // A window surface of the view's size in a colour no paint uses.
    plat::Surface Window(bool bPip) const {
        const int w = bPip ? ui::kPipWidth : skin.m_layout.nScreenWidth;
        const int h = bPip ? ui::kPipHeight : skin.m_layout.nScreenHeight;
        return plat::Surface(w, h, kUnpainted);
    }
    ui::PaintResult PaintAll(const ui::PaintState& state, plat::Surface& window) {
        return pPainter->Paint(state, window, window.Bounds());
    }

    static constexpr plat::COLORREF kUnpainted = plat::Rgb(255, 0, 255);
    std::unique_ptr<CSkinImageSet> pImages = std::make_unique<CSkinImageSet>();
    ui::TripSkin skin;
    ui::TripFonts fonts;
    plat::NamedMutex mutex;
    plat::Surface canvas;
    std::unique_ptr<ui::CTripPainter> pPainter;
    bool bLoaded = false;
};

// The port the serial port opened (the link texts) and the one of the settings (the texts
// while the firmware link waits).
constexpr int kPortInUse = 3;
constexpr int kConfiguredPort = 7;

// A paint state showing the mirror: port checked, not blank, not idle.
inline ui::PaintState MirrorState(int nCarType) {
    ui::PaintState state;
    state.m_bPortChecked = true;
    state.m_nCarType = nCarType;
    state.m_nTimerType = 1;
    // Different numbers, so that a text showing the wrong one of them fails.
    state.m_nPortInUse = kPortInUse;
    state.m_nPort = kConfiguredPort;
    return state;
}

inline bool SameRgb(uint32_t a, uint32_t b) {
    return (a & 0xFFFFFF) == (b & 0xFFFFFF);
}
// Pixels of `rc` that differ between two surfaces (RGB only).
inline int CountDiffering(const plat::Surface& a, const plat::Surface& b, const Rect& rc) {
    int n = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x) n += !SameRgb(a.PixelAt(x, y), b.PixelAt(x, y));
    return n;
}
// Pixels of `rc` that are not `color`.
inline int CountNot(const plat::Surface& s, const Rect& rc, plat::COLORREF color) {
    int n = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            n += !SameRgb(s.PixelAt(x, y), plat::PixelFromColor(color));
    return n;
}

// The same for a surface kept inside rectangles: the kept pixels of `rc` that are not `color`.
inline int CountNot(const ui::CRectSurface& s, const Rect& rc, plat::COLORREF color) {
    int n = 0;
    for (const ui::CRectSurface::Piece& piece : s.Pieces()) {
        const Rect in = plat::Intersect(rc, piece.kept);
        if (in.IsEmpty()) continue;
        n += CountNot(piece.pixels,
                      {in.left - piece.kept.left, in.top - piece.kept.top,
                       in.right - piece.kept.left, in.bottom - piece.kept.top},
                      color);
    }
    return n;
}

inline std::string GoldenPath(const std::string& name) {
    return std::string(TRIP_SOURCE_DIR) + "/tests/ui/golden/" + name + ".png";
}

inline bool UpdatingGoldens() {
    const char* value = std::getenv("TRIP_UPDATE_GOLDENS");
    return value && std::string(value) == "1";
}

// A text a golden shows: what the paint should have drawn.
struct GoldenText {
    const plat::Font* font;
    std::u16string text;
    Rect rc;
    plat::UINT format;
    plat::COLORREF color;
};

// The texts drawn over `under` and the ink box of each: the pixels the text changed, grown by
// one pixel each way and cut to the picture.
inline plat::Surface DrawReference(const plat::Surface& under, const std::vector<GoldenText>& texts,
                                   std::vector<Rect>& inkBoxes) {
    plat::Surface reference = under;
    for (const GoldenText& t : texts) {
        plat::Surface alone = under;
        plat::DrawText(alone, *t.font, t.text, t.rc, t.format, t.color);
        plat::DrawText(reference, *t.font, t.text, t.rc, t.format, t.color);
        Rect ink{under.Width(), under.Height(), 0, 0};
        for (int y = 0; y < under.Height(); ++y)
            for (int x = 0; x < under.Width(); ++x)
                if (!SameRgb(alone.PixelAt(x, y), under.PixelAt(x, y)))
                    ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1),
                           std::max(ink.bottom, y + 1)};
        inkBoxes.push_back(ink.IsEmpty() ? Rect{}
                                         : plat::Intersect({ink.left - 1, ink.top - 1,
                                                            ink.right + 1, ink.bottom + 1},
                                                           under.Bounds()));
    }
    return reference;
}

inline bool ReadGolden(const std::string& path, plat::DecodedImage& want) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string png = bytes.str();
    return in && plat::DecodeImage(png.data(), png.size(), want);
}

inline bool WriteGolden(const plat::Surface& got, const std::string& path) {
    std::vector<uint32_t> pixels(got.Pixels(), got.Pixels() + got.Width() * got.Height());
    for (uint32_t& p : pixels) p |= 0xFF000000u;
    std::string png;
    if (!plat::EncodePng(pixels.data(), got.Width(), got.Height(), png)) return false;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary).write(png.data(), std::streamsize(png.size()));
    std::cout << "golden written: " << path << "\n";
    return true;
}

// `under` is the picture below the texts (the surface the paint drew them over); it is needed
// only when there are texts.
inline testing::AssertionResult MatchesGolden(const plat::Surface& got, const std::string& name,
                                              const std::vector<GoldenText>& texts = {},
                                              const plat::Surface* under = nullptr) {
    const std::string path = GoldenPath(name);
    if (UpdatingGoldens()) {
        if (WriteGolden(got, path)) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "cannot write " << path;
    }
    plat::DecodedImage want;
    if (!ReadGolden(path, want))
        return testing::AssertionFailure()
               << "no golden " << path << " (TRIP_UPDATE_GOLDENS=1 writes it)";
    if (want.width != got.Width() || want.height != got.Height())
        return testing::AssertionFailure()
               << name << ": size " << got.Width() << "x" << got.Height() << ", golden "
               << want.width << "x" << want.height;
    std::vector<Rect> inkBoxes;
    plat::Surface reference;
    if (!texts.empty()) {
        if (!under || under->Width() != got.Width() || under->Height() != got.Height())
            return testing::AssertionFailure() << name << ": texts need the picture below them";
        reference = DrawReference(*under, texts, inkBoxes);
    }
    int nOff = 0, nFirstX = -1, nFirstY = -1;
    size_t nFirstZone = 0;
    for (int y = 0; y < got.Height(); ++y)
        for (int x = 0; x < got.Width(); ++x) {
            size_t zone = 0;
            while (zone < inkBoxes.size() && !inkBoxes[zone].Contains(x, y)) ++zone;
            const uint32_t w = zone < inkBoxes.size() ? reference.PixelAt(x, y)
                                                      : want.pixels[size_t(y * want.width + x)];
            if (SameRgb(got.PixelAt(x, y), w)) continue;
            if (nOff++ == 0) nFirstX = x, nFirstY = y, nFirstZone = zone;
        }
    if (nOff == 0) return testing::AssertionSuccess();
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << name << ": " << nOff << " pixels differ, first at (" << nFirstX << ", " << nFirstY
            << ")";
    if (nFirstZone < inkBoxes.size())
        failure << " in the ink of text " << nFirstZone << " ("
                << plat::ToUtf8(texts[nFirstZone].text) << ")";
    return failure;
}

}  // namespace painttest
