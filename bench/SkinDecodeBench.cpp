// Decoding of skin pictures: the platform's DecodeImage, and CSkinImage::Decode on top of it,
// against libpng's own simplified decode of the same bytes into buffers made once. Two sets:
// every picture of the largest generated skin file (red_1024.bin, from the skin generator),
// and one synthetic screen-sized (1024 x 600) picture with soft edges.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BenchRatios.h"
#include "GeneratedSkins.h"
#include "platform/Imaging.h"
#include "ui/SkinImage.h"

namespace {

constexpr int kWidth = 1024, kHeight = 600;

// A skin-like background: a dark vertical gradient with a lighter frame and round buttons,
// partly transparent at their soft edges. It compresses the way drawn skins do.
const std::string& ScreenPng() {
    static const std::string png = [] {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const double dx = (x % 128) - 64.0, dy = (y % 120) - 60.0;
                const double edge = 50.0 - std::sqrt(dx * dx + dy * dy);
                const bool frame = x < 12 || y < 12 || x >= kWidth - 12 || y >= kHeight - 12;
                uint32_t shade = uint32_t(20 + y * 60 / kHeight);
                if (frame) shade = 120;
                if (edge > 0) shade = 160 + uint32_t(edge);
                const uint32_t a = edge > 0 && edge < 3 ? uint32_t(edge * 85) : 255;
                pixels.push_back(shade | (shade + 10) << 8 | (shade + 20) << 16 | a << 24);
            }
        std::string out;
        plat::EncodePng(pixels.data(), kWidth, kHeight, out);
        return out;
    }();
    return png;
}

// The pictures of the largest generated skin file, as stored in it (a 16-bit count, then each
// picture behind its 32-bit size).
const std::vector<std::string>& SkinFilePictures() {
    static const std::vector<std::string> pictures = [] {
        std::vector<std::string> out;
        benchsupport::GeneratedSkins skins{ui::SkinId::Red};
        std::ifstream in(skins.TripFile("red_1024.bin"), std::ios::binary);
        const std::string file{std::istreambuf_iterator<char>(in), {}};
        if (!skins.Ready() || file.size() < 2) return out;
        auto u32 = [&](size_t at) {
            uint32_t v = 0;
            for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(file[at + size_t(i)]);
            return v;
        };
        const size_t count = uint8_t(file[0]) | size_t(uint8_t(file[1])) << 8;
        for (size_t i = 0, at = 2; i < count && at + 4 <= file.size(); ++i) {
            const size_t size = u32(at);
            if (size > file.size() - at - 4) break;
            out.push_back(file.substr(at + 4, size));
            at += 4 + size;
        }
        return out;
    }();
    return pictures;
}

// libpng's simplified read of one picture into BGRA.
bool LibpngRead(const std::string& png, std::vector<uint32_t>& pixels) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return false;
    image.format = PNG_FORMAT_BGRA;
    pixels.resize(size_t(image.width) * image.height);
    return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
}

// Whether DecodeImage gives libpng's pixels for every picture: a faster decode must not be
// another one.
bool SamePixelsAsLibpng(const std::vector<std::string>& pictures) {
    for (const std::string& png : pictures) {
        plat::DecodedImage image;
        std::vector<uint32_t> reference;
        if (!plat::DecodeImage(png.data(), png.size(), image) || !LibpngRead(png, reference) ||
            image.pixels != reference)
            return false;
    }
    return true;
}

void BM_DecodeImageSkinFile(benchmark::State& state) {
    const auto& pictures = SkinFilePictures();
    if (pictures.empty()) state.SkipWithError("no skin file");
    if (!SamePixelsAsLibpng(pictures)) state.SkipWithError("pixels differ from libpng's");
    for (auto _ : state)
        for (const std::string& png : pictures) {
            plat::DecodedImage image;
            if (!plat::DecodeImage(png.data(), png.size(), image)) state.SkipWithError("decode");
            benchmark::DoNotOptimize(image.pixels.data());
        }
    state.counters["pictures"] = double(pictures.size());
}
BENCHMARK(BM_DecodeImageSkinFile)->Unit(benchmark::kMillisecond);

void BM_LibpngSkinFile(benchmark::State& state) {
    const auto& pictures = SkinFilePictures();
    if (pictures.empty()) state.SkipWithError("no skin file");
    std::vector<std::vector<uint32_t>> buffers(pictures.size());
    for (auto _ : state)
        for (size_t i = 0; i < pictures.size(); ++i) {
            png_image image;
            std::memset(&image, 0, sizeof image);
            image.version = PNG_IMAGE_VERSION;
            if (!png_image_begin_read_from_memory(&image, pictures[i].data(), pictures[i].size()))
                state.SkipWithError("header");
            image.format = PNG_FORMAT_BGRA;
            buffers[i].resize(size_t(image.width) * image.height);  // made in the first round
            if (!png_image_finish_read(&image, nullptr, buffers[i].data(), 0, nullptr))
                state.SkipWithError("decode");
            benchmark::DoNotOptimize(buffers[i].data());
        }
    state.counters["pictures"] = double(pictures.size());
}
BENCHMARK(BM_LibpngSkinFile)->Unit(benchmark::kMillisecond);

// Pixels per second, and the size of the encoded picture.
void SetCounters(benchmark::State& state, size_t pngBytes) {
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
    state.counters["png_bytes"] = double(pngBytes);
}

void BM_DecodeImage(benchmark::State& state) {
    const std::string& png = ScreenPng();
    for (auto _ : state) {
        plat::DecodedImage image;
        if (!plat::DecodeImage(png.data(), png.size(), image)) state.SkipWithError("decode");
        benchmark::DoNotOptimize(image.pixels.data());
    }
    SetCounters(state, png.size());
}
BENCHMARK(BM_DecodeImage)->Unit(benchmark::kMillisecond);

void BM_SkinImageDecode(benchmark::State& state) {
    const std::string& png = ScreenPng();
    const auto* bytes = reinterpret_cast<const uint8_t*>(png.data());
    for (auto _ : state) {
        CSkinImage image;
        if (!image.Decode(bytes, png.size())) state.SkipWithError("decode");
        benchmark::DoNotOptimize(image.Pixels());
    }
    SetCounters(state, png.size());
}
BENCHMARK(BM_SkinImageDecode)->Unit(benchmark::kMillisecond);

void BM_LibpngDecode(benchmark::State& state) {
    const std::string& png = ScreenPng();
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    for (auto _ : state) {
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
            state.SkipWithError("header");
        image.format = PNG_FORMAT_BGRA;
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
            state.SkipWithError("decode");
        benchmark::DoNotOptimize(pixels.data());
    }
    SetCounters(state, png.size());
}
BENCHMARK(BM_LibpngDecode)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::RunWithRatios(argc, argv,
                                       {
                                           {"BM_DecodeImageSkinFile", "BM_LibpngSkinFile"},
                                           {"BM_DecodeImage", "BM_LibpngDecode"},
                                           {"BM_SkinImageDecode", "BM_LibpngDecode"},
                                       });
}
