#include "ui/SkinTables.h"

#include "ui/CarTypeSet.h"

namespace ui {
namespace {

using plat::Rect;

// clang-format off

// The skins table: images are (base, alternate, glyph strip, picture-in-picture background);
// the last two columns are the clock font height at 800 x 480 and at 1024 x 600.
constexpr SkinRow kSkins[] = {
    // id                      name                   kind  base alt glyph pip  back      text      margin clock
    {SkinId::Starex,            "starex",              2,  0, 1, 12, 19, 0xFFCF3A, 0x000000, 8,  90, 90},
    {SkinId::StarexCompact,     "STAREX_COMPACT",      13, 0, 1, 2,  6,  0xFFCF3A, 0x000000, 8,  90, 90},
    {SkinId::Morning2017,       "MORNING_2017",        14, 1, 2, 0,  3,  0x0200FF, 0x000000, 8,  90, 90},
    {SkinId::Morning2017NoBt,   "MORNING_2017_NOBT",   14, 1, 2, 0,  3,  0x0200FF, 0x000000, 8,  90, 90},
    {SkinId::ChevroletTrax,     "CHEVOROLET_TRAX",     15, 0, 1, 2,  9,  0x000000, 0xEF7507, 8,  90, 90},
    {SkinId::RextonSports,      "REXTON_STORTS",       16, 0, 1, 3,  10, 0xCBCBCB, 0x000000, 8,  90, 90},
    {SkinId::Tucsan1,           "tucsan_1",            6,  0, 1, 2,  9,  0xEF7507, 0x000000, 6,  70, 70},
    {SkinId::AllNewK5,          "allnewK5_1",          8,  0, 1, 2,  7,  0x100EF6, 0x000000, 6,  70, 90},
    {SkinId::Sportage2018,      "Sportage2018_1",      17, 0, 1, 2,  7,  0x100EF6, 0x000000, 6,  70, 90},
    {SkinId::Avante2018,        "Avante2018_1",        17, 0, 1, 2,  7,  0xEF7507, 0x000000, 6,  70, 90},
    {SkinId::Ray2020_0,         "RAY2020_0",           18, 0, 1, 2,  7,  0x100EF6, 0x000000, 6,  70, 90},
    {SkinId::Ray2020_1,         "RAY2020_1",           18, 0, 1, 2,  7,  0x100EF6, 0x000000, 6,  70, 90},
    {SkinId::NewSportageQl,     "new_sportageQL",      9,  0, 1, 2,  9,  0x0806E0, 0x000000, 19, 70, 70},
    {SkinId::NewSportageQlNoBt, "new_sportageQL_NoBT", 9,  0, 1, 2,  9,  0x0806E0, 0x000000, 19, 70, 70},
    {SkinId::RayCompact,        "raycompact",          11, 0, 1, 2,  7,  0x083BFC, 0x000000, 19, 70, 70},
    {SkinId::MorningC,          "morningC",            12, 0, 1, 2,  7,  0x0A0AFF, 0x000000, 19, 70, 70},
    {SkinId::ComRed,            "com_red",             4,  0, 1, 2,  9,  0x100EF6, 0xFFFFFF, 8,  70, 70},
    {SkinId::ComBlue,           "com_blue",            1,  0, 1, 2,  9,  0xEF7507, 0x000000, 8,  90, 90},
    {SkinId::Red,               "red",                 0,  0, 1, 12, 19, 0x0000FF, 0xFFFFFF, 8,  90, 90},
};
static_assert(std::size(kSkins) == kSkinCount);

// Which skin a car type uses. The first matching row wins; no row: the generic path.
struct SelectRow {
    CarMatch match;
    SkinId skin;
};
constexpr SelectRow kSkinSelect[] = {
    {{{49}},                          SkinId::Starex},
    {{{25, 27}},                      SkinId::StarexCompact},
    {{{26, 28, 61, 62, 63, 66}, YearIsNot({1})}, SkinId::Morning2017},
    {{{26, 28, 61, 62, 63, 66}, YearIs({1})},    SkinId::Morning2017NoBt},
    {{{29, 30}},                      SkinId::Morning2017NoBt},
    {{{70}},                          SkinId::ChevroletTrax},
    {{{60}},                          SkinId::RextonSports},
    {{{19}},                          SkinId::Tucsan1},
    {{{22}, YearIs({5})},             SkinId::Tucsan1},
    {{{22}, YearIs({2})},             SkinId::AllNewK5},
    {{{65}, YearIsNot({1})},          SkinId::Sportage2018},
    {{{65}, YearIs({1})},             SkinId::Avante2018},
    {{{67}},                          SkinId::Avante2018},
    {{{68}, YearIsNot({1})},          SkinId::Ray2020_0},
    {{{68}, YearIs({1})},             SkinId::Ray2020_1},
    {{{22}, YearIs({4})},             SkinId::NewSportageQl},
    {{{22}, YearIs({6})},             SkinId::NewSportageQlNoBt},
    {{{23}},                          SkinId::RayCompact},
    {{{24}},                          SkinId::MorningC},
    {{{16}},                          SkinId::ComRed},
};

// Generic kind 1; every other car type is of kind 0.
constexpr CarTypeSet kGenericKind1{3, 4, 5, 8, 9, 10, 20, 21, 31, 34, 37, 39, 42, 43, 45, 48, 64};

// Button variants of the generic skins; no row: variant 0.
struct VariantRow {
    CarMatch match;
    int nVariant;
};
constexpr VariantRow kComBlueVariants[] = {
    {{{4, 8, 9, 64}},            1},
    {{{31, 43, 48}},             2},
    {{{34, 39, 42, 45}},         3},
    {{{37}},                     4},
    {{{21}, YearIs({4})},        5},
    {{{21}},                     6},
};
constexpr VariantRow kRedVariants[] = {
    {{{32, 33, 35, 36, 38, 41, 44, 47}}, 2},
    {{{40, 46}},                         3},
};
constexpr VariantRow kComRedVariants[] = {
    {{{1, 2, 6, 7, 12, 13, 14, 15}, YearIs({0})}, 1},
    {{{11}, YearIs({0})},                         1},
    {{{11}, YearIs({1})},                         4},
    {{{22}, YearIs({0})},                         4},
    {{{16}},                                      5},
    {{{22}, YearIs({3})},                         5},
    {{{22}, YearIs({1})},                         7},
};

// Status rectangles (800 x 480, 1024 x 600).
struct StatusRow {
    SkinId id;
    Rect rc800, rc1024;
};
constexpr StatusRow kStatus[] = {
    {SkinId::Starex,            {154, 147, 649, 301}, {196, 183, 831, 376}},
    {SkinId::StarexCompact,     {154, 147, 649, 301}, {196, 183, 831, 376}},
    {SkinId::Morning2017,       {138, 92, 660, 323},  {184, 118, 840, 398}},
    {SkinId::Morning2017NoBt,   {138, 92, 660, 323},  {184, 118, 840, 398}},
    {SkinId::ChevroletTrax,     {140, 115, 660, 280}, {170, 105, 854, 385}},
    {SkinId::RextonSports,      {180, 120, 645, 360}, {220, 140, 810, 440}},
    {SkinId::Tucsan1,           {193, 84, 609, 246},  {253, 110, 775, 311}},
    {SkinId::AllNewK5,          {193, 84, 609, 246},  {253, 110, 776, 300}},
    {SkinId::Sportage2018,      {193, 84, 609, 246},  {253, 110, 776, 300}},
    {SkinId::Avante2018,        {193, 84, 609, 246},  {253, 110, 776, 300}},
    {SkinId::Ray2020_0,         {193, 84, 609, 246},  {253, 110, 776, 300}},
    {SkinId::Ray2020_1,         {193, 84, 609, 246},  {253, 110, 776, 300}},
    {SkinId::NewSportageQl,     {231, 149, 570, 282}, {295, 183, 729, 355}},
    {SkinId::NewSportageQlNoBt, {231, 149, 570, 282}, {295, 183, 729, 355}},
    {SkinId::RayCompact,        {192, 110, 618, 254}, {256, 108, 774, 300}},
    {SkinId::MorningC,          {204, 80, 594, 304},  {256, 138, 774, 362}},
    {SkinId::ComRed,            {155, 94, 643, 300},  {180, 116, 845, 356}},
    {SkinId::ComBlue,           {158, 97, 642, 282},  {180, 116, 845, 356}},
    {SkinId::Red,               {140, 106, 665, 267}, {190, 138, 832, 332}},
};
static_assert(std::size(kStatus) == kSkinCount);

// Picture-in-picture rectangles 1..3 (rectangle 0 is the whole box for every skin).
struct PipRow {
    SkinId id;
    Rect rcMirror, rcAutoHide, rcClose;
};
constexpr PipRow kPip[] = {
    {SkinId::Starex,            {68, 10, 346, 120},  {0, 70, 68, 140}, {0, 0, 68, 70}},
    {SkinId::StarexCompact,     {65, 10, 346, 125},  {0, 70, 68, 140}, {0, 0, 68, 70}},
    {SkinId::Morning2017,       {65, 13, 337, 127},  {0, 70, 54, 140}, {0, 0, 54, 70}},
    {SkinId::Morning2017NoBt,   {65, 13, 337, 127},  {0, 70, 54, 140}, {0, 0, 54, 70}},
    {SkinId::ChevroletTrax,     {80, 12, 340, 130},  {0, 70, 65, 140}, {0, 0, 65, 70}},
    {SkinId::RextonSports,      {65, 6, 345, 135},   {2, 70, 54, 138}, {0, 0, 52, 70}},
    {SkinId::Tucsan1,           {66, 7, 342, 131},   {0, 70, 60, 140}, {0, 0, 63, 66}},
    {SkinId::AllNewK5,          {76, 4, 336, 134},   {0, 70, 60, 140}, {0, 0, 60, 70}},
    {SkinId::Sportage2018,      {76, 4, 336, 134},   {0, 70, 60, 140}, {0, 0, 60, 70}},
    {SkinId::Avante2018,        {76, 4, 336, 134},   {0, 70, 60, 140}, {0, 0, 60, 70}},
    {SkinId::Ray2020_0,         {76, 4, 336, 134},   {0, 70, 60, 140}, {0, 0, 60, 70}},
    {SkinId::Ray2020_1,         {76, 4, 336, 134},   {0, 70, 60, 140}, {0, 0, 60, 70}},
    {SkinId::NewSportageQl,     {74, 18, 330, 138},  {0, 70, 58, 140}, {0, 0, 58, 70}},
    {SkinId::NewSportageQlNoBt, {74, 18, 330, 138},  {0, 70, 58, 140}, {0, 0, 58, 70}},
    {SkinId::RayCompact,        {65, 22, 342, 118},  {0, 70, 60, 140}, {0, 0, 60, 70}},
    {SkinId::MorningC,          {102, 15, 302, 122}, {3, 70, 58, 140}, {0, 0, 60, 70}},
    {SkinId::ComRed,            {76, 10, 340, 124},  {0, 70, 70, 140}, {0, 0, 70, 70}},
    {SkinId::ComBlue,           {76, 10, 340, 124},  {0, 70, 70, 140}, {0, 0, 70, 70}},
    {SkinId::Red,               {76, 12, 340, 130},  {0, 70, 70, 140}, {0, 0, 70, 70}},
};
static_assert(std::size(kPip) == kSkinCount);

// The per-skin tables are indexed by SkinId: their rows must stay in the enum's order.
template <typename Row, size_t N>
constexpr bool InSkinOrder(const Row (&rows)[N]) {
    for (size_t i = 0; i < N; ++i)
        if (static_cast<size_t>(rows[i].id) != i) return false;
    return true;
}
static_assert(InSkinOrder(kSkins) && InSkinOrder(kStatus) && InSkinOrder(kPip));

// Crop of the mirror canvas by car type; types not listed crop nothing.
struct CropRow {
    CarTypeSet types;
    Rect rc;
};
constexpr CropRow kCrop[] = {
    {CarTypeSet{0, 1, 5, 7, 19, 21, 22, 61, 62, 63, 65, 66, 67, 68} | CarTypeSet::Range(26, 30),
                                {10, 10, 287, 120}},
    {CarTypeSet{2, 20} | CarTypeSet::Range(9, 12), {10, 10, 290, 120}},
    {{3, 64},                   {10, 5, 288, 115}},
    {{4},                       {0, 5, 320, 115}},
    {{6, 13, 14},               {5, 14, 315, 118}},
    {{8},                       {5, 0, 315, 113}},
    {{15},                      {4, 8, 272, 110}},
    {{16},                      {0, 0, 277, 115}},
    {{23},                      {52, 8, 248, 56}},
    {{24, 25},                  {5, 8, 272, 120}},
    {{31},                      {70, 0, 306, 106}},
    {{32},                      {2, 15, 318, 120}},
    {{33},                      {0, 10, 276, 110}},
    {{34, 40},                  {5, 6, 315, 112}},
    {{35, 38},                  {25, 0, 295, 104}},
    {{36},                      {0, 0, 268, 104}},
    {{37},                      {56, 8, 320, 112}},
    {{39},                      {23, 6, 297, 112}},
    {{41},                      {0, 6, 278, 112}},
    {{42},                      {0, 6, 270, 112}},
    {{43},                      {23, 6, 295, 112}},
    {{44},                      {20, 2, 298, 104}},
    {{45},                      {2, 8, 318, 112}},
    {{46},                      {22, 0, 296, 104}},
    {{47},                      {0, 0, 270, 102}},
    {{48, 50, 51},              {53, 0, 325, 105}},
    {{49},                      {0, 0, 300, 80}},
    {{60},                      {0, 0, 287, 112}},
    {{70},                      {0, 0, 281, 72}},
};

// Model command pairs 0..6 as (group, code).
struct PairsRow {
    CarMatch match;
    ModelPairs pairs;
};
constexpr PairsRow kModelPairs[] = {
    {{{16, 23}},              {{{1, 5}, {2, 6}, {1, 7}, {3, 1}, {3, 5}, {3, 2}, {0, 0}}}},
    {{{22}, YearIs({2, 4, 6})}, {{{1, 5}, {2, 6}, {1, 7}, {3, 7}, {3, 5}, {3, 2}, {0, 0}}}},
    {{{24}},                  {{{1, 5}, {1, 6}, {1, 7}, {3, 7}, {3, 5}, {3, 6}, {0, 0}}}},
};

// clang-format on

template <typename Row>
int VariantOf(std::span<const Row> rows, int nCarType, int nCarYear) {
    for (const Row& row : rows)
        if (row.match.Matches(nCarType, nCarYear)) return row.nVariant;
    return 0;
}

}  // namespace

const SkinRow& SkinRowOf(SkinId id) {
    return kSkins[static_cast<int>(id)];
}

std::span<const SkinRow> AllSkins() {
    return kSkins;
}

std::optional<SkinId> SkinByName(std::string_view name) {
    for (const SkinRow& row : kSkins)
        if (name == row.pszName) return row.id;
    return std::nullopt;
}

std::string SkinFileName(SkinId id, Res res) {
    return std::string(SkinRowOf(id).pszName) + (res == Res::W1024 ? "_1024.bin" : "_800.bin");
}

int GenericKind(int nCarType) {
    return kGenericKind1.Contains(nCarType) ? 1 : 0;
}

int GenericButtonVariant(int nGenericKind, int nCarType, int nCarYear) {
    if (nGenericKind == 1) return VariantOf<VariantRow>(kComBlueVariants, nCarType, nCarYear);
    return VariantOf<VariantRow>(kRedVariants, nCarType, nCarYear);
}

int ComRedVariant(int nCarType, int nCarYear) {
    return VariantOf<VariantRow>(kComRedVariants, nCarType, nCarYear);
}

SkinChoice ChooseSkin(int nCarType, int nCarYear, int nResType) {
    SkinChoice choice;
    choice.res = ResFromResType(nResType);
    choice.skin = SkinId::ComRed;
    bool bOwn = false;
    for (const SelectRow& row : kSkinSelect) {
        if (row.match.Matches(nCarType, nCarYear)) {
            choice.skin = row.skin;
            bOwn = true;
            break;
        }
    }
    if (!bOwn) {
        int nKind = GenericKind(nCarType);
        if (nKind == 1 || nCarType > 30) {
            choice.skin = nKind == 1 ? SkinId::ComBlue : SkinId::Red;
            choice.nButtonVariant = GenericButtonVariant(nKind, nCarType, nCarYear);
        }
    }
    if (choice.skin == SkinId::ComRed) choice.nButtonVariant = ComRedVariant(nCarType, nCarYear);
    const SkinRow& row = SkinRowOf(choice.skin);
    choice.nLayoutKind = row.nLayoutKind;
    choice.nClockFontHeight = choice.res == Res::W1024 ? row.nClockHeight1024 : row.nClockHeight800;
    return choice;
}

Rect StatusRect(SkinId id, Res res) {
    const StatusRow& row = kStatus[static_cast<int>(id)];
    return res == Res::W1024 ? row.rc1024 : row.rc800;
}

std::array<Rect, kPipRectCount> PipRects(SkinId id) {
    const PipRow& row = kPip[static_cast<int>(id)];
    return {Rect{0, 0, kPipWidth, kPipHeight}, row.rcMirror, row.rcAutoHide, row.rcClose};
}

Rect CropRect(int nCarType) {
    if (nCarType < 0 || nCarType >= kCropCount) return {};
    for (const CropRow& row : kCrop)
        if (row.types.Contains(nCarType)) return row.rc;
    return {};
}

std::array<Rect, kCropCount> CropTable() {
    std::array<Rect, kCropCount> table{};
    for (int t = 0; t < kCropCount; ++t) table[t] = CropRect(t);
    return table;
}

const ModelPairs* ModelCommandPairs(int nCarType, int nCarYear) {
    for (const PairsRow& row : kModelPairs)
        if (row.match.Matches(nCarType, nCarYear)) return &row.pairs;
    return nullptr;
}

}  // namespace ui
