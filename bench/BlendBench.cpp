// The blend of skin pictures, in pixels per second, onto a 1024 x 600 surface: the row blend
// used for drawing, the plain reference loop, and pixman's OVER composite on the same pixels.
//
// Pictures:
//   full_coherent, full_random   one 1024 x 600 picture: "coherent" looks like a skin overlay
//                                (round buttons: opaque insides, soft edges, transparent
//                                between them), "random" has a different alpha in every pixel
//   button_coherent, _random     a 120 x 80 picture (a rounded button with a soft edge, or
//                                random alpha) drawn at 40 places
//   skin_full, skin_buttons      the pictures with alpha of the largest generated 1024 skin
//                                (build/<preset>/device/Trip): those as wide as the screen, and
//                                the smaller ones, each drawn once
// pixman works on premultiplied colour, so it gets the premultiplied form of the same source
// (made before timing) and a destination without alpha (x8r8g8b8), the closest match to a
// surface whose fourth byte is not used.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BenchRatios.h"
#include "platform/Imaging.h"
#include "ui/Blend.h"

#if defined(TRIP_HAVE_PIXMAN)
#include <pixman.h>
#endif

namespace {

constexpr int kWidth = 1024, kHeight = 600;

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;         // non-premultiplied, as decoded
    std::vector<uint32_t> premultiplied;  // the same for pixman
};

struct Placed {
    const Picture* picture;
    int x, y;
};

// The pictures of one benchmark and where they are drawn (always wholly inside the surface).
struct Scene {
    std::vector<Picture> pictures;
    std::vector<Placed> placed;
    std::vector<uint32_t> surface;
    int64_t pixels = 0;  // blended per pass
};

uint32_t Premultiply(uint32_t p) {
    const uint32_t a = p >> 24;
    const uint32_t b = (p & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255,
                   r = ((p >> 16) & 0xFF) * a / 255;
    return b | g << 8 | r << 16 | a << 24;
}

// Alpha of a soft-edged disc of `radius` around the centre of a cell, or of a random pixel.
uint32_t SyntheticAlpha(bool random, int x, int y, int cellW, int cellH, double radius,
                        std::mt19937& rng) {
    if (random) return rng() & 0xFF;
    const double dx = (x % cellW) - cellW / 2.0, dy = (y % cellH) - cellH / 2.0;
    const double inside = (radius - std::sqrt(dx * dx + dy * dy)) / 4.0;
    return inside >= 1.0 ? 255 : inside <= 0.0 ? 0 : uint32_t(inside * 255.0);
}

Picture Synthetic(int width, int height, bool random, int cellW, int cellH, double radius) {
    std::mt19937 rng(7);
    Picture p;
    p.width = width, p.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t a = SyntheticAlpha(random, x, y, cellW, cellH, radius, rng);
            const uint32_t b = x & 0xFF, g = y & 0xFF, r = (x + y) & 0xFF;
            p.pixels.push_back(b | g << 8 | r << 16 | a << 24);
        }
    return p;
}

Scene Finish(Scene scene) {
    std::mt19937 rng(11);
    scene.surface.resize(size_t(kWidth) * kHeight);
    for (uint32_t& d : scene.surface) d = rng() | 0xFF000000u;
    for (Picture& p : scene.pictures) {
        p.premultiplied.resize(p.pixels.size());
        std::transform(p.pixels.begin(), p.pixels.end(), p.premultiplied.begin(), Premultiply);
    }
    for (const Placed& at : scene.placed)
        scene.pixels += int64_t(at.picture->width) * at.picture->height;
    return scene;
}

Scene FullScene(bool random) {
    Scene scene;
    scene.pictures.push_back(Synthetic(kWidth, kHeight, random, 128, 120, 50));
    scene.placed.push_back({&scene.pictures[0], 0, 0});
    return Finish(std::move(scene));
}

// A 120 x 80 button at 40 places, 8 across and 5 down, at odd offsets.
Scene ButtonScene(bool random) {
    Scene scene;
    scene.pictures.push_back(Synthetic(120, 80, random, 120, 160, 0));
    if (!random) {
        // A rounded rectangle: opaque inside, a 4-pixel soft edge, clear corners.
        Picture& p = scene.pictures[0];
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 120; ++x) {
                const double dx = std::max(std::abs(x - 59.5) - 44.0, 0.0);
                const double dy = std::max(std::abs(y - 39.5) - 24.0, 0.0);
                const double inside = (15.0 - std::sqrt(dx * dx + dy * dy)) / 4.0;
                const uint32_t a = inside >= 1.0   ? 255
                                   : inside <= 0.0 ? 0
                                                   : uint32_t(inside * 255.0);
                uint32_t& px = p.pixels[size_t(y) * 120 + size_t(x)];
                px = (px & 0x00FFFFFFu) | a << 24;
            }
    }
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 8; ++col)
            scene.placed.push_back({&scene.pictures[0], 3 + col * 125, 5 + row * 115});
    return Finish(std::move(scene));
}

