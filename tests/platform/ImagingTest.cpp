#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// clang-format off
#include <jpeglib.h>
// clang-format on

#include "platform/Imaging.h"

namespace {

using plat::DecodedImage;
using plat::ImageFormat;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t Bgra(uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
    return uint32_t(b) | (uint32_t(g) << 8) | (uint32_t(r) << 16) | (uint32_t(a) << 24);
}

// A small picture whose every pixel differs, with alpha running through 0..255.
std::vector<uint32_t> Pattern(int width, int height) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(Bgra(uint8_t(x * 40), uint8_t(y * 60), uint8_t(x * 7 + y * 13),
                                  uint8_t((x + y * width) * 255 / (width * height - 1))));
    return pixels;
}

Bytes ToBytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

Bytes EncodePng(const std::vector<uint32_t>& pixels, int width, int height) {
    std::string png;
    EXPECT_TRUE(plat::EncodePng(pixels.data(), width, height, png));
    return ToBytes(png);
}

// PNG in a chosen libpng format (RGB, grey, ...), from `components` bytes per pixel.
Bytes EncodePngAs(png_uint_32 format, const Bytes& samples, int width, int height) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = format;
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, samples.data(), 0, nullptr));
    Bytes out(size);
    EXPECT_TRUE(
        png_image_write_to_memory(&image, out.data(), &size, 0, samples.data(), 0, nullptr));
    out.resize(size);
    return out;
}

// JPEG from RGB (3 bytes per pixel) or grey (1 byte) samples, at the best quality.
Bytes EncodeJpeg(const Bytes& samples, int width, int height, bool grey) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    info.comp_info[0].h_samp_factor = 1;  // full-resolution colour: no bleeding across blocks
    info.comp_info[0].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    const size_t rowBytes = size_t(width) * size_t(info.input_components);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPLE*>(samples.data()) + info.next_scanline * rowBytes;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

