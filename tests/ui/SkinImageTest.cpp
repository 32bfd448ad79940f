#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Imaging.h"
#include "platform/Surface.h"
#include "support/TempDeviceRoot.h"
#include "ui/Blend.h"
#include "ui/SkinImage.h"

namespace {

using testsupport::TempDeviceRoot;

// A one-row PNG whose width tells which picture it is, padded with zero bytes after its end
// to `size` bytes when asked (decoders stop at the picture's end).
std::string Picture(int width, size_t size = 0) {
    std::vector<uint32_t> pixels(size_t(width), 0xFF102030u);
    std::string png;
    EXPECT_TRUE(plat::EncodePng(pixels.data(), width, 1, png));
    EXPECT_LE(png.size(), size == 0 ? png.size() : size);
    if (size > png.size()) png.resize(size, '\0');
    return png;
}

// The picture for file position p is p + 10 pixels wide.
std::string PictureAt(int position, size_t size = 0) {
    return Picture(position + 10, size);
}

std::string Le(uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s.push_back(char(v >> (8 * i)));
    return s;
}

struct Entry {
    std::string bytes;
    std::optional<uint32_t> size;  // the size field, when it is not the true size
};

std::string Container(uint32_t count, const std::vector<Entry>& entries) {
    std::string file = Le(count, 2);
    for (const Entry& e : entries)
        file += Le(e.size.value_or(uint32_t(e.bytes.size())), 4) + e.bytes;
    return file;
}

std::string Pictures(int count, size_t firstSize) {
    std::vector<Entry> entries;
    for (int p = 0; p < count; ++p) entries.push_back({PictureAt(p, p == 0 ? firstSize : 0)});
    return Container(uint32_t(count), entries);
}

std::string Cut(std::string s, size_t drop) {
    return s.substr(0, s.size() - drop);
}

constexpr int kNone = -1;

struct LoadCase {
    const char* name;
    std::optional<std::string> file;  // nothing: no file at all
    bool loaded;
    int count;
    std::vector<std::pair<int, int>> map;  // position, picture width (kNone: no picture)
};
// Rows: name and file, then what Load returns, how many pictures the set holds, and the map.

TEST(SkinImageSet, LoadsTheContainer) {
    const std::string big = PictureAt(0, 2500), garbage(300, 'x'), bigGarbage(3000, 'x');
    const Entry p1{PictureAt(1)}, p2{PictureAt(2)}, p4{PictureAt(4)}, p5{PictureAt(5)};
    // clang-format off
    const std::vector<LoadCase> cases = {
        {"no file", std::nullopt,
            false, 0, {{0, kNone}}},
        {"empty file", "",
            false, 0, {{0, kNone}}},
        {"half a count", std::string(1, '\x05'),
            false, 0, {{0, kNone}}},
        {"count 0", Container(0, {}),
            false, 0, {{0, kNone}}},
        {"three pictures", Pictures(3, 2500),
            true, 3, {{0, 10}, {1, 11}, {2, 12}, {3, kNone}}},
        {"entry 3 is not a picture", Container(6, {{big}, p1, p2, {garbage}, p4, p5}),
            true, 5, {{0, 10}, {2, 12}, {3, kNone}, {4, 14}, {5, 15}}},
        {"an empty entry", Container(3, {{big}, {""}, p2}),
            true, 2, {{0, 10}, {1, kNone}, {2, 12}}},
        {"first picture exactly 2000 bytes", Pictures(1, 2000),
            false, 1, {{0, 10}}},
        {"first picture 2001 bytes", Pictures(1, 2001),
            true, 1, {{0, 10}}},
        {"small first picture", Pictures(2, 0),
            false, 2, {{0, 10}, {1, 11}}},
        {"large first entry that is not a picture", Container(2, {{bigGarbage}, p1}),
            true, 1, {{0, kNone}, {1, 11}}},
        {"cut inside the last picture", Cut(Pictures(3, 2500), 10),
            true, 2, {{1, 11}, {2, kNone}}},
        {"cut inside a size field", Cut(Container(2, {{big}, p1}), p1.bytes.size() + 2),
            true, 1, {{0, 10}, {1, kNone}}},
        {"size field past the end", Container(3, {{big}, {p1.bytes, 0xFFFFFFFFu}, p2}),
            true, 1, {{0, 10}, {1, kNone}, {2, kNone}}},
        {"first size field past the end", Container(1, {{big, 0x7FFFFFFFu}}),
            false, 0, {{0, kNone}}},
        {"count beyond the entries", Container(9, {{big}, p1}),
            true, 2, {{1, 11}, {2, kNone}}},
        {"105 pictures: the set keeps 100", Pictures(105, 2500),
            true, 100, {{0, 10}, {99, 109}, {100, kNone}, {104, kNone}}},
    };
    // clang-format on
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDeviceRoot device;
        if (c.file) device.WriteHostFile("Trip/skin_800.bin", *c.file);
        CSkinImageSet images;
        EXPECT_EQ(images.Load(u"skin_800.bin"), c.loaded);
        EXPECT_EQ(images.Path(), u"\\Trip\\skin_800.bin");
        EXPECT_EQ(images.ImageCount(), c.count);
        // The same content from memory (the fuzz target's way in) reads the same.
        CSkinImageSet fromBytes;
        const std::string bytes = c.file.value_or("");
        EXPECT_EQ(fromBytes.LoadBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                  c.loaded);
        EXPECT_EQ(fromBytes.ImageCount(), c.count);
        for (const auto& [position, width] : c.map) {
            const CSkinImage* inMemory = fromBytes.Find(position);
            EXPECT_EQ(inMemory ? inMemory->Width() : kNone, width) << "from memory " << position;
            const CSkinImage* image = images.Find(position);
            if (width == kNone) {
                EXPECT_EQ(image, nullptr) << "position " << position;
            } else if (image == nullptr) {
                ADD_FAILURE() << "no picture at position " << position;
            } else {
                EXPECT_TRUE(image->IsLoaded());
                EXPECT_EQ(image->Width(), width) << "position " << position;
                EXPECT_EQ(image->BitsPerPixel(), 32);
            }
        }
    }
}

