// Skin selection, layout assembly and the image positions that painting and touch read.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "ui/SkinLayout.h"
#include "ui/SkinTables.h"

namespace {

using plat::Rect;
using ui::Res;
using ui::SkinId;

struct SelectCase {
    int nCarType, nCarYear, nResType;
    const char* pszSkin;
    int nKind, nVariant, nClock;
    plat::COLORREF crBack, crText;
    Rect rcStatus;
};

// clang-format off
const SelectCase kSelectCases[] = {
    // type year res  skin                   kind var clock back      text      status
    {49,  0,  0,  "starex",              2,  0, 90, 0xFFCF3A, 0x000000, {154, 147, 649, 301}},
    {49,  0,  1,  "starex",              2,  0, 90, 0xFFCF3A, 0x000000, {196, 183, 831, 376}},
    // Every resolution type but 1 means 800 x 480.
    {49,  0,  2,  "starex",              2,  0, 90, 0xFFCF3A, 0x000000, {154, 147, 649, 301}},
    {49,  0, -1,  "starex",              2,  0, 90, 0xFFCF3A, 0x000000, {154, 147, 649, 301}},
    {25,  3,  0,  "STAREX_COMPACT",      13, 0, 90, 0xFFCF3A, 0x000000, {154, 147, 649, 301}},
    {27,  0,  1,  "STAREX_COMPACT",      13, 0, 90, 0xFFCF3A, 0x000000, {196, 183, 831, 376}},
    {26,  0,  0,  "MORNING_2017",        14, 0, 90, 0x0200FF, 0x000000, {138, 92, 660, 323}},
    {63,  7,  1,  "MORNING_2017",        14, 0, 90, 0x0200FF, 0x000000, {184, 118, 840, 398}},
    {26,  1,  0,  "MORNING_2017_NOBT",   14, 0, 90, 0x0200FF, 0x000000, {138, 92, 660, 323}},
    {66,  1,  0,  "MORNING_2017_NOBT",   14, 0, 90, 0x0200FF, 0x000000, {138, 92, 660, 323}},
    {29,  0,  0,  "MORNING_2017_NOBT",   14, 0, 90, 0x0200FF, 0x000000, {138, 92, 660, 323}},
    {30,  5,  1,  "MORNING_2017_NOBT",   14, 0, 90, 0x0200FF, 0x000000, {184, 118, 840, 398}},
    {70,  0,  0,  "CHEVOROLET_TRAX",     15, 0, 90, 0x000000, 0xEF7507, {140, 115, 660, 280}},
    {60,  0,  1,  "REXTON_STORTS",       16, 0, 90, 0xCBCBCB, 0x000000, {220, 140, 810, 440}},
    {19,  0,  0,  "tucsan_1",            6,  0, 70, 0xEF7507, 0x000000, {193, 84, 609, 246}},
    {22,  5,  1,  "tucsan_1",            6,  0, 70, 0xEF7507, 0x000000, {253, 110, 775, 311}},
    {22,  2,  0,  "allnewK5_1",          8,  0, 70, 0x100EF6, 0x000000, {193, 84, 609, 246}},
    {22,  2,  1,  "allnewK5_1",          8,  0, 90, 0x100EF6, 0x000000, {253, 110, 776, 300}},
    // 65 with year 1 and 67 load Avante2018_1; 65 with any other year Sportage2018_1.
    {65,  1,  0,  "Avante2018_1",        17, 0, 70, 0xEF7507, 0x000000, {193, 84, 609, 246}},
    {67,  0,  1,  "Avante2018_1",        17, 0, 90, 0xEF7507, 0x000000, {253, 110, 776, 300}},
    {65,  0,  0,  "Sportage2018_1",      17, 0, 70, 0x100EF6, 0x000000, {193, 84, 609, 246}},
    {65, 40,  1,  "Sportage2018_1",      17, 0, 90, 0x100EF6, 0x000000, {253, 110, 776, 300}},
    {68,  0,  0,  "RAY2020_0",           18, 0, 70, 0x100EF6, 0x000000, {193, 84, 609, 246}},
    {68,  1,  1,  "RAY2020_1",           18, 0, 90, 0x100EF6, 0x000000, {253, 110, 776, 300}},
    {22,  4,  0,  "new_sportageQL",      9,  0, 70, 0x0806E0, 0x000000, {231, 149, 570, 282}},
    {22,  6,  1,  "new_sportageQL_NoBT", 9,  0, 70, 0x0806E0, 0x000000, {295, 183, 729, 355}},
    {23,  0,  0,  "raycompact",          11, 0, 70, 0x083BFC, 0x000000, {192, 110, 618, 254}},
    {24,  0,  1,  "morningC",            12, 0, 70, 0x0A0AFF, 0x000000, {256, 138, 774, 362}},
    // com_red: its own variant from car type and year; 22 with year 3 takes the generic path.
    {16,  0,  0,  "com_red",             4,  5, 70, 0x100EF6, 0xFFFFFF, {155, 94, 643, 300}},
    {22,  3,  1,  "com_red",             4,  5, 70, 0x100EF6, 0xFFFFFF, {180, 116, 845, 356}},
    {22,  0,  0,  "com_red",             4,  4, 70, 0x100EF6, 0xFFFFFF, {155, 94, 643, 300}},
    {22,  1,  0,  "com_red",             4,  7, 70, 0x100EF6, 0xFFFFFF, {155, 94, 643, 300}},
    {22,  9,  0,  "com_red",             4,  0, 70, 0x100EF6, 0xFFFFFF, {155, 94, 643, 300}},
    {11,  0,  0,  "com_red",             4,  1, 70, 0x100EF6, 0xFFFFFF, {155, 94, 643, 300}},
    {11,  1,  0,  "com_red",             4,  4, 70, 0x100EF6, 0xFFFFFF, {155, 94, 643, 300}},
    {13,  0,  0,  "com_red",             4,  1, 70, 0x100EF6, 0xFFFFFF, {155, 94, 643, 300}},
    {13,  1,  0,  "com_red",             4,  0, 70, 0x100EF6, 0xFFFFFF, {155, 94, 643, 300}},
    {0,   0,  0,  "com_red",             4,  0, 70, 0x100EF6, 0xFFFFFF, {155, 94, 643, 300}},
    {-5,  0,  0,  "com_red",             4,  0, 70, 0x100EF6, 0xFFFFFF, {155, 94, 643, 300}},
    // Generic kind 1 and its button variants.
    {3,   0,  0,  "com_blue",            1,  0, 90, 0xEF7507, 0x000000, {158, 97, 642, 282}},
    {64,  0,  1,  "com_blue",            1,  1, 90, 0xEF7507, 0x000000, {180, 116, 845, 356}},
    {31,  0,  0,  "com_blue",            1,  2, 90, 0xEF7507, 0x000000, {158, 97, 642, 282}},
    {45,  0,  0,  "com_blue",            1,  3, 90, 0xEF7507, 0x000000, {158, 97, 642, 282}},
    {37,  0,  0,  "com_blue",            1,  4, 90, 0xEF7507, 0x000000, {158, 97, 642, 282}},
    {21,  4,  0,  "com_blue",            1,  5, 90, 0xEF7507, 0x000000, {158, 97, 642, 282}},
    {21,  0,  0,  "com_blue",            1,  6, 90, 0xEF7507, 0x000000, {158, 97, 642, 282}},
    // Generic kind 0 above 30, and car types beyond every table.
    {32,  0,  0,  "red",                 0,  2, 90, 0x0000FF, 0xFFFFFF, {140, 106, 665, 267}},
    {46,  0,  1,  "red",                 0,  3, 90, 0x0000FF, 0xFFFFFF, {190, 138, 832, 332}},
    {50,  0,  0,  "red",                 0,  0, 90, 0x0000FF, 0xFFFFFF, {140, 106, 665, 267}},
    {71,  0,  0,  "red",                 0,  0, 90, 0x0000FF, 0xFFFFFF, {140, 106, 665, 267}},
    {100000, 2, 1, "red",                0,  0, 90, 0x0000FF, 0xFFFFFF, {190, 138, 832, 332}},
};
// clang-format on

TEST(SkinTables, ChoosesSkinLayoutAndColoursByCarTypeYearAndResolution) {
    for (const SelectCase& c : kSelectCases) {
        SCOPED_TRACE(testing::Message() << "car type " << c.nCarType << " year " << c.nCarYear
                                        << " res " << c.nResType);
        ui::SkinChoice choice = ui::ChooseSkin(c.nCarType, c.nCarYear, c.nResType);
        ui::SkinLayout layout = ui::MakeSkinLayout(choice);
        EXPECT_STREQ(layout.pszName, c.pszSkin);
        EXPECT_EQ(layout.nLayoutKind, c.nKind);
        EXPECT_EQ(layout.nButtonVariant, c.nVariant);
        EXPECT_EQ(layout.nClockFontHeight, c.nClock);
        EXPECT_EQ(layout.crBack, c.crBack);
        EXPECT_EQ(layout.crText, c.crText);
        EXPECT_EQ(layout.rcStatus, c.rcStatus);
        bool b1024 = c.nResType == 1;
        EXPECT_EQ(layout.nScreenWidth, b1024 ? 1024 : 800);
        EXPECT_EQ(layout.nScreenHeight, b1024 ? 600 : 480);
        EXPECT_EQ(layout.strFileName, std::string(c.pszSkin) + (b1024 ? "_1024.bin" : "_800.bin"));
        EXPECT_EQ(layout.rcPip[0], (Rect{0, 0, 350, 140}));
    }
}

TEST(SkinTables, ModelCommandPairsOnlyForTheirCarTypes) {
    using P = ui::ModelPairs;
    const P k16{{{1, 5}, {2, 6}, {1, 7}, {3, 1}, {3, 5}, {3, 2}, {0, 0}}};
    const P k22{{{1, 5}, {2, 6}, {1, 7}, {3, 7}, {3, 5}, {3, 2}, {0, 0}}};
    const P k24{{{1, 5}, {1, 6}, {1, 7}, {3, 7}, {3, 5}, {3, 6}, {0, 0}}};
    struct Case {
        int nType, nYear;
        const P* pExpected;
    } cases[] = {{16, 0, &k16},    {23, 3, &k16},    {22, 2, &k22},     {22, 4, &k22},
                 {22, 6, &k22},    {22, 5, nullptr}, {22, 3, nullptr},  {24, 0, &k24},
                 {25, 0, nullptr}, {-1, 0, nullptr}, {1000, 2, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "car type " << c.nType << " year " << c.nYear);
        const P* pairs = ui::ModelCommandPairs(c.nType, c.nYear);
        if (!c.pExpected) {
            EXPECT_EQ(pairs, nullptr);
        } else {
            ASSERT_NE(pairs, nullptr);
            EXPECT_EQ(*pairs, *c.pExpected);
        }
    }
}

TEST(SkinTables, CropOutsideTheTableIsEmpty) {
    struct Case {
        int nType;
        Rect rc;
    } cases[] = {{0, {10, 10, 287, 120}},
                 {17, {}},
                 {48, {53, 0, 325, 105}},
                 {70, {0, 0, 281, 72}},
                 {69, {}},
                 {-1, {}},
                 {71, {}},
                 {1 << 30, {}}};
    for (const Case& c : cases) EXPECT_EQ(ui::CropRect(c.nType), c.rc) << "car type " << c.nType;
    EXPECT_EQ(ui::CropTable()[30], (Rect{10, 10, 287, 120}));
}

// "0, 6, 8-25" -> {0, 6, 8, 9, ..., 25}
std::set<int> Ids(const std::string& list) {
    std::set<int> ids;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        size_t dash = item.find('-');
        int first = std::stoi(item.substr(0, dash));
        int last = dash == std::string::npos ? first : std::stoi(item.substr(dash + 1));
        for (int id = first; id <= last; ++id) ids.insert(id);
    }
    return ids;
}

