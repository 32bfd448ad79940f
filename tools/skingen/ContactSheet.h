// A contact sheet of generated skins for people to look at: one row per skin with its name,
// each row a few scaled-down, labelled pictures (base and pressed backgrounds as the program
// composes them, the picture-in-picture box). Any thread, with its own TextPainter.
#pragma once

#include <string>
#include <vector>

#include "Canvas.h"
#include "SkinRender.h"
#include "Text.h"

namespace skingen {

struct SheetTile {
    std::string strLabel;
    Canvas image;
};

// The tiles of one rendered skin file, in the order they appear in its row.
std::vector<SheetTile> TilesOf(const RenderedSkin& rendered);

struct SheetRow {
    std::string strTitle;
    std::vector<SheetTile> tiles;
};
Canvas MakeContactSheet(const std::vector<SheetRow>& rows, TextPainter& text);

}  // namespace skingen