// Reading apart from decoding: nothing is decoded until asked, each picture once; a file of
// more than 100 entries decodes whole in file order at the first ask, so the set still keeps
// the first 100 pictures; once the file is forgotten nothing more decodes.
TEST(SkinImageSet, ReadDecodesOnlyWhatIsAskedAndEachPictureOnce) {
    auto widthAt = [](const CSkinImageSet& set, int position) {
        const CSkinImage* image = set.Find(position);
        return image ? image->Width() : kNone;
    };
    const std::string five = Pictures(5, 2500);
    CSkinImageSet set;
    ASSERT_TRUE(set.ReadBytes(reinterpret_cast<const uint8_t*>(five.data()), five.size()));
    EXPECT_EQ(set.ImageCount(), 0);
    set.DecodeRead([](int p) { return p == 3; });
    EXPECT_EQ(set.ImageCount(), 1);
    EXPECT_EQ(widthAt(set, 3), 13);
    EXPECT_EQ(widthAt(set, 0), kNone);
    set.DecodeRead([](int) { return true; });
    set.DecodeRead([](int) { return true; });
    EXPECT_EQ(set.ImageCount(), 5);
    for (int p = 0; p < 5; ++p) EXPECT_EQ(widthAt(set, p), p + 10) << "position " << p;

    const std::string many = Pictures(105, 2500);
    CSkinImageSet full;
    ASSERT_TRUE(full.ReadBytes(reinterpret_cast<const uint8_t*>(many.data()), many.size()));
    full.DecodeRead([](int p) { return p == 104; });
    EXPECT_EQ(full.ImageCount(), 100);
    EXPECT_EQ(widthAt(full, 99), 109);
    EXPECT_EQ(widthAt(full, 104), kNone);

    TempDeviceRoot device;
    device.WriteHostFile("Trip/skin_800.bin", five);
    CSkinImageSet fromFile;
    ASSERT_TRUE(fromFile.Read(u"skin_800.bin"));
    fromFile.DecodeRead([](int p) { return p == 1; });
    fromFile.ForgetFile();
    fromFile.DecodeRead([](int) { return true; });
    EXPECT_EQ(fromFile.ImageCount(), 1);
    EXPECT_EQ(widthAt(fromFile, 1), 11);
}

