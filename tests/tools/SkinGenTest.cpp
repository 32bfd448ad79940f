// The skin generator's files, read back the way the program reads them: the container, every
// image the tables name, buttons drawn where they are touched, pressed looks and own images
// that change only their button, the glyph strip, determinism and the command line.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "Generate.h"
#include "Look.h"
#include "SkinRender.h"
#include "platform/Surface.h"
#include "support/BuiltSkins.h"
#include "ui/SkinImage.h"
#include "ui/SkinLayout.h"
#include "ui/TouchActions.h"

namespace {

namespace fs = std::filesystem;
using plat::Rect;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The container split into its entries; false when the sizes do not add up to the file.
bool SplitContainer(const std::string& bytes, std::vector<std::string>& entries) {
    auto le = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
        return v;
    };
    if (bytes.size() < 2) return false;
    size_t nCount = le(0, 2), pos = 2;
    for (size_t i = 0; i < nCount; ++i) {
        if (pos + 4 > bytes.size()) return false;
        size_t nSize = le(pos, 4);
        pos += 4;
        if (pos + nSize > bytes.size()) return false;
        entries.push_back(bytes.substr(pos, nSize));
        pos += nSize;
    }
    return pos == bytes.size();
}

// One generated file, decoded into the program's image set.
struct LoadedSkin {
    ui::SkinId skin;
    ui::Res res;
    std::vector<std::string> entries;
    bool bSplit = false;  // the entries' sizes add up to the file
    std::unique_ptr<CSkinImageSet> set = std::make_unique<CSkinImageSet>();
    std::vector<ui::ImageEntry> catalogue;
};

class SkinGenTest : public testing::Test {
protected:
    // The files the build's own run of the generator wrote: generating them again for every
    // test program (each test runs in a process of its own) costs minutes under the thread
    // sanitizer. SameBytesOnEveryRun generates them in-process once and compares.
    static void SetUpTestSuite() {
        s_dir = testsupport::BuiltSkinsFolder();
        std::error_code error;
        s_nExit = fs::is_directory(s_dir, error) ? skingen::kExitOk : -1;
        s_strErr = "no generated skins in " + s_dir.string();
        s_skins = new std::vector<LoadedSkin>;
        for (const ui::SkinRow& row : ui::AllSkins()) {
            for (ui::Res res : ui::kAllRes) {
                LoadedSkin& s = s_skins->emplace_back();
                s.skin = row.id;
                s.res = res;
                s.catalogue = ui::SkinImageCatalogue(row.id, res);
                s.bSplit =
                    SplitContainer(ReadFile(s_dir / ui::SkinFileName(row.id, res)), s.entries);
                for (size_t i = 0; i < s.entries.size(); ++i)
                    s.set->Decode(reinterpret_cast<const uint8_t*>(s.entries[i].data()),
                                  s.entries[i].size(), int(i));
            }
        }
    }
    static void TearDownTestSuite() {
        delete s_skins;
        s_skins = nullptr;
    }
    void SetUp() override { ASSERT_EQ(s_nExit, skingen::kExitOk) << s_strErr; }

    static fs::path s_dir;
    static int s_nExit;
    static std::string s_strErr;
    static std::vector<LoadedSkin>* s_skins;
};
fs::path SkinGenTest::s_dir;
int SkinGenTest::s_nExit = -1;
std::string SkinGenTest::s_strErr;
std::vector<LoadedSkin>* SkinGenTest::s_skins = nullptr;

// A screen-size surface holding what skin set-up puts into it: the image, then the overlay.
plat::Surface Compose(const LoadedSkin& s, const ui::SkinLayout& layout, int nImage, int nOverlay) {
    plat::Surface surface(layout.nScreenWidth, layout.nScreenHeight);
    DrawImage(*s.set, &surface, nImage, 0, 0);
    if (nOverlay >= 0) DrawImage(*s.set, &surface, nOverlay, 0, 0);
    return surface;
}