// The pictures of the largest 1024 skin file that have alpha other than 255 somewhere, wide
// ones (as wide as the screen) or the others; empty when no skin file was built.
Scene SkinScene(bool wide) {
    namespace fs = std::filesystem;
    Scene scene;
    fs::path largest;
    std::error_code error;
    for (const auto& e : fs::directory_iterator(fs::path(TRIP_BINARY_DIR) / "device/Trip", error))
        if (e.path().string().ends_with("_1024.bin") &&
            (largest.empty() || e.file_size() > fs::file_size(largest)))
            largest = e.path();
    std::ifstream in(largest, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = 2;
    const size_t count = file.size() >= 2 ? uint8_t(file[0]) | uint8_t(file[1]) << 8 : 0;
    for (size_t i = 0; i < count && at + 4 <= file.size(); ++i) {
        uint32_t size = 0;
        for (int k = 0; k < 4; ++k) size |= uint32_t(uint8_t(file[at + size_t(k)])) << (8 * k);
        at += 4;
        if (size > file.size() - at) break;
        plat::DecodedImage image;
        const bool decoded = plat::DecodeImage(file.data() + at, size, image);
        at += size;
        if (!decoded || image.width > kWidth || image.height > kHeight) continue;
        if ((image.width >= 800) != wide || image.width * image.height < 64) continue;
        const bool alpha = std::any_of(image.pixels.begin(), image.pixels.end(),
                                       [](uint32_t p) { return (p >> 24) != 0xFF; });
        if (alpha)
            scene.pictures.push_back({image.width, image.height, std::move(image.pixels), {}});
    }
    int x = 0, y = 0, rowHeight = 0;
    for (const Picture& p : scene.pictures) {
        if (x + p.width > kWidth) x = 0, y += rowHeight, rowHeight = 0;
        if (y + p.height > kHeight) y = 0;
        scene.placed.push_back({&p, x, y});
        x += p.width, rowHeight = std::max(rowHeight, p.height);
    }
    return Finish(std::move(scene));
}

enum class Kind { FullCoherent, FullRandom, ButtonCoherent, ButtonRandom, SkinFull, SkinButtons };

const Scene& SceneFor(Kind kind) {
    static const Scene scenes[] = {FullScene(false),  FullScene(true), ButtonScene(false),
                                   ButtonScene(true), SkinScene(true), SkinScene(false)};
    return scenes[int(kind)];
}

template <void (*Blend)(uint32_t*, const uint32_t*, int)>
void BM_Rows(benchmark::State& state, Kind kind) {
    const Scene& scene = SceneFor(kind);
    if (scene.placed.empty()) return state.SkipWithError("no skin pictures with alpha");
    std::vector<uint32_t> surface = scene.surface;
    for (auto _ : state) {
        for (const Placed& at : scene.placed) {
            const Picture& p = *at.picture;
            for (int y = 0; y < p.height; ++y)
                Blend(surface.data() + size_t(at.y + y) * kWidth + size_t(at.x),
                      p.pixels.data() + size_t(y) * size_t(p.width), p.width);
        }
        benchmark::DoNotOptimize(surface.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * scene.pixels);
}

void BM_BlendRow(benchmark::State& state, Kind kind) {
    BM_Rows<BlendRow>(state, kind);
}
void BM_BlendReference(benchmark::State& state, Kind kind) {
    BM_Rows<BlendRowReference>(state, kind);
}

#define TRIP_BLEND_CASES(bm)                                                                     \
    BENCHMARK_CAPTURE(bm, full_coherent, Kind::FullCoherent)->Unit(benchmark::kMicrosecond);     \
    BENCHMARK_CAPTURE(bm, full_random, Kind::FullRandom)->Unit(benchmark::kMicrosecond);         \
    BENCHMARK_CAPTURE(bm, button_coherent, Kind::ButtonCoherent)->Unit(benchmark::kMicrosecond); \
    BENCHMARK_CAPTURE(bm, button_random, Kind::ButtonRandom)->Unit(benchmark::kMicrosecond);     \
    BENCHMARK_CAPTURE(bm, skin_full, Kind::SkinFull)->Unit(benchmark::kMicrosecond);             \
    BENCHMARK_CAPTURE(bm, skin_buttons, Kind::SkinButtons)->Unit(benchmark::kMicrosecond)

TRIP_BLEND_CASES(BM_BlendRow);
TRIP_BLEND_CASES(BM_BlendReference);

#if defined(TRIP_HAVE_PIXMAN)
void BM_PixmanOver(benchmark::State& state, Kind kind) {
    const Scene& scene = SceneFor(kind);
    if (scene.placed.empty()) return state.SkipWithError("no skin pictures with alpha");
    std::vector<uint32_t> surface = scene.surface;
    std::vector<std::vector<uint32_t>> sources;
    std::vector<pixman_image_t*> images;
    for (const Placed& at : scene.placed) {
        sources.push_back(at.picture->premultiplied);
        images.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, at.picture->width,
                                                  at.picture->height, sources.back().data(),
                                                  at.picture->width * 4));
    }
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, surface.data(), kWidth * 4);
    for (auto _ : state) {
        for (size_t i = 0; i < scene.placed.size(); ++i) {
            const Placed& at = scene.placed[i];
            pixman_image_composite32(PIXMAN_OP_OVER, images[i], nullptr, dst, 0, 0, 0, 0, at.x,
                                     at.y, at.picture->width, at.picture->height);
        }
        benchmark::DoNotOptimize(surface.data());
        benchmark::ClobberMemory();
    }
    for (pixman_image_t* image : images) pixman_image_unref(image);
    pixman_image_unref(dst);
    state.SetItemsProcessed(int64_t(state.iterations()) * scene.pixels);
}
TRIP_BLEND_CASES(BM_PixmanOver);
#endif

}  // namespace

int main(int argc, char** argv) {
    std::vector<benchsupport::RatioPair> pairs;
    for (const char* name : {"full_coherent", "full_random", "button_coherent", "button_random",
                             "skin_full", "skin_buttons"}) {
        pairs.push_back({std::string("BM_BlendRow/") + name, std::string("BM_PixmanOver/") + name});
        pairs.push_back(
            {std::string("BM_BlendRow/") + name, std::string("BM_BlendReference/") + name});
    }
    return benchsupport::RunWithRatios(argc, argv, pairs);
}
