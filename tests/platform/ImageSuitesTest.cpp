// The public conformance suites (BMP and PNG) through the platform's decoder, on every
// backend. The suites live beside the source tree (TRIP_CORPORA_DIR); without them the cases
// are skipped and say so.
//
// BMP: every good file is drawn equal to its reference; a questionable file is refused or
// drawn equal to its reference, or, where it has none, to the reference of the file it is a
// variant of; a bad file is refused or drawn at its header's size. PNG: every valid file is
// drawn as libpng's whole-image read draws it, and an interlaced file as that read draws its
// non-interlaced twin; the corrupt ones (x*) are refused.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "imaging/Codecs.h"
#include "platform/Imaging.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

const fs::path kCorpora = TRIP_CORPORA_DIR;

#define SKIP_WITHOUT_CORPORA()                                                 \
    if (!fs::is_directory(kCorpora))                                           \
    GTEST_SKIP() << "the public image suites are not at " << kCorpora.string() \
                 << " (configure with -DTRIP_CORPORA_DIR=...)"

Bytes ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<fs::path> FilesIn(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == extension) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// libpng's whole-image read into 8-bit BGRA, the layout of DecodeImage.
bool LibpngRead(const Bytes& png, plat::DecodedImage& out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return false;
    image.format = PNG_FORMAT_BGRA;
    out.width = int(image.width);
    out.height = int(image.height);
    out.pixels.assign(size_t(out.width) * size_t(out.height), 0);
    return png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) != 0;
}

bool ReadRgbaRows(png_structp read, png_infop info, plat::DecodedImage& out) {
    if (setjmp(png_jmpbuf(read))) return false;
    png_read_png(read, info, PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_STRIP_16 | PNG_TRANSFORM_BGR,
                 nullptr);
    if (png_get_channels(read, info) != 4) return false;
    out.width = int(png_get_image_width(read, info));
    out.height = int(png_get_image_height(read, info));
    png_bytepp rows = png_get_rows(read, info);
    out.pixels.resize(size_t(out.width) * size_t(out.height));
    for (int y = 0; y < out.height; ++y)
        std::memcpy(&out.pixels[size_t(y) * size_t(out.width)], rows[y], size_t(out.width) * 4);
    return true;
}

// A BMP reference: an 8-bit RGBA PNG whose samples are the pixels as they are. Read without
// gamma: ImageMagick writes a gAMA chunk from a BMP header's gamma fields, which the pixels
// were never converted by.
bool ReadReference(const fs::path& path, plat::DecodedImage& out) {
    const Bytes png = ReadAll(path);
    if (png.empty()) return false;
    png_structp read = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(read);
    struct Source {
        const Bytes* bytes;
        size_t at;
    } source{&png, 0};
    png_set_read_fn(read, &source, [](png_structp p, png_bytep into, size_t count) {
        auto* in = static_cast<Source*>(png_get_io_ptr(p));
        if (count > in->bytes->size() - in->at) png_error(p, "truncated");
        std::memcpy(into, in->bytes->data() + in->at, count);
        in->at += count;
    });
    const bool ok = ReadRgbaRows(read, info, out);
    png_destroy_read_struct(&read, &info, nullptr);
    return ok;
}

// Where the first pixel differs, for the failure message.
std::string FirstDifference(const plat::DecodedImage& got, const plat::DecodedImage& want) {
    if (got.width != want.width || got.height != want.height)
        return "size " + std::to_string(got.width) + "x" + std::to_string(got.height) +
               " instead of " + std::to_string(want.width) + "x" + std::to_string(want.height);
    for (size_t i = 0; i < got.pixels.size(); ++i)
        if (got.pixels[i] != want.pixels[i]) {
            char text[96];
            std::snprintf(text, sizeof text, "pixel (%d, %d) is %08X instead of %08X",
                          int(i % size_t(got.width)), int(i / size_t(got.width)), got.pixels[i],
                          want.pixels[i]);
            return text;
        }
    return "";
}

// The largest difference of one channel between two pictures of the same size.
int LargestChannelDifference(const plat::DecodedImage& a, const plat::DecodedImage& b) {
    int largest = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8)
            largest = std::max(largest, std::abs(int((a.pixels[i] >> shift) & 0xFF) -
                                                 int((b.pixels[i] >> shift) & 0xFF)));
    return largest;
}

// ImageMagick keeps the unused fourth bytes of a 32-bit BMP without an alpha mask as alpha: a
// reference transparent all over is such a picture, which is opaque.
void OpaqueIfTransparentAllOver(plat::DecodedImage& reference) {
    for (uint32_t p : reference.pixels)
        if (p >> 24 != 0) return;
    for (uint32_t& p : reference.pixels) p |= 0xFF000000u;
}

