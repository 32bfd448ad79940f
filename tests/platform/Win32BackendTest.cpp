// The Win32 backend's own rules, run under Wine: GDI text with the target's Korean face, PNG
// through WIC, the registry's recursive delete and the sandbox of each device root.
#include <gtest/gtest.h>

#include "platform/Font.h"
#include "platform/Imaging.h"
#include "platform/Registry.h"
#include "platform/Surface.h"
#include "support/TempDeviceRoot.h"

namespace {

int InkedPixels(const plat::Surface& s, uint32_t background) {
    int n = 0;
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) n += (s.PixelAt(x, y) & 0xFFFFFF) != background;
    return n;
}

// The face the system asks for exists only through the FontSubstitutes key; without it GDI
// falls back to a face without Korean and "끔" becomes a box or nothing.
TEST(Win32GdiText, TheKoreanFaceDrawsKoreanText) {
    plat::Font font;
    ASSERT_TRUE(font.Create(-24, plat::FW_NORMAL, u"굴림"));
    const plat::TextMetrics m = font.Metrics();
    EXPECT_GT(m.height, 20);
    EXPECT_EQ(m.height, m.ascent + m.descent);
    EXPECT_GT(font.TextWidth(u"끔끔"), font.TextWidth(u"끔"));

    plat::Surface korean(64, 40, plat::Rgb(255, 255, 255));
    const int drawn = plat::DrawText(korean, font, u"끔", korean.Bounds(),
                                     plat::DT_SINGLELINE | plat::DT_CENTER | plat::DT_VCENTER, 0);
    EXPECT_GT(drawn, 0);
    plat::Surface box(64, 40, plat::Rgb(255, 255, 255));
    plat::DrawText(box, font, u"\uE000", box.Bounds(),
                   plat::DT_SINGLELINE | plat::DT_CENTER | plat::DT_VCENTER, 0);
    // A syllable of this size inks far more than the missing-glyph box does.
    EXPECT_GT(InkedPixels(korean, 0xFFFFFF), 60);
    EXPECT_NE(InkedPixels(korean, 0xFFFFFF), InkedPixels(box, 0xFFFFFF));
}

TEST(Win32Imaging, PngRoundTripsThroughWic) {
    std::vector<uint32_t> pixels(7 * 5);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | uint32_t(i * 0x010305) | (i % 3 == 0 ? 0 : 0x00800000u);
    pixels[3] = 0x40123456;  // partly transparent, not premultiplied
    std::string png;
    ASSERT_TRUE(plat::EncodePng(pixels.data(), 7, 5, png));
    EXPECT_EQ(plat::DetectImageFormat(png.data(), png.size()), plat::ImageFormat::Png);
    plat::DecodedImage image;
    ASSERT_TRUE(plat::DecodeImage(png.data(), png.size(), image));
    EXPECT_EQ(image.width, 7);
    EXPECT_EQ(image.height, 5);
    EXPECT_EQ(image.pixels, pixels);

    plat::DecodedImage cut;
    EXPECT_FALSE(plat::DecodeImage(png.data(), png.size() / 2, cut));
    EXPECT_TRUE(cut.pixels.empty());
}

// The target deletes a key with everything below it; the desktop's RegDeleteKey refuses a key
// with subkeys.
TEST(Win32Registry, DeletingAKeyTakesItsSubkeysAlong) {
    testsupport::TempDeviceRoot root;
    plat::RegistryKey deep;
    ASSERT_TRUE(deep.Create(plat::RegRoot::LocalMachine, u"Software\\Tree\\A\\B\\C"));
    ASSERT_TRUE(deep.SetDword(u"v", 1));
    plat::RegistryKey sibling;
    ASSERT_TRUE(sibling.Create(plat::RegRoot::LocalMachine, u"Software\\Tree\\Kept"));

    plat::RegistryKey tree;
    ASSERT_TRUE(tree.Open(plat::RegRoot::LocalMachine, u"Software\\Tree"));
    EXPECT_TRUE(tree.DeleteSubKey(u"A"));
    plat::RegistryKey gone;
    EXPECT_FALSE(gone.Open(plat::RegRoot::LocalMachine, u"Software\\Tree\\A"));
    EXPECT_FALSE(deep.GetDword(u"v").has_value());
    EXPECT_FALSE(deep.SetDword(u"v", 2));  // the handle names a key that is gone
    EXPECT_TRUE(gone.Open(plat::RegRoot::LocalMachine, u"Software\\Tree\\Kept"));
    EXPECT_FALSE(tree.DeleteSubKey(u"A"));
}

// Each device root has a registry of its own in the test sandbox, kept across a reload.
TEST(Win32Registry, EachDeviceRootHasItsOwnRegistry) {
    {
        testsupport::TempDeviceRoot first;
        plat::RegistryKey key;
        ASSERT_TRUE(key.Create(plat::RegRoot::LocalMachine, u"Software\\Own"));
        ASSERT_TRUE(key.SetString(u"name", u"first"));
        plat::ReloadRegistry();
        EXPECT_EQ(key.GetString(u"name"), plat::WString(u"first"));
    }
    testsupport::TempDeviceRoot second;
    plat::RegistryKey key;
    EXPECT_FALSE(key.Open(plat::RegRoot::LocalMachine, u"Software\\Own"));
}

}  // namespace
