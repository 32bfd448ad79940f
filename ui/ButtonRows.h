// Row types of the button rectangle tables and the per-skin table sets that the ButtonTables
// lookups read. Internal to ui/: the data lives in StarexButtons.cpp, GenericButtons.cpp,
// ComRedButtons.cpp and ModelButtons.cpp, one row per button id with its rectangle at
// 800 x 480 and at 1024 x 600. Constant data; any thread.
#pragma once

#include <span>

#include "platform/Types.h"
#include "ui/SkinTables.h"

namespace ui {

struct ButtonRow {
    int nId;
    plat::Rect rc800, rc1024;
};

// A rectangle that only a given button variant has.
struct VariantButtonRow {
    int nVariant;
    int nId;
    plat::Rect rc800, rc1024;
};

// Everything one skin fills: primary rectangles common to all variants, secondary
// rectangles, and the rectangles that depend on the variant.
struct SkinButtonRows {
    SkinId skin;
    std::span<const ButtonRow> primary;
    std::span<const ButtonRow> secondary;
    std::span<const VariantButtonRow> variant;
};

extern const SkinButtonRows kStarexButtons;
extern const SkinButtonRows kComBlueButtons;
extern const SkinButtonRows kRedButtons;
extern const SkinButtonRows kComRedButtons;
// The designed rectangles of the other per-model skins, one entry per skin.
std::span<const SkinButtonRows> ModelButtonRows();

}  // namespace ui