std::set<int> IdsWithRect(const ui::SkinLayout& layout) {
    std::set<int> ids;
    for (int id = 0; id < ui::kButtonCount; ++id)
        if (layout.HasButton(id)) ids.insert(id);
    return ids;
}

TEST(SkinTables, PerModelSkinsHaveRectanglesForExactlyTheirIds) {
    struct Case {
        SkinId skin;
        int nVariant;
        const char* pszIds;
    } cases[] = {
        {SkinId::Starex, 0, "0, 1, 2, 4, 5, 7, 8-24, 29"},
        {SkinId::StarexCompact, 0, "0, 1, 2, 6, 8-18, 20-25, 29, 30, 33, 37"},
        {SkinId::Morning2017, 0, "8-18, 20-25, 29-33, 37, 38"},
        {SkinId::Morning2017NoBt, 0, "8-18, 20-25, 28-31, 33, 37, 38"},
        {SkinId::ChevroletTrax, 0, "12-16, 20-24, 29-33, 38-41"},
        {SkinId::RextonSports, 0, "6, 12-25, 29, 30, 31, 42, 43"},
        {SkinId::Tucsan1, 0, "0, 6, 8-25, 29-33"},
        {SkinId::NewSportageQl, 0, "0, 6, 8-25, 29-33"},
        {SkinId::NewSportageQlNoBt, 0, "0, 6, 8-25, 29-33"},
        {SkinId::AllNewK5, 0, "0, 6, 8-25, 29-33"},
        {SkinId::Sportage2018, 0, "8, 9, 12-16, 20-25, 29, 31, 32, 33, 41"},
        {SkinId::Avante2018, 0, "8, 9, 12-16, 20-25, 29, 31, 32, 33, 41"},
        {SkinId::Ray2020_0, 0, "8-16, 20-25, 28-33, 38, 41, 44"},
        {SkinId::Ray2020_1, 0, "8-16, 20-25, 28-33, 38, 41, 44"},
        {SkinId::RayCompact, 0, "6, 8-25, 29, 31, 32"},
        {SkinId::MorningC, 0, "6, 8-25, 29-33"},
        {SkinId::ComRed, 0, "0, 1, 2, 6, 8-25, 29, 30, 33"},
        {SkinId::ComRed, 1, "0, 6, 8-25, 29-33"},
        {SkinId::ComRed, 4, "0, 1, 2, 6, 8-18, 20-25, 29, 30, 33, 37"},
        {SkinId::ComRed, 5, "0, 6, 8-18, 20-25, 29-33, 37"},
        {SkinId::ComRed, 7, "6, 8-18, 20-25, 29-33, 37, 38"},
    };
    for (const Case& c : cases) {
        for (Res res : ui::kAllRes) {
            ui::SkinLayout layout = ui::MakeSkinLayout(c.skin, res, c.nVariant);
            EXPECT_EQ(IdsWithRect(layout), Ids(c.pszIds))
                << layout.strFileName << " variant " << c.nVariant;
        }
    }
}

