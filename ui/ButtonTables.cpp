#include "ui/ButtonTables.h"

#include <algorithm>

#include "ui/ButtonRows.h"

namespace ui {
namespace {

using plat::Rect;

constexpr int kOneVariant[] = {0};
constexpr int kComBlueVariants[] = {0, 1, 2, 3, 4, 5, 6};
constexpr int kRedVariants[] = {0, 2, 3};
constexpr int kComRedVariants[] = {0, 1, 4, 5, 7};

constexpr int kAllNewK5Secondary[] = {21, 22, 10, 11};
constexpr int kMorningCSecondary[] = {8, 9, 10, 11};
// Layout kind 0 (red) hit-tests these ids by their secondary rectangle.
constexpr int kRedHitSecondary[] = {0, 8, 9, 10, 11, 12, 13, 18, 21, 22, 23, 24, 25, 29};

// Layout kinds that hit-test the skin's own secondary-id list.
constexpr int kKindsWithSkinList[] = {8, 9, 11, 12, 13, 16, 17, 18};

const SkinButtonRows* RowsOf(SkinId skin) {
    switch (skin) {
        case SkinId::Starex:
            return &kStarexButtons;
        case SkinId::ComBlue:
            return &kComBlueButtons;
        case SkinId::Red:
            return &kRedButtons;
        case SkinId::ComRed:
            return &kComRedButtons;
        default:
            break;
    }
    for (const SkinButtonRows& rows : ModelButtonRows())
        if (rows.skin == skin) return &rows;
    return nullptr;
}

void Put(ButtonRects& rects, int nId, const Rect& rc, const Rect& rcScreen) {
    if (nId >= 0 && nId < kButtonCount) rects[nId] = plat::Intersect(rc, rcScreen);
}

}  // namespace

SkinButtons ButtonRectsOf(SkinId skin, Res res, int nVariant) {
    SkinButtons out;
    const SkinButtonRows* rows = RowsOf(skin);
    if (!rows) return out;
    ScreenSize size = ScreenSizeOf(res);
    Rect rcScreen{0, 0, size.nWidth, size.nHeight};
    bool b1024 = res == Res::W1024;
    for (const ButtonRow& row : rows->primary)
        Put(out.rcPrimary, row.nId, b1024 ? row.rc1024 : row.rc800, rcScreen);
    for (const ButtonRow& row : rows->secondary)
        Put(out.rcSecondary, row.nId, b1024 ? row.rc1024 : row.rc800, rcScreen);
    for (const VariantButtonRow& row : rows->variant)
        if (row.nVariant == nVariant)
            Put(out.rcPrimary, row.nId, b1024 ? row.rc1024 : row.rc800, rcScreen);
    return out;
}

std::span<const int> SkinVariants(SkinId skin) {
    switch (skin) {
        case SkinId::ComBlue:
            return kComBlueVariants;
        case SkinId::Red:
            return kRedVariants;
        case SkinId::ComRed:
            return kComRedVariants;
        default:
            return kOneVariant;
    }
}

std::vector<int> VariantButtonIds(SkinId skin, int nVariant) {
    std::vector<int> ids;
    if (const SkinButtonRows* rows = RowsOf(skin))
        for (const VariantButtonRow& row : rows->variant)
            if (row.nVariant == nVariant) ids.push_back(row.nId);
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::span<const int> SkinSecondaryIds(SkinId skin) {
    if (skin == SkinId::AllNewK5) return kAllNewK5Secondary;
    if (skin == SkinId::MorningC) return kMorningCSecondary;
    return {};
}

std::vector<int> HitTestSecondaryIds(int nLayoutKind, SkinId skin) {
    if (nLayoutKind == kKindRed) return {std::begin(kRedHitSecondary), std::end(kRedHitSecondary)};
    if (std::ranges::find(kKindsWithSkinList, nLayoutKind) != std::end(kKindsWithSkinList)) {
        std::span<const int> ids = SkinSecondaryIds(skin);
        return {ids.begin(), ids.end()};
    }
    return {};
}

Rect ButtonFace(const SkinButtons& buttons, std::span<const int> secondaryIds, int nId) {
    if (nId < 0 || nId >= kButtonCount) return {};
    const Rect& rc = buttons.rcPrimary[nId];
    if (std::ranges::find(secondaryIds, nId) == secondaryIds.end()) return rc;
    return plat::Intersect(rc, buttons.rcSecondary[nId]);
}

}  // namespace ui
