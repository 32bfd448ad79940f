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
// outside the given text zones. Inside them anti-aliased text is drawn by the FreeType of the
// machine, whose versions and settings move coverage values a little and now and then a glyph
// edge by a pixel, so a pixel there may differ by up to kTextTolerance per channel, and up to
// kTextMissBase + zone area / kTextMissDivisor pixels may differ by more. A wrong text, font,
// rectangle or centring moves hundreds of pixels and still fails.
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

#include "platform/Imaging.h"
#include "platform/Surface.h"
#include "platform/Sync.h"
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

// A paint state showing the mirror: port checked, not blank, not idle.
inline ui::PaintState MirrorState(int nCarType) {
    ui::PaintState state;
    state.m_bPortChecked = true;
    state.m_nCarType = nCarType;
    state.m_nTimerType = 1;
    state.m_nPortInUse = 3;
    state.m_nPort = 3;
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

constexpr int kTextTolerance = 64;
constexpr int kTextMissBase = 16;
constexpr int kTextMissDivisor = 200;

inline std::string GoldenPath(const std::string& name) {
    return std::string(TRIP_SOURCE_DIR) + "/tests/ui/golden/" + name + ".png";
}

inline bool UpdatingGoldens() {
    const char* value = std::getenv("TRIP_UPDATE_GOLDENS");
    return value && std::string(value) == "1";
}

inline int ChannelDistance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift = 0; shift < 24; shift += 8)
        d = std::max(d, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return d;
}

inline testing::AssertionResult MatchesGolden(const plat::Surface& got, const std::string& name,
                                              const std::vector<Rect>& textZones = {}) {
    const std::string path = GoldenPath(name);
    if (UpdatingGoldens()) {
        std::vector<uint32_t> pixels(got.Pixels(), got.Pixels() + got.Width() * got.Height());
        for (uint32_t& p : pixels) p |= 0xFF000000u;
        std::string png;
        if (!plat::EncodePng(pixels.data(), got.Width(), got.Height(), png))
            return testing::AssertionFailure() << "cannot encode " << name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary).write(png.data(), std::streamsize(png.size()));
        std::cout << "golden written: " << path << "\n";
        return testing::AssertionSuccess();
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string png = bytes.str();
    plat::DecodedImage want;
    if (!in || !plat::DecodeImage(png.data(), png.size(), want))
        return testing::AssertionFailure()
               << "no golden " << path << " (TRIP_UPDATE_GOLDENS=1 writes it)";
    if (want.width != got.Width() || want.height != got.Height())
        return testing::AssertionFailure()
               << name << ": size " << got.Width() << "x" << got.Height() << ", golden "
               << want.width << "x" << want.height;
    std::vector<int> misses(textZones.size(), 0);
    int nExact = 0, nFirstX = -1, nFirstY = -1;
    for (int y = 0; y < got.Height(); ++y)
        for (int x = 0; x < got.Width(); ++x) {
            const uint32_t g = got.PixelAt(x, y), w = want.pixels[size_t(y * want.width + x)];
            if (SameRgb(g, w)) continue;
            size_t zone = 0;
            while (zone < textZones.size() && !textZones[zone].Contains(x, y)) ++zone;
            if (zone < textZones.size()) {
                misses[zone] += ChannelDistance(g, w) > kTextTolerance;
                continue;
            }
            if (nExact++ == 0) nFirstX = x, nFirstY = y;
        }
    if (nExact > 0)
        return testing::AssertionFailure()
               << name << ": " << nExact << " pixels differ outside text, first at (" << nFirstX
               << ", " << nFirstY << ")";
    for (size_t i = 0; i < textZones.size(); ++i) {
        const Rect& rc = textZones[i];
        const int nAllowed = kTextMissBase + rc.Width() * rc.Height() / kTextMissDivisor;
        if (misses[i] > nAllowed)
            return testing::AssertionFailure() << name << ": text zone " << i << " has "
                                               << misses[i] << " pixels off by more than "
                                               << kTextTolerance << " (allowed " << nAllowed << ")";
    }
    return testing::AssertionSuccess();
}

}  // namespace painttest