void PutLe(Bytes& b, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

struct BmpSpec {
    int width = 3, height = 2;
    int bits = 24;
    bool topDown = false;
    uint32_t compression = 0;
    uint32_t headerSize = 40;
    std::vector<uint32_t> masks;  // written after the 40-byte header fields
};

// A BMP of `pixels` (BGRA, rows top-down) laid out as `spec` says, with rows padded to 4
// bytes and stored bottom-up unless topDown.
Bytes MakeBmp(const BmpSpec& spec, const std::vector<uint32_t>& pixels) {
    const size_t bpp = size_t(spec.bits) / 8;
    const size_t stride = (size_t(spec.width) * bpp + 3) / 4 * 4;
    const size_t offset =
        14 + spec.headerSize + (spec.headerSize == 40 ? spec.masks.size() * 4 : 0);
    Bytes b(offset + stride * size_t(spec.height), 0);
    b[0] = 'B';
    b[1] = 'M';
    PutLe(b, 2, uint32_t(b.size()), 4);
    PutLe(b, 10, uint32_t(offset), 4);
    PutLe(b, 14, spec.headerSize, 4);
    PutLe(b, 18, uint32_t(spec.width), 4);
    PutLe(b, 22, uint32_t(spec.topDown ? -spec.height : spec.height), 4);
    PutLe(b, 26, 1, 2);
    PutLe(b, 28, uint32_t(spec.bits), 2);
    PutLe(b, 30, spec.compression, 4);
    for (size_t i = 0; i < spec.masks.size(); ++i) PutLe(b, 54 + 4 * i, spec.masks[i], 4);
    for (int y = 0; y < spec.height; ++y) {
        const int fileRow = spec.topDown ? y : spec.height - 1 - y;
        for (int x = 0; x < spec.width; ++x) {
            const uint32_t p = pixels[size_t(y * spec.width + x)];
            uint8_t* at = b.data() + offset + size_t(fileRow) * stride + size_t(x) * bpp;
            for (size_t c = 0; c < bpp; ++c) at[c] = uint8_t(p >> (8 * c));
        }
    }
    return b;
}

std::vector<uint32_t> Opaque(std::vector<uint32_t> pixels) {
    for (uint32_t& p : pixels) p |= 0xFF000000u;
    return pixels;
}

// Decodes from a buffer of exactly the input's size, so that a sanitizer build catches any
// read past the end.
bool Decode(const Bytes& bytes, DecodedImage& out) {
    const Bytes exact(bytes);
    return plat::DecodeImage(exact.data(), exact.size(), out);
}

TEST(Imaging, PngKeepsEveryPixelAndAlpha) {
    const auto pixels = Pattern(7, 5);
    const Bytes png = EncodePng(pixels, 7, 5);
    EXPECT_EQ(plat::DetectImageFormat(png.data(), png.size()), ImageFormat::Png);
    DecodedImage image;
    ASSERT_TRUE(Decode(png, image));
    EXPECT_EQ(image.width, 7);
    EXPECT_EQ(image.height, 5);
    EXPECT_EQ(image.pixels, pixels);
}

TEST(Imaging, PngWithoutAlphaIsOpaque) {
    // RGB and grey PNGs, 2 x 1: a red and a blue pixel; black and white.
    const Bytes rgb = EncodePngAs(PNG_FORMAT_RGB, {255, 0, 0, 0, 0, 255}, 2, 1);
    const Bytes grey = EncodePngAs(PNG_FORMAT_GRAY, {0, 255}, 2, 1);
    DecodedImage image;
    ASSERT_TRUE(Decode(rgb, image));
    EXPECT_EQ(image.pixels, (std::vector<uint32_t>{Bgra(0, 0, 255, 255), Bgra(255, 0, 0, 255)}));
    ASSERT_TRUE(Decode(grey, image));
    EXPECT_EQ(image.pixels, (std::vector<uint32_t>{Bgra(0, 0, 0, 255), Bgra(255, 255, 255, 255)}));
}

TEST(Imaging, JpegDecodesColourAndGreyToOpaqueBgra) {
    // 16 x 8: left half red, right half blue, in whole 8 x 8 blocks so that the colours
    // survive the compression almost exactly.
    const int w = 16, h = 8;
    Bytes rgb, grey;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool left = x < 8;
            rgb.insert(rgb.end(), {uint8_t(left ? 250 : 10), 10, uint8_t(left ? 10 : 250)});
            grey.push_back(left ? 40 : 200);
        }
    const Bytes colourJpeg = EncodeJpeg(rgb, w, h, false);
    EXPECT_EQ(plat::DetectImageFormat(colourJpeg.data(), colourJpeg.size()), ImageFormat::Jpeg);
    DecodedImage image;
    ASSERT_TRUE(Decode(colourJpeg, image));
    ASSERT_EQ(image.width, w);
    ASSERT_EQ(image.height, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = image.pixels[size_t(y * w + x)];
            const int b = int(p & 0xFF), g = int((p >> 8) & 0xFF), r = int((p >> 16) & 0xFF);
            EXPECT_EQ(p >> 24, 0xFFu);
            EXPECT_NEAR(r, x < 8 ? 250 : 10, 6) << x << "," << y;
            EXPECT_NEAR(g, 10, 6) << x << "," << y;
            EXPECT_NEAR(b, x < 8 ? 10 : 250, 6) << x << "," << y;
        }
    ASSERT_TRUE(Decode(EncodeJpeg(grey, w, h, true), image));
    for (int x = 0; x < w; ++x) {
        const uint32_t p = image.pixels[size_t(x)];
        EXPECT_EQ(p >> 24, 0xFFu);
        EXPECT_EQ(p & 0xFF, (p >> 8) & 0xFF);
        EXPECT_EQ(p & 0xFF, (p >> 16) & 0xFF);
        EXPECT_NEAR(int(p & 0xFF), x < 8 ? 40 : 200, 4);
    }
}