// The file as a skin file may carry it when it is too small for the first entry (more than
// 2,000 bytes): a PNG with a private ancillary chunk before IEND, a BMP with zeros at its end.
Bytes Padded(const Bytes& file) {
    Bytes out = file;
    if (file.size() >= 12 && file[1] == 'P') {
        const Bytes chunk = [] {
            Bytes c = {0, 0, 0x08, 0, 'p', 'r', 'V', 't'};
            c.resize(c.size() + 0x800 + 4, 0);  // zeros, then a checksum libpng only warns about
            return c;
        }();
        out.insert(out.end() - 12, chunk.begin(), chunk.end());
    } else {
        out.resize(file.size() + 2048, 0);
    }
    return out;
}

// Decodes the file, and checks that its padded form gives the same result (not for damaged
// BMPs: zeros may complete a file that was cut short).
bool Decode(const fs::path& path, plat::DecodedImage& out, bool bCheckPadded = true) {
    const Bytes bytes = ReadAll(path);
    const bool ok = plat::DecodeImage(bytes.data(), bytes.size(), out);
    if (!bCheckPadded) return ok;
    const Bytes padded = Padded(bytes);
    plat::DecodedImage fromPadded;
    EXPECT_EQ(plat::DecodeImage(padded.data(), padded.size(), fromPadded), ok) << "padded";
    EXPECT_EQ(fromPadded.pixels, out.pixels) << "padded";
    return ok;
}

// Questionable BMPs compared with another reference, or with part of one: the file whose
// picture they hold in another form, and whether only the pixels they draw count. The
// run-length pictures with skipped pixels leave them transparent (ImageMagick draws them in
// palette colour 0), those that end early leave the rest transparent.
struct Variant {
    std::string of;  // a reference, relative to reference/
    bool bPart = false;
};
const std::map<std::string, Variant> kBmpVariantOf = {
    {"rgba32abf", {"q/rgba32-2"}},  // alpha bit fields after the plain header: rgba32-2's masks
    {"pal8os2-hs", {"g/pal8os2"}},
    {"pal8os2-sz", {"g/pal8os2"}},
    // ImageMagick misreads the palette of the 64-byte OS/2 2.x header; the picture is pal8's.
    {"pal8os2v2", {"g/pal8"}},
    {"pal8os2v2-40sz", {"g/pal8"}},
    {"pal8os2v2-sz", {"g/pal8"}},
    {"pal4rletrns", {"q/pal4rletrns", true}},
    {"pal8rletrns", {"q/pal8rletrns", true}},
    {"pal4rlecut", {"q/pal4rletrns", true}},
    {"pal8rlecut", {"q/pal8rletrns", true}},
};

// Bit fields whose channels are not 5, 6 or 8 bits wide: ImageMagick widens them its own way
// (a 2-bit 3 to 0xC0, an 11-bit 2047 to 0xFE), this decoder by repeating the bits (3 to 0xFF)
// or keeping the top 8. The largest difference that allows, per file: one step of the
// narrowest channel (2 where every channel has 7 bits or more).
const std::map<std::string, int> kWidenedOtherwise = {
    {"rgb16-231", 128},   {"rgb16-3103", 32},   {"rgb32-111110", 2},  {"rgb32-7187", 2},
    {"rgba16-1924", 128}, {"rgba16-4444", 16},  {"rgba16-5551", 128}, {"rgba32-1010102", 64},
    {"rgba32-61754", 16}, {"rgba32-81284", 16},
};

// The transparent pixels of `part` are those it leaves out.
std::string FirstDifferenceInPart(const plat::DecodedImage& part, plat::DecodedImage whole) {
    int left = 0;
    for (size_t i = 0; i < part.pixels.size() && i < whole.pixels.size(); ++i)
        if (part.pixels[i] == 0) {
            whole.pixels[i] = 0;
            ++left;
        }
    if (left == 0 || left == int(part.pixels.size())) return "not a part";
    return FirstDifference(part, whole);
}