TEST(SkinTables, SecondaryRectanglesAreHitTestedByKind) {
    struct Case {
        SkinId skin;
        const char* pszIds;  // "" for none
    } cases[] = {
        {SkinId::Red, "0, 8-13, 18, 21-25, 29"},
        {SkinId::AllNewK5, "10, 11, 21, 22"},
        {SkinId::MorningC, "8-11"},
        {SkinId::ComBlue, ""},
        {SkinId::Starex, ""},
        {SkinId::ComRed, ""},
        {SkinId::Tucsan1, ""},
        {SkinId::RayCompact, ""},
    };
    for (const Case& c : cases) {
        ui::SkinLayout layout = ui::MakeSkinLayout(c.skin, Res::W800, 0);
        std::set<int> hit(layout.hitSecondaryIds.begin(), layout.hitSecondaryIds.end());
        EXPECT_EQ(hit, *c.pszIds ? Ids(c.pszIds) : std::set<int>{}) << layout.pszName;
        // Every id hit-tested by its secondary rectangle has one.
        for (int id : hit) EXPECT_FALSE(layout.rcButtonAlt[id].IsEmpty()) << layout.pszName << id;
    }
}

// Every layout the tables can produce, with the variants car types reach.
std::vector<ui::SkinLayout> AllLayouts() {
    std::vector<ui::SkinLayout> layouts;
    for (const ui::SkinRow& row : ui::AllSkins())
        for (int v : ui::SkinVariants(row.id))
            for (Res res : ui::kAllRes) layouts.push_back(ui::MakeSkinLayout(row.id, res, v));
    return layouts;
}