TEST(Imaging, BmpVariantsThatDecode) {
    const auto pattern = Pattern(3, 2);
    const std::vector<uint32_t> zeroAlpha = [&] {
        auto p = pattern;
        for (uint32_t& v : p) v &= 0x00FFFFFFu;
        return p;
    }();
    const std::vector<uint32_t> kStandardMasks = {0x00FF0000, 0x0000FF00, 0x000000FF};
    struct Case {
        const char* name;
        BmpSpec spec;
        std::vector<uint32_t> pixels, expected;
    };
    const Case cases[] = {
        {"24-bit bottom-up (rows padded)", {3, 2, 24}, pattern, Opaque(pattern)},
        {"24-bit top-down", {3, 2, 24, true}, pattern, Opaque(pattern)},
        // Without an alpha mask in the header a 32-bit picture is opaque, whatever its fourth
        // bytes hold.
        {"32-bit without alpha mask", {3, 2, 32}, pattern, Opaque(pattern)},
        {"32-bit top-down", {3, 2, 32, true}, pattern, Opaque(pattern)},
        {"32-bit with no alpha set", {3, 2, 32}, zeroAlpha, Opaque(pattern)},
        {"32-bit bit fields, no alpha mask",
         {3, 2, 32, false, 3, 40, kStandardMasks},
         pattern,
         Opaque(pattern)},
        {"32-bit bit fields in another order",
         {3, 2, 32, false, 3, 40, {0xFF, 0xFF00, 0xFF0000}},
         pattern,
         [&] {
             auto p = Opaque(pattern);
             for (uint32_t& v : p) v = (v & 0xFF00FF00u) | ((v & 0xFF) << 16) | ((v >> 16) & 0xFF);
             return p;
         }()},
        {"32-bit alpha bit fields",
         {3, 2, 32, false, 6, 40, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
         pattern,
         pattern},
        {"version 5 header",
         {3, 2, 32, false, 3, 124, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
         pattern,
         pattern},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bmp = MakeBmp(c.spec, c.pixels);
        EXPECT_EQ(plat::DetectImageFormat(bmp.data(), bmp.size()), ImageFormat::Bmp);
        DecodedImage image;
        ASSERT_TRUE(Decode(bmp, image));
        EXPECT_EQ(image.width, 3);
        EXPECT_EQ(image.height, 2);
        EXPECT_EQ(image.pixels, c.expected);
    }
}

// BMP header fields patched after the fact: each makes the picture one that is refused.
TEST(Imaging, BmpVariantsThatAreRefused) {
    const auto pattern = Pattern(3, 2);
    struct Case {
        const char* name;
        BmpSpec spec;
        size_t at = 0;  // 0: no patch
        uint32_t value = 0;
        int bytes = 4;
    };
    const Case cases[] = {
        {"unknown compression", {3, 2, 24, false, 9}},
        // Compression 3 is Huffman coding under the OS/2 2.x header, bit fields under Windows'.
        {"OS/2 2.x header, Huffman coded", {3, 2, 16, false, 3, 64, {0x7C00, 0x03E0, 0x001F}}},
        {"64-bit pixels", {3, 2, 24}, 28, 64, 2},
        {"bit fields with a gap", {3, 2, 16, false, 3, 40, {0x7C00, 0x03E0, 0x0015}}},
        {"overlapping bit fields", {3, 2, 16, false, 3, 40, {0x7C00, 0x07E0, 0x001F}}},
        {"bit fields past the pixel", {3, 2, 16, false, 3, 40, {0x7C0000, 0x03E0, 0x001F}}},
        {"header size 13", {3, 2, 24}, 14, 13},
        {"width 0", {3, 2, 24}, 18, 0},
        {"negative width", {3, 2, 24}, 18, uint32_t(-3)},
        {"height 0", {3, 2, 24}, 22, 0},
        {"width 4097", {3, 2, 24}, 18, 4097},
        {"height -4097", {3, 2, 24}, 22, uint32_t(-4097)},
        {"height of the most negative value", {3, 2, 24}, 22, 0x80000000u},
        {"pixel data starts past the end", {3, 2, 24}, 10, 0xFFFFFFF0u},
        {"more rows than the data holds", {3, 2, 24}, 22, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bmp = MakeBmp(c.spec, pattern);
        if (c.at != 0) PutLe(bmp, c.at, c.value, c.bytes);
        DecodedImage image;
        EXPECT_FALSE(Decode(bmp, image));
        EXPECT_TRUE(image.pixels.empty());
    }
}

TEST(Imaging, RefusesWhatIsNotAPicture) {
    const Bytes png = EncodePng(Pattern(4, 4), 4, 4);
    const Bytes rgb4097(4097 * 3, 128);
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"unknown signature", {'I', 'I', '*', 0, 8, 0, 0, 0, 1, 0}},
        {"GIF signature only", {'G', 'I', 'F', '8', '9', 'a'}},
        {"GIF screen 4097 wide", {'G', 'I', 'F', '8', '9', 'a', 0x01, 0x10, 1, 0, 0, 0, 0, 0x3B}},
        {"PNG signature only", Bytes(png.begin(), png.begin() + 8)},
        {"PNG with a damaged header",
         [&] {
             Bytes b = png;
             b[20] ^= 0xFF;  // inside IHDR: its checksum no longer matches
             return b;
         }()},
        // libpng would allocate the declared length first, taking it as only a warning.
        {"PNG with a chunk longer than the file",
         [&] {
             Bytes b(png.begin(), png.begin() + 33);  // signature and IHDR
             const Bytes text = {0x5F, 0, 0, 0x0E, 't', 'E', 'X', 't', 'T', 'i', 't', 'l', 'e', 0};
             b.insert(b.end(), text.begin(), text.end());
             b.insert(b.end(), png.begin() + 33, png.end());
             return b;
         }()},
        {"PNG 4097 wide", EncodePngAs(PNG_FORMAT_RGB, rgb4097, 4097, 1)},
        {"PNG 4097 high", EncodePngAs(PNG_FORMAT_RGB, rgb4097, 1, 4097)},
        {"JPEG 4097 wide", EncodeJpeg(rgb4097, 4097, 1, false)},
        {"JPEG marker only", {0xFF, 0xD8, 0xFF}},
        {"BM only", {'B', 'M'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedImage image;
        EXPECT_FALSE(Decode(c.bytes, image));
        EXPECT_EQ(image.width, 0);
        EXPECT_TRUE(image.pixels.empty());
    }
    DecodedImage image;
    EXPECT_FALSE(plat::DecodeImage(nullptr, 100, image));
}

// Every prefix of a picture either fails or gives the whole picture; none reads past its end
// (the sanitizer builds check that).
TEST(Imaging, CutShortPicturesNeverDecodeToSomethingElse) {
    const int w = 16, h = 16;
    const auto pixels = Pattern(w, h);
    Bytes rgb;
    for (uint32_t p : pixels)
        rgb.insert(rgb.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
    const struct {
        const char* name;
        Bytes bytes;
    } pictures[] = {
        {"PNG", EncodePng(pixels, w, h)},
        {"JPEG", EncodeJpeg(rgb, w, h, false)},
        {"BMP", MakeBmp({w, h, 32}, pixels)},
    };
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.name);
        DecodedImage whole;
        ASSERT_TRUE(Decode(picture.bytes, whole));
        for (size_t length = 0; length < picture.bytes.size(); ++length) {
            DecodedImage part;
            if (Decode(Bytes(picture.bytes.begin(), picture.bytes.begin() + long(length)), part)) {
                EXPECT_EQ(part.pixels, whole.pixels) << "cut at " << length;
            }
        }
    }
}

// The committed fixtures of tests/platform/images (written by make_images.py there): the same
// 4 x 3 picture of four colours in each BMP depth and form and in GIF.
constexpr int kFixtureWidth = 4, kFixtureHeight = 3;
constexpr int kPicture[kFixtureHeight][kFixtureWidth] = {{0, 1, 2, 3}, {1, 1, 0, 0}, {3, 2, 1, 0}};
constexpr uint32_t kColours[4] = {Bgra(0, 0, 255, 255), Bgra(0, 255, 0, 255), Bgra(255, 0, 0, 255),
                                  Bgra(255, 255, 255, 255)};

Bytes ReadFixture(const std::string& name) {
    const std::string path = std::string(TRIP_SOURCE_DIR) + "/tests/platform/images/" + name;
    Bytes bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
        std::fclose(f);
    }
    return bytes;
}

// The fixture picture with each colour index mapped by `colour`.
template <typename F>
std::vector<uint32_t> FixturePicture(F colour) {
    std::vector<uint32_t> pixels;
    for (const auto& row : kPicture)
        for (int index : row) pixels.push_back(colour(index));
    return pixels;
}

struct FixtureCase {
    const char* name;
    ImageFormat format;
    std::vector<uint32_t> expected;
};

std::vector<FixtureCase> FixtureCases() {
    const auto plain = FixturePicture([](int i) { return kColours[i]; });
    return {
        {"bits1.bmp", ImageFormat::Bmp, FixturePicture([](int i) { return kColours[i % 2]; })},
        {"bits4.bmp", ImageFormat::Bmp, plain},
        {"bits8.bmp", ImageFormat::Bmp, plain},
        {"bits16.bmp", ImageFormat::Bmp, plain},
        {"bits16_565.bmp", ImageFormat::Bmp, plain},
        {"bits24.bmp", ImageFormat::Bmp, plain},
        {"bits32.bmp", ImageFormat::Bmp, plain},  // junk fourth bytes, no alpha mask: opaque
        {"bits32_alpha.bmp", ImageFormat::Bmp, FixturePicture([](int i) {
             return i == 0 ? (kColours[0] & 0x00FFFFFFu) | 0x80000000u : kColours[i];
         })},
        {"rle4.bmp", ImageFormat::Bmp, plain},
        {"rle8.bmp", ImageFormat::Bmp, plain},
        {"plain.gif", ImageFormat::Gif, plain},
        {"interlaced.gif", ImageFormat::Gif, plain},
        {"transparent.gif", ImageFormat::Gif,
         FixturePicture([](int i) { return i == 3 ? 0u : kColours[i]; })},
    };
}

TEST(ImagingFixtures, EveryFormatOfTheTargetDecodes) {
    for (const FixtureCase& c : FixtureCases()) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = ReadFixture(c.name);
        ASSERT_FALSE(bytes.empty()) << "missing fixture";
        EXPECT_EQ(plat::DetectImageFormat(bytes.data(), bytes.size()), c.format);
        DecodedImage image;
        ASSERT_TRUE(Decode(bytes, image));
        EXPECT_EQ(image.width, kFixtureWidth);
        EXPECT_EQ(image.height, kFixtureHeight);
        EXPECT_EQ(image.pixels, c.expected);
    }
}