uint32_t Rgb(uint32_t pixel) {
    return pixel & 0xFFFFFF;
}

// Pixels of `rc` where the two differ in colour. Rows are compared through plain pointers:
// these loops cover every pixel of every skin, and the sanitizer builds make calls dear.
int Differing(const plat::Surface& a, const plat::Surface& b, const Rect& rc) {
    int n = 0;
    for (int y = rc.top; y < rc.bottom; ++y) {
        const uint32_t* pa = a.Row(y);
        const uint32_t* pb = b.Row(y);
        if (std::memcmp(pa + rc.left, pb + rc.left, size_t(rc.Width()) * sizeof(uint32_t)) == 0)
            continue;
        for (int x = rc.left; x < rc.right; ++x) n += ((pa[x] ^ pb[x]) & 0xFFFFFF) != 0;
    }
    return n;
}

// The first pixel where the two differ outside every rectangle of `allowed`, or none.
std::optional<plat::Point> DiffOutside(const plat::Surface& a, const plat::Surface& b,
                                       const std::vector<Rect>& allowed) {
    const size_t rowBytes = size_t(a.Width()) * sizeof(uint32_t);
    for (int y = 0; y < a.Height(); ++y) {
        const uint32_t* pa = a.Row(y);
        const uint32_t* pb = b.Row(y);
        if (std::memcmp(pa, pb, rowBytes) == 0) continue;
        for (int x = 0; x < a.Width(); ++x)
            if (((pa[x] ^ pb[x]) & 0xFFFFFF) != 0 &&
                std::none_of(allowed.begin(), allowed.end(),
                             [&](const Rect& rc) { return rc.Contains(x, y); }))
                return plat::Point{x, y};
    }
    return std::nullopt;
}

plat::Surface FromCanvas(const skingen::Canvas& c) {
    plat::Surface surface(c.Width(), c.Height());
    for (int y = 0; y < c.Height(); ++y)
        std::memcpy(surface.Row(y), c.Row(y), size_t(c.Width()) * sizeof(uint32_t));
    return surface;
}

TEST_F(SkinGenTest, FilesHoldEveryCataloguedImageInTheContainerFormat) {
    for (const LoadedSkin& s : *s_skins) {
        SCOPED_TRACE(ui::SkinFileName(s.skin, s.res));
        ASSERT_TRUE(s.bSplit) << "container does not add up";
        ASSERT_EQ(s.entries.size(), s.catalogue.size());
        ASSERT_LE(s.entries.size(), size_t(CSkinImageSet::kMaxImages));
        EXPECT_GT(s.entries[0].size(), size_t(CSkinImageSet::kMinFirstImageSize));
        EXPECT_EQ(s.set->ImageCount(), int(s.entries.size())) << "some entries do not decode";
        for (size_t i = 0; i < s.catalogue.size(); ++i) {
            const CSkinImage* image = s.set->Find(int(i));
            ASSERT_NE(image, nullptr) << "image " << i;
            const Rect& rc = s.catalogue[i].rcPlace;
            bool bUnused = s.catalogue[i].role == ui::ImageRole::Unused;
            EXPECT_EQ(image->Width(), bUnused ? 1 : rc.Width()) << "image " << i;
            EXPECT_EQ(image->Height(), bUnused ? 1 : rc.Height()) << "image " << i;
        }
    }
}