// The suite's 2-bit pictures have no reference (ImageMagick refuses them): read here from
// the file directly, a plain 40-byte header, a palette of four and bottom-up rows.
plat::DecodedImage TwoBitReading(const Bytes& bmp) {
    auto u32 = [&](size_t at) {
        return uint32_t(bmp[at]) | uint32_t(bmp[at + 1]) << 8 | uint32_t(bmp[at + 2]) << 16 |
               uint32_t(bmp[at + 3]) << 24;
    };
    plat::DecodedImage out;
    out.width = int(u32(18));
    out.height = int(u32(22));
    const size_t stride = (size_t(out.width) * 2 + 31) / 32 * 4;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const uint8_t byte = bmp[u32(10) + size_t(out.height - 1 - y) * stride + size_t(x) / 4];
            const int index = (byte >> (6 - 2 * (x % 4))) & 3;
            out.pixels.push_back(0xFF000000u | (u32(54 + 4 * size_t(index)) & 0xFFFFFFu));
        }
    return out;
}

TEST(BmpSuite, GoodFilesAreDrawnLikeTheirReferences) {
    SKIP_WITHOUT_CORPORA();
    const fs::path suite = kCorpora / "bmpsuite";
    for (const fs::path& file : FilesIn(suite / "g", ".bmp")) {
        SCOPED_TRACE(file.filename().string());
        plat::DecodedImage got, want;
        ASSERT_TRUE(Decode(file, got)) << "refused";
        const fs::path reference =
            suite / "reference/g" / file.filename().replace_extension(".png");
        ASSERT_TRUE(ReadReference(reference, want)) << "no reference";
        OpaqueIfTransparentAllOver(want);
        EXPECT_EQ(FirstDifference(got, want), "");
    }
}

TEST(BmpSuite, QuestionableFilesAreDrawnRightOrRefused) {
    SKIP_WITHOUT_CORPORA();
    const fs::path suite = kCorpora / "bmpsuite";
    for (const fs::path& file : FilesIn(suite / "q", ".bmp")) {
        const std::string name = file.stem().string();
        SCOPED_TRACE(name);
        plat::DecodedImage got, want;
        if (!Decode(file, got)) continue;  // refusing is always allowed here
        fs::path reference = suite / "reference/q" / (name + ".png");
        if (name == "pal2" || name == "pal2color") {
            EXPECT_EQ(FirstDifference(got, TwoBitReading(ReadAll(file))), "");
            continue;
        }
        const auto variant = kBmpVariantOf.find(name);
        if (variant != kBmpVariantOf.end()) {
            reference = suite / "reference" / (variant->second.of + ".png");
            if (variant->second.bPart) {
                ASSERT_TRUE(ReadReference(reference, want)) << reference.string();
                EXPECT_EQ(FirstDifferenceInPart(got, want), "");
                continue;
            }
        }
        ASSERT_TRUE(fs::exists(reference)) << "drawn, but there is nothing to compare";
        ASSERT_TRUE(ReadReference(reference, want)) << reference.string();
        OpaqueIfTransparentAllOver(want);
        if (name == "rgb32fakealpha")  // ImageMagick's alpha from bytes no mask declares
            for (uint32_t& p : want.pixels) p |= 0xFF000000u;
        const auto widened = kWidenedOtherwise.find(name);
        if (widened == kWidenedOtherwise.end()) {
            EXPECT_EQ(FirstDifference(got, want), "");
        } else {
            ASSERT_EQ(got.width, want.width);
            ASSERT_EQ(got.height, want.height);
            EXPECT_LE(LargestChannelDifference(got, want), widened->second);
        }
    }
}

// These must be refused; the others of b/ may be drawn as far as they are whole.
TEST(BmpSuite, BadFilesAreRefusedOrKeepTheirHeadersSize) {
    SKIP_WITHOUT_CORPORA();
    const std::vector<std::string> refused = {"badbitcount",    "badheadersize", "badplanes",
                                              "badpalettesize", "badwidth",      "reallybig",
                                              "shortfile",      "rletopdown"};
    for (const fs::path& file : FilesIn(kCorpora / "bmpsuite/b", ".bmp")) {
        const std::string name = file.stem().string();
        SCOPED_TRACE(name);
        plat::DecodedImage got;
        const bool drawn = Decode(file, got, false);
        if (std::find(refused.begin(), refused.end(), name) != refused.end()) {
            EXPECT_FALSE(drawn);
        } else if (drawn) {
            EXPECT_EQ(got.width, 127);
            EXPECT_EQ(got.height, 64);
        }
    }
}

// The non-interlaced file with the same picture as an interlaced one.
std::string NonInterlacedTwin(const std::string& name) {
    if (name.rfind("bgai", 0) == 0) return "basn" + name.substr(4);  // basi with a background
    std::string twin = name;
    if (twin.size() > 3 && twin[3] == 'i') twin[3] = 'n';
    return twin;
}

