// Decoding of a screen-sized (1024 x 600) skin picture: the platform's DecodeImage, and
// CSkinImage::Decode on top of it, against libpng's own simplified decode of the same bytes
// into a buffer made once, the least any PNG decode here can cost.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "BenchRatios.h"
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
                                           {"BM_DecodeImage", "BM_LibpngDecode"},
                                           {"BM_SkinImageDecode", "BM_LibpngDecode"},
                                       });
}
