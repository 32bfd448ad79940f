// The blend of skin pictures, in pixels per second, over a 1024 x 600 screen: the row blend
// used for drawing, the plain reference loop, and pixman's OVER composite on the same pixels.
//
// Two sources: "coherent" looks like a skin overlay (round buttons: opaque insides, soft
// edges, transparent between them) and "random" has a different alpha in every pixel. pixman
// works on premultiplied colour, so it gets the premultiplied form of the same source (made
// before timing) and a destination without alpha (x8r8g8b8), the closest match to a surface
// whose fourth byte is not used.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "BenchRatios.h"
#include "ui/Blend.h"

#if defined(TRIP_HAVE_PIXMAN)
#include <pixman.h>
#endif

namespace {

constexpr int kWidth = 1024, kHeight = 600, kPixels = kWidth * kHeight;

enum class Alpha { Coherent, Random };

uint32_t AlphaAt(Alpha kind, int x, int y, std::mt19937& random) {
    if (kind == Alpha::Random) return random() & 0xFF;
    // Buttons of radius 50 on a 128 x 120 grid with a 4-pixel soft edge.
    const double dx = (x % 128) - 64.0, dy = (y % 120) - 60.0;
    const double inside = (50.0 - std::sqrt(dx * dx + dy * dy)) / 4.0;
    return inside >= 1.0 ? 255 : inside <= 0.0 ? 0 : uint32_t(inside * 255.0);
}

struct Scene {
    std::vector<uint32_t> source;         // non-premultiplied, as decoded
    std::vector<uint32_t> premultiplied;  // the same for pixman
    std::vector<uint32_t> surface;
};

Scene MakeScene(Alpha kind) {
    std::mt19937 random(7);
    Scene scene;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t a = AlphaAt(kind, x, y, random);
            const uint32_t b = x & 0xFF, g = y & 0xFF, r = (x + y) & 0xFF;
            scene.source.push_back(b | g << 8 | r << 16 | a << 24);
            scene.premultiplied.push_back(b * a / 255 | (g * a / 255) << 8 | (r * a / 255) << 16 |
                                          a << 24);
            scene.surface.push_back(random() | 0xFF000000u);
        }
    return scene;
}

const Scene& SceneFor(Alpha kind) {
    static const Scene coherent = MakeScene(Alpha::Coherent);
    static const Scene random = MakeScene(Alpha::Random);
    return kind == Alpha::Coherent ? coherent : random;
}

template <void (*Blend)(uint32_t*, const uint32_t*, int)>
void BM_Rows(benchmark::State& state, Alpha kind) {
    const Scene& scene = SceneFor(kind);
    std::vector<uint32_t> surface = scene.surface;
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y)
            Blend(surface.data() + size_t(y) * kWidth, scene.source.data() + size_t(y) * kWidth,
                  kWidth);
        benchmark::DoNotOptimize(surface.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPixels);
}

void BM_BlendRow(benchmark::State& state, Alpha kind) {
    BM_Rows<BlendRow>(state, kind);
}
void BM_BlendReference(benchmark::State& state, Alpha kind) {
    BM_Rows<BlendRowReference>(state, kind);
}

BENCHMARK_CAPTURE(BM_BlendRow, coherent, Alpha::Coherent)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BlendRow, random, Alpha::Random)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BlendReference, coherent, Alpha::Coherent)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BlendReference, random, Alpha::Random)->Unit(benchmark::kMicrosecond);

#if defined(TRIP_HAVE_PIXMAN)
void BM_PixmanOver(benchmark::State& state, Alpha kind) {
    const Scene& scene = SceneFor(kind);
    std::vector<uint32_t> source = scene.premultiplied, surface = scene.surface;
    pixman_image_t* src =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, source.data(), kWidth * 4);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, surface.data(), kWidth * 4);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth,
                                 kHeight);
        benchmark::DoNotOptimize(surface.data());
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    state.SetItemsProcessed(int64_t(state.iterations()) * kPixels);
}
BENCHMARK_CAPTURE(BM_PixmanOver, coherent, Alpha::Coherent)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PixmanOver, random, Alpha::Random)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::RunWithRatios(argc, argv,
                                       {
                                           {"BM_BlendRow/coherent", "BM_BlendReference/coherent"},
                                           {"BM_BlendRow/random", "BM_BlendReference/random"},
                                           {"BM_BlendRow/coherent", "BM_PixmanOver/coherent"},
                                           {"BM_BlendRow/random", "BM_PixmanOver/random"},
                                       });
}