bool Intersects(const Rect& a, const Rect& b) {
    return !plat::Intersect(a, b).IsEmpty();
}

TEST(SkinTables, ButtonsLieInsideTheScreenAndOffTheMirror) {
    const std::set<SkinId> given = {SkinId::Starex, SkinId::ComBlue, SkinId::Red};
    for (const ui::SkinLayout& layout : AllLayouts()) {
        SCOPED_TRACE(testing::Message()
                     << layout.strFileName << " variant " << layout.nButtonVariant);
        Rect screen = layout.Screen();
        for (int id = 0; id < ui::kButtonCount; ++id) {
            for (const Rect& rc : {layout.rcButton[id], layout.rcButtonAlt[id]}) {
                EXPECT_TRUE(rc.IsEmpty() || plat::Intersect(rc, screen) == rc) << "id " << id;
            }
            EXPECT_FALSE(Intersects(layout.Face(id), layout.rcStatus)) << "id " << id;
            // The designed skins keep their buttons apart.
            if (given.count(layout.skin)) continue;
            for (int other = id + 1; other < ui::kButtonCount; ++other)
                EXPECT_FALSE(Intersects(layout.rcButton[id], layout.rcButton[other]))
                    << "ids " << id << " and " << other;
        }
        EXPECT_TRUE(layout.HasButton(ui::kAutoHideButton));
    }
}