// The committed truncated files are refused, and so is every prefix of every fixture that
// does not give the whole picture (a sanitizer build checks that none reads past its end).
TEST(ImagingFixtures, TruncatedFilesAreRefused) {
    for (const char* name : {"rle8_cut.bmp", "plain_cut.gif"}) {
        SCOPED_TRACE(name);
        const Bytes bytes = ReadFixture(name);
        ASSERT_FALSE(bytes.empty()) << "missing fixture";
        DecodedImage image;
        EXPECT_FALSE(Decode(bytes, image));
        EXPECT_TRUE(image.pixels.empty());
    }
    for (const FixtureCase& c : FixtureCases()) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = ReadFixture(c.name);
        for (size_t length = 0; length < bytes.size(); ++length) {
            DecodedImage part;
            if (Decode(Bytes(bytes.begin(), bytes.begin() + long(length)), part)) {
                EXPECT_EQ(part.pixels, c.expected) << "cut at " << length;
            }
        }
    }
}

TEST(Imaging, EncodePngRefusesAbsurdSizes) {
    const uint32_t pixel = 0;
    std::string out = "old";
    EXPECT_FALSE(plat::EncodePng(&pixel, 0, 1, out));
    EXPECT_FALSE(plat::EncodePng(&pixel, 1, -1, out));
    EXPECT_FALSE(plat::EncodePng(nullptr, 1, 1, out));
    EXPECT_TRUE(out.empty());
}

}  // namespace