TEST_F(SkinGenTest, ButtonsAreDrawnExactlyWhereTheyAreTouched) {
    for (const LoadedSkin& s : *s_skins) {
        for (int v : ui::SkinVariants(s.skin)) {
            ui::SkinLayout layout = ui::MakeSkinLayout(s.skin, s.res, v);
            SCOPED_TRACE(testing::Message() << layout.strFileName << " variant " << v);
            plat::Surface base = Compose(s, layout, layout.nBaseImage, layout.overlay.nBase);
            plat::Surface alt =
                Compose(s, layout, layout.nAlternateImage, layout.overlay.nAlternate);
            plat::Surface plain = FromCanvas(skingen::RenderBackground(layout));
            std::vector<Rect> faces;
            for (int id = 0; id < ui::kButtonCount; ++id) {
                Rect face = layout.Face(id);
                if (face.IsEmpty()) continue;
                faces.push_back(face);
                int nArea = face.Width() * face.Height();
                // A button is visible on its face, and its pressed look differs from it.
                EXPECT_GT(Differing(base, plain, face), nArea / 4) << "no button at id " << id;
                EXPECT_GT(Differing(alt, base, face), nArea / 4) << "no pressed look of " << id;
            }
            // Pressing copies a button's rectangle from the alternate surface: nothing there may
            // differ from the base surface except on the buttons' faces.
            auto leak = DiffOutside(base, alt, faces);
            EXPECT_FALSE(leak) << "alternate differs at " << leak->x << ", " << leak->y;
            // The mirror area is the skin's background colour.
            const Rect& st = layout.rcStatus;
            EXPECT_EQ(Rgb(base.PixelAt(st.left, st.top)), plat::PixelFromColor(layout.crBack));
            EXPECT_EQ(Differing(base, plain, st), 0);
        }
    }
}

// What a press and its release draw with a button's own images: the released image lies on
// the surface without a seam, the pressed one changes only the button's face, and a release
// leaves no residue.
TEST_F(SkinGenTest, OwnButtonImagesChangeOnlyTheirButton) {
    for (const LoadedSkin& s : *s_skins) {
        for (int v : ui::SkinVariants(s.skin)) {
            ui::SkinLayout layout = ui::MakeSkinLayout(s.skin, s.res, v);
            SCOPED_TRACE(testing::Message() << layout.strFileName << " variant " << v);
            const plat::Surface base = Compose(s, layout, layout.nBaseImage, layout.overlay.nBase);
            struct Own {
                int nId, nReleased, nPressed;
            };
            std::vector<Own> owns;
            for (int id : ui::ImageButtonIds(s.skin))
                owns.push_back(
                    {id, ui::ButtonImage(s.skin, id, false), ui::ButtonImage(s.skin, id, true)});
            for (int t = 0; t <= 3; ++t)
                owns.push_back({ui::kAutoHideButton, ui::AutoHideImage(s.skin, 0, false, false),
                                ui::AutoHideImage(s.skin, t, false, true)});
            for (const Own& own : owns) {
                const Rect& rc = layout.rcButton[own.nId];
                Rect face = layout.Face(own.nId);
                plat::Surface surface = base;
                DrawImage(*s.set, &surface, own.nReleased, rc.left, rc.top);
                EXPECT_EQ(Differing(surface, base, surface.Bounds()), 0) << "seam at " << own.nId;
                DrawImage(*s.set, &surface, own.nPressed, rc.left, rc.top);
                EXPECT_GT(Differing(surface, base, face), face.Width() * face.Height() / 4)
                    << "no pressed look of " << own.nId;
                auto leak = DiffOutside(surface, base, {face});
                EXPECT_FALSE(leak) << "id " << own.nId << " draws outside its face at " << leak->x
                                   << ", " << leak->y;
                DrawImage(*s.set, &surface, own.nReleased, rc.left, rc.top);
                EXPECT_EQ(Differing(surface, base, surface.Bounds()), 0)
                    << "release leaves residue at " << own.nId;
            }
            // The auto-hide images of the other timer types change only the button too.
            for (int t = 1; t <= 3; ++t) {
                plat::Surface surface = base;
                const Rect& rc = layout.rcButton[ui::kAutoHideButton];
                DrawImage(*s.set, &surface, ui::AutoHideImage(s.skin, t, false, false), rc.left,
                          rc.top);
                EXPECT_GT(Differing(surface, base, rc), 0) << "timer type " << t;
                EXPECT_FALSE(DiffOutside(surface, base, {layout.Face(ui::kAutoHideButton)}));
            }
            if (layout.nPressedSurfaceImage >= 0) {
                plat::Surface third = Compose(s, layout, layout.nPressedSurfaceImage, -1);
                EXPECT_GT(Differing(third, base, layout.Face(20)), 0);
                EXPECT_GT(Differing(third, base, layout.Face(25)), 0);
                EXPECT_FALSE(DiffOutside(third, base, {layout.Face(20), layout.Face(25)}));
            }
        }
    }
}