// Which role, button and state a catalogue entry must have.
struct Expect {
    int nIndex;
    ui::ImageRole role;
    int nButtonId = -1, nTimerType = -1, nVariant = -1;
    bool bPressed = false;
};

void CheckEntry(const std::vector<ui::ImageEntry>& cat, const Expect& e, const char* pszWhat) {
    ASSERT_GE(e.nIndex, 0) << pszWhat;
    ASSERT_LT(size_t(e.nIndex), cat.size()) << pszWhat << " image " << e.nIndex;
    const ui::ImageEntry& got = cat[e.nIndex];
    EXPECT_EQ(got.role, e.role) << pszWhat << " image " << e.nIndex;
    if (e.nButtonId >= 0) {
        EXPECT_EQ(got.nButtonId, e.nButtonId) << pszWhat << " image " << e.nIndex;
    }
    if (e.nTimerType >= 0) {
        EXPECT_EQ(got.nTimerType, e.nTimerType) << pszWhat << " image " << e.nIndex;
    }
    if (e.nVariant >= 0) {
        EXPECT_EQ(got.nVariant, e.nVariant) << pszWhat << " image " << e.nIndex;
    }
    EXPECT_EQ(got.bPressed, e.bPressed) << pszWhat << " image " << e.nIndex;
    EXPECT_FALSE(got.rcPlace.IsEmpty()) << pszWhat << " image " << e.nIndex;
}

