#include "ContactSheet.h"

#include <algorithm>

namespace skingen {
namespace {

constexpr int kGap = 12;
constexpr int kTitleHeight = 30;
constexpr int kLabelHeight = 20;
constexpr Rgb kSheetBack{0x2A, 0x2D, 0x33};
constexpr Rgb kTitle{0xF0, 0xF2, 0xF5};
constexpr Rgb kCaption{0xB0, 0xB6, 0xBF};

// Each pixel repeated n times down, so the 8-pixel glyph strip can be seen.
Canvas Magnify(const Canvas& strip, int n) {
    Canvas big(strip.Width(), strip.Height() * n);
    for (int y = 0; y < big.Height(); ++y)
        for (int x = 0; x < big.Width(); ++x) big.At(x, y) = strip.At(x, y / n);
    return big;
}

}  // namespace

std::vector<SheetTile> TilesOf(const RenderedSkin& rendered) {
    std::vector<SheetTile> tiles;
    bool b1024 = rendered.res == ui::Res::W1024;
    std::string res = b1024 ? "1024" : "800";
    int nFactor = b1024 ? 4 : 3;
    std::span<const int> variants = ui::SkinVariants(rendered.skin);
    for (size_t i = 0; i < variants.size(); ++i) {
        int v = variants[i];
        std::string suffix = variants.size() > 1 ? " variant " + std::to_string(v) : "";
        tiles.push_back({res + suffix, ComposeSurface(rendered, v, false).Downscale(nFactor)});
        if (i == 0 && !b1024)
            tiles.push_back({res + " pressed", ComposeSurface(rendered, v, true).Downscale(3)});
    }
    if (!b1024) {
        tiles.push_back({"PIP", ComposePip(rendered, 1)});
        int nGlyph = ui::MakeSkinLayout(rendered.skin, rendered.res, 0).nGlyphImage;
        tiles.push_back({"glyphs", Magnify(rendered.images[nGlyph], 4)});
    }
    return tiles;
}

Canvas MakeContactSheet(const std::vector<SheetRow>& rows, TextPainter& text) {
    // Tiles wrap onto further lines when a row is wider than the sheet.
    const int nSheetWidth = 1480;
    struct Placed {
        const SheetTile* tile;
        int x, y;
    };
    std::vector<Placed> placed;
    std::vector<std::pair<std::string, int>> titles;
    int y = kGap;
    for (const SheetRow& row : rows) {
        titles.push_back({row.strTitle, y});
        y += kTitleHeight;
        int x = kGap, nLineHeight = 0;
        for (const SheetTile& tile : row.tiles) {
            if (x + tile.image.Width() > nSheetWidth - kGap && x > kGap) {
                x = kGap;
                y += nLineHeight + kLabelHeight + kGap;
                nLineHeight = 0;
            }
            placed.push_back({&tile, x, y});
            x += tile.image.Width() + kGap;
            nLineHeight = std::max(nLineHeight, tile.image.Height());
        }
        y += nLineHeight + kLabelHeight + kGap * 2;
    }
    Canvas sheet(nSheetWidth, y, Pixel(kSheetBack));
    for (const auto& [title, ty] : titles) {
        float right = float(kGap + text.Measure(title, 20, Weight::Bold));
        text.DrawCentred(sheet, title, {float(kGap), float(ty), right, float(ty + 24)}, 20,
                         Weight::Bold, kTitle);
    }
    for (const Placed& p : placed) {
        sheet.Paste(p.tile->image, p.x, p.y);
        float top = float(p.y + p.tile->image.Height() + 3);
        text.DrawCentred(sheet, p.tile->strLabel,
                         {float(p.x), top, float(p.x + p.tile->image.Width()), top + 15}, 13,
                         Weight::Regular, kCaption);
    }
    return sheet;
}

}  // namespace skingen