TEST_F(SkinGenTest, PictureInPictureButtonsChangeOnlyTheirRectangle) {
    for (const LoadedSkin& s : *s_skins) {
        ui::SkinLayout layout = ui::MakeSkinLayout(s.skin, s.res, 0);
        SCOPED_TRACE(layout.strFileName);
        plat::Surface box(ui::kPipWidth, ui::kPipHeight);
        DrawImage(*s.set, &box, layout.nPipImage, 0, 0);
        const Rect& rcClose = layout.rcPip[3];
        if (layout.nPipCloseImage >= 0) {
            plat::Surface before = box;
            DrawImage(*s.set, &box, layout.nPipCloseImage, rcClose.left, rcClose.top);
            EXPECT_GT(Differing(box, before, rcClose), 0) << "no close button";
        }
        const Rect& rcMirror = layout.rcPip[1];
        EXPECT_EQ(Rgb(box.PixelAt(rcMirror.left, rcMirror.top)),
                  plat::PixelFromColor(layout.crBack));
        const Rect& rc = layout.rcPip[2];
        for (int t = 0; t <= 3; ++t) {
            for (bool bPressed : {false, true}) {
                plat::Surface surface = box;
                DrawImage(*s.set, &surface, ui::PipButtonImage(s.skin, t, false, bPressed), rc.left,
                          rc.top);
                EXPECT_FALSE(DiffOutside(surface, box, {rc})) << "type " << t;
                int nChanged = Differing(surface, box, rc);
                // Type 0 (or hold) released is the look the box background already shows.
                if (t == 0 && !bPressed) {
                    EXPECT_EQ(nChanged, 0);
                } else if (t > 0 || ui::PipButtonShowsPressed(s.skin)) {
                    EXPECT_GT(nChanged, 0) << "type " << t << " pressed " << bPressed;
                }
            }
        }
    }
}

TEST_F(SkinGenTest, GlyphStripShowsTheBitsOfEachByteInTheSkinColours) {
    for (const LoadedSkin& s : *s_skins) {
        ui::SkinLayout layout = ui::MakeSkinLayout(s.skin, s.res, 0);
        SCOPED_TRACE(layout.strFileName);
        ASSERT_NE(layout.crBack, layout.crText);
        plat::Surface strip(256, 8);
        DrawImage(*s.set, &strip, layout.nGlyphImage, 0, 0);
        for (int v : {0x00, 0x01, 0x80, 0x5A, 0xFF})
            for (int row = 0; row < 8; ++row)
                ASSERT_EQ(Rgb(strip.PixelAt(v, row)),
                          plat::PixelFromColor((v >> row) & 1 ? layout.crText : layout.crBack))
                    << "byte " << v << " row " << row;
    }
}

TEST_F(SkinGenTest, SameBytesOnEveryRun) {
    const fs::path again = fs::temp_directory_path() / ("skingen_test_" + std::to_string(getpid()));
    skingen::GenerateOptions options;
    options.strOutDir = again.string();
    options.nJobs = 3;
    options.bQuiet = true;
    std::stringstream out, err;
    ASSERT_EQ(skingen::Generate(options, out, err), skingen::kExitOk) << err.str();
    for (const ui::SkinRow& row : ui::AllSkins())
        for (ui::Res res : ui::kAllRes) {
            std::string name = ui::SkinFileName(row.id, res);
            EXPECT_TRUE(ReadFile(again / name) == ReadFile(s_dir / name)) << name;
        }
    fs::remove_all(again);
}