// Every image that set-up, painting and touch index exists in the skin that uses it, as what
// they use it for (so no two uses share a position).
TEST(SkinTables, EveryImageThatPaintingAndTouchUseExists) {
    using R = ui::ImageRole;
    for (int type = -2; type <= 75; ++type) {
        for (int year = -1; year <= 8; ++year) {
            for (int res : {0, 1}) {
                ui::SkinLayout l = ui::MakeSkinLayout(ui::ChooseSkin(type, year, res));
                SCOPED_TRACE(testing::Message()
                             << "car type " << type << " year " << year << " " << l.strFileName);
                std::vector<ui::ImageEntry> cat = ui::SkinImageCatalogue(l.skin, l.res);
                ASSERT_LE(cat.size(), size_t(ui::kMaxSkinImages));
                CheckEntry(cat, {l.nBaseImage, R::Base}, "base");
                CheckEntry(cat, {l.nAlternateImage, R::Alternate, -1, -1, -1, true}, "alternate");
                CheckEntry(cat, {l.nGlyphImage, R::GlyphStrip}, "glyph strip");
                CheckEntry(cat, {l.nPipImage, R::PipBackground}, "PIP background");
                if (l.nPressedSurfaceImage >= 0)
                    CheckEntry(cat, {l.nPressedSurfaceImage, R::PressedSurface, -1, -1, -1, true},
                               "third surface");
                if (l.nPipCloseImage >= 0)
                    CheckEntry(cat, {l.nPipCloseImage, R::PipClose}, "close");
                if (l.nLayoutKind == ui::kKindRed || l.nLayoutKind == ui::kKindComBlue ||
                    l.nLayoutKind == ui::kKindComRed) {
                    CheckEntry(cat, {l.overlay.nBase, R::OverlayBase, -1, -1, l.nButtonVariant},
                               "overlay");
                    CheckEntry(
                        cat,
                        {l.overlay.nAlternate, R::OverlayAlternate, -1, -1, l.nButtonVariant, true},
                        "overlay");
                }
                for (int t = 0; t <= 3; ++t) {
                    for (bool p : {false, true}) {
                        CheckEntry(
                            cat,
                            {ui::AutoHideImage(l.skin, t, false, p), R::AutoHide, 12, t, -1, p},
                            "auto-hide");
                        bool bShown = p && ui::PipButtonShowsPressed(l.skin);
                        CheckEntry(cat,
                                   {ui::PipButtonImage(l.skin, t, false, p), R::PipButton, -1, t,
                                    -1, bShown},
                                   "PIP auto-hide");
                    }
                }
                for (int id : ui::ImageButtonIds(l.skin)) {
                    EXPECT_TRUE(l.HasButton(id)) << "image button " << id;
                    for (bool p : {false, true})
                        CheckEntry(cat,
                                   {ui::ButtonImage(l.skin, id, p), R::ButtonImage, id, -1, -1, p},
                                   "image button");
                }
            }
        }
    }
}

TEST(SkinTables, AutoHideImagesByTimerTypeHoldAndPress) {
    struct Case {
        SkinId skin;
        int nType;
        bool bHold, bPressed;
        int nFull, nPip;
    } cases[] = {
        {SkinId::ComBlue, 1, false, false, 14, 3},
        {SkinId::ComBlue, 3, false, true, 19, 7},   // PIP has no pressed look here
        {SkinId::ComBlue, 2, true, false, 20, 12},  // hold takes the first column
        {SkinId::Starex, 0, false, true, 39, 22},
        {SkinId::ComRed, 2, false, true, 17, 6},
        {SkinId::RextonSports, 3, false, false, 19, 8},
        {SkinId::Morning2017NoBt, 1, false, true, 16, 8},
        {SkinId::StarexCompact, 0, false, false, 15, 8},
        {SkinId::Avante2018, 2, false, false, 12, 5},
        {SkinId::AllNewK5, 3, false, true, 15, 6},
        {SkinId::MorningC, 1, true, true, 9, 3},
        // A timer type outside 0..3 draws no image in any row.
        {SkinId::ComBlue, 5, false, false, -1, -1},
        {SkinId::AllNewK5, 4, false, false, -1, -1},
        {SkinId::RayCompact, -1, false, true, -1, -1},
        {SkinId::RayCompact, 9, true, false, 8, 3},  // unless hold chooses the first column
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << ui::SkinRowOf(c.skin).pszName << " type " << c.nType
                                        << " hold " << c.bHold << " pressed " << c.bPressed);
        EXPECT_EQ(ui::AutoHideImage(c.skin, c.nType, c.bHold, c.bPressed), c.nFull);
        EXPECT_EQ(ui::PipButtonImage(c.skin, c.nType, c.bHold, c.bPressed), c.nPip);
    }
}

}  // namespace
