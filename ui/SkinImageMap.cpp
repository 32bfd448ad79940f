#include "ui/SkinImageMap.h"

#include <algorithm>
#include <initializer_list>

namespace ui {
namespace {

// A set of skins, for rows that several skins share.
class SkinSet {
public:
    constexpr SkinSet(std::initializer_list<SkinId> skins) {
        for (SkinId s : skins) m_nBits |= 1u << static_cast<int>(s);
    }
    constexpr bool Contains(SkinId s) const { return (m_nBits >> static_cast<int>(s)) & 1u; }

private:
    uint32_t m_nBits = 0;
};

using enum SkinId;

// Image of the released button for "hold or timer type 0" and timer types 1, 2 and 3; the
// pressed look is always the next image.
struct AutoHideRow {
    SkinSet skins;
    int nImage[4];
};
// clang-format off
constexpr AutoHideRow kAutoHide[] = {
    // skins                                                         hold/0  1   2   3
    {{ComBlue},                                                      {20, 14, 16, 18}},
    {{Red, Starex},                                                  {38, 32, 34, 36}},
    {{ComRed, Tucsan1, ChevroletTrax, NewSportageQl, NewSportageQlNoBt}, {20, 14, 16, 18}},
    {{RextonSports, Morning2017, Morning2017NoBt},                   {21, 15, 17, 19}},
    {{Sportage2018, Avante2018, Ray2020_0, Ray2020_1},               {8, 10, 12, 14}},
    {{StarexCompact},                                                {15, 9, 11, 13}},
    {{AllNewK5, RayCompact, MorningC},                               {8, 10, 12, 14}},
};

// Picture-in-picture auto-hide button; `bPressed`: the pressed look (index + 1) is shown.
struct PipButtonRow {
    SkinSet skins;
    int nImage[4];
    bool bPressed;
};
constexpr PipButtonRow kPipButton[] = {
    // skins                                                         hold/0  1   2   3  pressed
    {{StarexCompact},                                                {8, 3, 4, 5},     false},
    {{Morning2017, Morning2017NoBt},                                 {13, 7, 9, 11},   true},
    {{ComRed, Tucsan1, ChevroletTrax, NewSportageQl, NewSportageQlNoBt}, {12, 3, 5, 7}, true},
    {{RextonSports},                                                 {13, 4, 6, 8},    true},
    {{ComBlue},                                                      {12, 3, 5, 7},    false},
    {{Red, Starex},                                                  {22, 13, 15, 17}, false},
    {{AllNewK5, RayCompact, MorningC, Sportage2018, Avante2018, Ray2020_0, Ray2020_1},
                                                                     {3, 4, 5, 6},     false},
};

// Buttons drawn from images of their own: released image n, pressed image n + 1.
struct ImageButtonRow {
    SkinId skin;
    int nId;
    int nImage;
};
constexpr ImageButtonRow kImageButtons[] = {
    {Red, 0, 4},   {Red, 8, 30},  {Red, 9, 28},  {Red, 10, 10}, {Red, 11, 8},  {Red, 13, 24},
    {Red, 18, 26}, {Red, 21, 60}, {Red, 22, 62}, {Red, 23, 40}, {Red, 24, 42}, {Red, 25, 6},
    {AllNewK5, 21, 16}, {AllNewK5, 11, 18},
};

// Overlay pairs (base, alternate) by variant.
struct OverlayRow {
    SkinId skin;
    int nVariant;
    OverlayPair images;
};
constexpr OverlayRow kOverlays[] = {
    {ComBlue, 0, {22, 23}}, {ComBlue, 1, {24, 25}}, {ComBlue, 2, {26, 27}}, {ComBlue, 3, {28, 29}},
    {ComBlue, 4, {30, 31}}, {ComBlue, 5, {32, 33}}, {ComBlue, 6, {34, 35}},
    {Red, 0, {44, 45}},     {Red, 2, {48, 49}},     {Red, 3, {50, 51}},
    {ComRed, 1, {22, 23}},  {ComRed, 4, {24, 25}},  {ComRed, 5, {26, 27}}, {ComRed, 7, {28, 29}},
    {ComRed, 0, {30, 31}},
};
// clang-format on

template <typename Row>
const Row* RowFor(std::span<const Row> rows, SkinId skin) {
    for (const Row& row : rows)
        if (row.skins.Contains(skin)) return &row;
    return nullptr;
}

// Column of the auto-hide tables: a set hold flag takes the first column whatever the type.
int Column(int nTimerType, bool bHold) {
    if (bHold) return 0;
    return nTimerType >= 0 && nTimerType <= 3 ? nTimerType : -1;
}

}  // namespace

int AutoHideImage(SkinId skin, int nTimerType, bool bHold, bool bPressed) {
    const AutoHideRow* row = RowFor<AutoHideRow>(kAutoHide, skin);
    int nColumn = Column(nTimerType, bHold);
    if (!row || nColumn < 0) return -1;
    return row->nImage[nColumn] + (bPressed ? 1 : 0);
}

int PipButtonImage(SkinId skin, int nTimerType, bool bHold, bool bPressed) {
    const PipButtonRow* row = RowFor<PipButtonRow>(kPipButton, skin);
    int nColumn = Column(nTimerType, bHold);
    if (!row || nColumn < 0) return -1;
    return row->nImage[nColumn] + (bPressed && row->bPressed ? 1 : 0);
}

bool PipButtonShowsPressed(SkinId skin) {
    const PipButtonRow* row = RowFor<PipButtonRow>(kPipButton, skin);
    return row && row->bPressed;
}

int ButtonImage(SkinId skin, int nId, bool bPressed) {
    for (const ImageButtonRow& row : kImageButtons)
        if (row.skin == skin && row.nId == nId) return row.nImage + (bPressed ? 1 : 0);
    return -1;
}

std::vector<int> ImageButtonIds(SkinId skin) {
    std::vector<int> ids;
    for (const ImageButtonRow& row : kImageButtons)
        if (row.skin == skin) ids.push_back(row.nId);
    std::sort(ids.begin(), ids.end());
    return ids;
}

OverlayPair OverlayImages(SkinId skin, int nVariant) {
    for (const OverlayRow& row : kOverlays)
        if (row.skin == skin && row.nVariant == nVariant) return row.images;
    return {};
}

int PressedSurfaceImage(SkinId skin) {
    return skin == RextonSports ? 2 : -1;
}

int PipCloseImage(SkinId skin) {
    return skin == NewSportageQl || skin == NewSportageQlNoBt ? 10 : -1;
}

}  // namespace ui