int RunSkingen(const std::string& args) {
    std::string command =
        std::string(TRIP_BINARY_DIR) + "/tools/skingen/skingen " + args + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The label of a button says what it sends, on every skin a car type and model year choose: a
// preset number sends that preset's key, and two buttons of one skin with the same text send
// the same key.
TEST(SkinGenLabels, LabelsNameWhatTheButtonsSend) {
    const std::pair<const char*, ui::CommandPair> kPresets[] = {
        {"1", {1, 2}}, {"2", {1, 3}}, {"3", {1, 4}}, {"4", {2, 4}}, {"5", {2, 3}}, {"6", {2, 2}}};
    auto same = [](const ui::ButtonCommand& a, const ui::ButtonCommand& b) {
        return a.action == b.action && a.nGroup == b.nGroup && a.nCode == b.nCode;
    };
    for (int nCarType = 0; nCarType <= 70; ++nCarType)
        for (int nYear = 0; nYear <= 6; ++nYear) {
            const ui::SkinChoice choice = ui::ChooseSkin(nCarType, nYear, 0);
            const ui::SkinLayout layout = ui::MakeSkinLayout(choice);
            const ui::ButtonContext ctx{choice.nLayoutKind, choice.nButtonVariant, nCarType, nYear};
            const ui::ModelPairs* pairs = ui::ModelCommandPairs(nCarType, nYear);
            std::map<std::string, std::pair<int, ui::ButtonCommand>> byLabel;
            for (int nId = 0; nId < ui::kButtonCount; ++nId) {
                if (layout.rcButton[size_t(nId)].IsEmpty()) continue;
                const std::string label = skingen::ButtonLabel(choice.skin, nId);
                if (label.empty()) continue;
                const ui::ButtonCommand got =
                    ui::ButtonActionOf(ctx, nId, pairs ? *pairs : ui::ModelPairs{});
                const std::string where = std::string(layout.pszName) + " (car type " +
                                          std::to_string(nCarType) + ", year " +
                                          std::to_string(nYear) + ") id " + std::to_string(nId) +
                                          " labelled " + label;
                for (const auto& [text, key] : kPresets) {
                    if (label != text) continue;
                    EXPECT_TRUE(same(got, {ui::TouchAction::Command, key.nGroup, key.nCode}))
                        << where << " sends (" << int(got.nGroup) << ", " << int(got.nCode) << ")";
                }
                const auto [it, bNew] = byLabel.try_emplace(label, nId, got);
                if (!bNew) {
                    EXPECT_TRUE(same(got, it->second.second))
                        << where << " sends another key than id " << it->second.first;
                }
            }
        }
}

TEST(SkinGenCommandLine, ExitCodesAndOneSkin) {
    fs::path dir = fs::temp_directory_path() / ("skingen_cli_" + std::to_string(getpid()));
    fs::remove_all(dir);
    EXPECT_EQ(RunSkingen("--help"), 0);
    EXPECT_EQ(RunSkingen("--skin no_such_skin --out " + dir.string()), 2);
    EXPECT_EQ(RunSkingen("--frobnicate"), 2);
    EXPECT_EQ(RunSkingen("--out"), 2);
    EXPECT_EQ(RunSkingen("--jobs 0 --out " + dir.string()), 2);
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_EQ(RunSkingen("--skin starex --out " + dir.string()), 0);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"starex_1024.bin", "starex_800.bin"}));
    // A folder that cannot be made is a failure, not a usage error.
    EXPECT_EQ(RunSkingen("--skin starex --out " + (dir / "starex_800.bin" / "x").string()), 1);
    fs::remove_all(dir);
}

}  // namespace