TEST(PngSuite, ValidFilesAreDrawnLikeLibpngsWholeImageRead) {
    SKIP_WITHOUT_CORPORA();
    const fs::path suite = kCorpora / "pngsuite";
    int interlaced = 0;
    for (const fs::path& file : FilesIn(suite, ".png")) {
        const std::string name = file.stem().string();
        if (name[0] == 'x') continue;
        SCOPED_TRACE(name);
        plat::DecodedImage got, want;
        ASSERT_TRUE(Decode(file, got)) << "refused";
        const std::string twin = NonInterlacedTwin(name);
        interlaced += twin != name;
        ASSERT_TRUE(LibpngRead(ReadAll(suite / (twin + ".png")), want)) << twin;
        EXPECT_EQ(FirstDifference(got, want), "");
    }
    EXPECT_GT(interlaced, 20);  // the Adam7 files were found and compared with their twins
}

TEST(PngSuite, CorruptFilesAreRefused) {
    SKIP_WITHOUT_CORPORA();
    for (const fs::path& file : FilesIn(kCorpora / "pngsuite", ".png")) {
        if (file.stem().string()[0] != 'x') continue;
        SCOPED_TRACE(file.filename().string());
        plat::DecodedImage got;
        EXPECT_FALSE(Decode(file, got));
        EXPECT_TRUE(got.pixels.empty());
    }
}

// The direct path takes the plain 8-bit pictures (every filter type, every compression level)
// and gives libpng's pixels; it leaves to libpng whatever may change the samples.
TEST(PngSuite, DirectPathTakesPlainPicturesOnly) {
    SKIP_WITHOUT_CORPORA();
    const fs::path suite = kCorpora / "pngsuite";
    const char* taken[] = {"f00n2c08", "f01n2c08", "f02n2c08", "f03n2c08", "f04n2c08",
                           "z00n2c08", "z03n2c08", "z06n2c08", "z09n2c08", "exif2c08"};
    // Gamma 1.0 or another, sBIT, cHRM, tRNS, PLTE, other depths and colour types, Adam7,
    // damaged files.
    const char* left[] = {"basn2c08", "basn6a08", "g03n2c08", "g25n2c08", "cdfn2c08",
                          "ccwn2c08", "tbrn2c08", "pp0n6a08", "basn6a16", "basn0g08",
                          "basn3p08", "basi6a08", "xcrn0g04", "xd0n2c08", "xhdn0g08"};
    for (const char* name : taken) {
        SCOPED_TRACE(name);
        const Bytes bytes = ReadAll(suite / (std::string(name) + ".png"));
        plat::DecodedImage got, want;
        ASSERT_TRUE(plat::detail::DecodePngDirect(bytes.data(), bytes.size(), got));
        ASSERT_TRUE(LibpngRead(bytes, want));
        EXPECT_EQ(FirstDifference(got, want), "");
    }
    for (const char* name : left) {
        SCOPED_TRACE(name);
        const Bytes bytes = ReadAll(suite / (std::string(name) + ".png"));
        plat::DecodedImage got;
        EXPECT_FALSE(plat::detail::DecodePngDirect(bytes.data(), bytes.size(), got));
    }
    // A damaged IDAT checksum goes to libpng, which refuses the file.
    Bytes damaged = ReadAll(suite / "f04n2c08.png");
    damaged[damaged.size() - 12 - 1] ^= 0x01;  // the last byte of the IDAT's checksum
    plat::DecodedImage got;
    EXPECT_FALSE(plat::detail::DecodePngDirect(damaged.data(), damaged.size(), got));
    EXPECT_FALSE(plat::DecodeImage(damaged.data(), damaged.size(), got));
}

// The pictures the program writes itself (8-bit RGBA, as the skin generator's are) take the
// direct path, with every alpha value kept.
TEST(PngDirect, TakesTheProgramsOwnRgbaPictures) {
    std::vector<uint32_t> pixels;
    for (uint32_t i = 0; i < 64 * 9; ++i) pixels.push_back(i * 0x01030507u);
    std::string png;
    ASSERT_TRUE(plat::EncodePng(pixels.data(), 64, 9, png));
    const Bytes bytes(png.begin(), png.end());
    plat::DecodedImage got, want;
    ASSERT_TRUE(plat::detail::DecodePngDirect(bytes.data(), bytes.size(), got));
    ASSERT_TRUE(LibpngRead(bytes, want));
    EXPECT_EQ(FirstDifference(got, want), "");
    EXPECT_EQ(got.pixels, pixels);
}

}  // namespace