// A loaded picture from BGRA pixels.
void MakeImage(CSkinImage& image, const std::vector<uint32_t>& pixels, int width, int height) {
    std::string png;
    ASSERT_TRUE(plat::EncodePng(pixels.data(), width, height, png));
    ASSERT_TRUE(image.Decode(reinterpret_cast<const uint8_t*>(png.data()), png.size()));
}

plat::Surface PatternSurface(int width, int height) {
    plat::Surface surface(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            surface.Row(y)[x] =
                uint32_t(x * 5) | uint32_t(y * 30) << 8 | 0x40u << 16 | uint32_t(x + y) << 24;
    return surface;
}

// Draw at positions on every side of the surface, inside and beyond it: each surface pixel
// under the picture gets the blend of its picture pixel, every other pixel stays as it was.
TEST(SkinImage, DrawClipsOnEverySide) {
    const int pw = 40, ph = 3, sw = 50, sh = 8;
    // Alpha 0, 255 and values between, mixed within every block of pixels.
    std::vector<uint32_t> pixels;
    for (int i = 0; i < pw * ph; ++i) {
        const uint32_t alpha = i % 5 == 0 ? 0 : i % 5 == 1 ? 255 : uint32_t(i * 37 % 256);
        pixels.push_back(0x00A0B0C0u | alpha << 24);
    }
    CSkinImage image;
    MakeImage(image, pixels, pw, ph);
    // clang-format off
    const std::pair<int, int> positions[] = {
        {5, 2}, {0, 0}, {sw - pw, sh - ph},                         // inside, touching corners
        {-5, 1}, {20, -2}, {30, 6}, {-39, -2},                      // cut on one or two sides
        {-40, 0}, {sw, 0}, {0, sh}, {0, -ph},                       // just outside each side
        {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MAX - 10, 0}, {0, INT_MIN + 1},  // far off
    };
    // clang-format on
    for (const auto& [x, y] : positions) {
        SCOPED_TRACE(testing::Message() << "at " << x << "," << y);
        plat::Surface surface = PatternSurface(sw, sh);
        const plat::Surface before = PatternSurface(sw, sh);
        image.Draw(&surface, x, y);
        for (int sy = 0; sy < sh; ++sy)
            for (int sx = 0; sx < sw; ++sx) {
                uint32_t want = before.PixelAt(sx, sy);
                const int64_t px = int64_t(sx) - x, py = int64_t(sy) - y;
                if (px >= 0 && px < pw && py >= 0 && py < ph)
                    BlendRowReference(&want, &pixels[size_t(py * pw + px)], 1);
                ASSERT_EQ(surface.PixelAt(sx, sy), want) << "surface pixel " << sx << "," << sy;
            }
    }
}

TEST(SkinImage, DrawingThatChangesNothing) {
    CSkinImage clear, opaque, empty;
    MakeImage(clear, std::vector<uint32_t>(12, 0x00FFFFFFu), 4, 3);
    MakeImage(opaque, std::vector<uint32_t>(12, 0xFFFFFFFFu), 4, 3);
    const plat::Surface before = PatternSurface(6, 5);
    plat::Surface surface = PatternSurface(6, 5);
    clear.Draw(&surface, 1, 1);  // alpha 0 everywhere
    empty.Draw(&surface, 1, 1);  // not loaded
    EXPECT_EQ(std::vector<uint32_t>(surface.Pixels(), surface.Pixels() + 30),
              std::vector<uint32_t>(before.Pixels(), before.Pixels() + 30));
    opaque.Draw(nullptr, 0, 0);
    plat::Surface none;
    opaque.Draw(&none, 0, 0);

    // DrawImage goes through the position map: an unmapped position draws nothing.
    TempDeviceRoot device;
    device.WriteHostFile("Trip/s.bin", Container(1, {{PictureAt(0, 2500)}}));
    CSkinImageSet images;
    ASSERT_TRUE(images.Load(u"s.bin"));
    DrawImage(images, &surface, 1, 0, 0);
    EXPECT_EQ(surface.PixelAt(0, 0), before.PixelAt(0, 0));
    DrawImage(images, &surface, 0, 0, 0);
    EXPECT_EQ(surface.PixelAt(0, 0) & 0x00FFFFFFu, 0x102030u);
}

}  // namespace
