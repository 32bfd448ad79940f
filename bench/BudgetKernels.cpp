#include "BudgetKernels.h"

#include <png.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/Imaging.h"
#include "platform/Surface.h"
#include "platform/Sync.h"
#include "ui/Blend.h"
#include "ui/MirrorScale.h"
#include "ui/SkinSetup.h"
#include "ui/TripFonts.h"
#include "ui/TripPainter.h"

#if defined(TRIP_HAVE_PIXMAN)
#include <pixman.h>
#endif

namespace budget {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1024, kHeight = 600;
constexpr size_t kFrameBytes = size_t(kWidth) * kHeight * 4;
constexpr int kComBlueCar = 4;    // the dearest full view: captions, overlay, soft button
constexpr int kMorningCCar = 24;  // the strongest shrink of the box's mirror
constexpr int kRounds = 7;

// The best time of one call of `f` over kRounds rounds of `calls` calls, in microseconds.
template <class F>
double BestUs(int calls, F&& f) {
    double best = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = Clock::now();
        for (int i = 0; i < calls; ++i) f();
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        best = std::min(best, us / calls);
    }
    return best;
}

double MemcpyFrameUs() {
    std::vector<uint8_t> from(kFrameBytes, 0x5A), to(kFrameBytes);
    return BestUs(40, [&] {
        std::memcpy(to.data(), from.data(), kFrameBytes);
        asm volatile("" : : "r"(to.data()) : "memory");
    });
}

// A car's skin from the device root and a painter over a canvas showing text-like rows, told
// where the bench draws into the canvas as the mirror display tells the program's painter.
struct PaintScene {
    explicit PaintScene(int nCarType) : nCar(nCarType) {
        if (!ui::SetupSkin({nCarType, 0, 1}, *pImages, skin)) return;
        ui::CreateTripFonts(skin.m_layout.nClockFontHeight, fonts);
        mutex.Create(u"BUDGET_BUFFER_MUTEX");
        canvas.Create(320, 120, skin.m_layout.crBack);
        for (int x = 0; x < 320; ++x)
            for (int page = 0; page < 15; ++page)
                if ((x / 6 + page) % 3 != 0)
                    canvas.BitBlt(x, 8 * page, 1, 8, skin.m_glyphStrip, (x * 37 + page) & 0x7E, 0);
        pPainter = std::make_unique<ui::CTripPainter>(
            skin, *pImages, fonts, mutex, canvas, ui::MirrorFlagsSource{}, [this](uint64_t& stamp) {
                const plat::Rect since = stamp == 0      ? canvas.Bounds()
                                         : stamp == nNow ? plat::Rect{}
                                                         : changed;
                stamp = nNow;
                return since;
            });
        bReady = true;
    }
    ui::PaintState State(bool bPip) const {
        ui::PaintState state;
        state.m_bPortChecked = true;
        state.m_nCarType = nCar;
        state.m_nTimerType = 1;
        state.m_bPip = bPip;
        return state;
    }
    // A paint after `rc` of the canvas turned lit or dark, each time the other.
    double PaintAfterChangeUs(bool bPip, const plat::Rect& rc) {
        plat::Surface window(bPip ? ui::kPipWidth : kWidth, bPip ? ui::kPipHeight : kHeight);
        const ui::PaintState state = State(bPip);
        pPainter->Paint(state, window, window.Bounds());
        const plat::Rect rcInvalid = bPip ? window.Bounds() : skin.m_layout.rcStatus;
        bool lit = false;
        return BestUs(200, [&] {
            lit = !lit;
            canvas.FillRect(rc, lit ? skin.m_layout.crText : skin.m_layout.crBack);
            ++nNow, changed = rc;
            pPainter->Paint(state, window, rcInvalid);
        });
    }

    int nCar;
    bool bReady = false;
    std::unique_ptr<CSkinImageSet> pImages = std::make_unique<CSkinImageSet>();
    ui::TripSkin skin;
    ui::TripFonts fonts;
    plat::NamedMutex mutex;
    plat::Surface canvas;
    uint64_t nNow = 1;
    plat::Rect changed;
    std::unique_ptr<ui::CTripPainter> pPainter;
};

void AddPaintRows(std::vector<KernelRow>& rows, double memcpyUs) {
    PaintScene comBlue(kComBlueCar), morningC(kMorningCCar);
    const std::string base = "memcpy of a 1024x600 frame";
    auto row = [&](const char* name, double us, double aim, const char* note) {
        rows.push_back({name, us, memcpyUs, base, aim, false, 0, note});
    };
    if (!comBlue.bReady || !morningC.bReady) {
        row("paints", -1, 0, "the skins could not be loaded");
        return;
    }
    plat::Surface window(kWidth, kHeight);
    const ui::PaintState full = comBlue.State(false);
    row("full-view paint, 1024 x 600",
        BestUs(40, [&] { comBlue.pPainter->Paint(full, window, window.Bounds()); }), 1.5,
        "the whole window invalid");
    const ui::SkinLayout& m = morningC.skin.m_layout;
    plat::Surface box(ui::kPipWidth, ui::kPipHeight);
    row("PIP mirror, coverage shrink",
        BestUs(100,
               [&] {
                   ui::DrawMirror(box, m.rcPip[1], morningC.canvas,
                                  morningC.skin.Crop(kMorningCCar), m.crBack, m.crText,
                                  box.Bounds());
               }),
        0.5, "the whole mirror of the box shrunk");
    row("PIP paint after a frame, shrink", morningC.PaintAfterChangeUs(true, {0, 40, 320, 48}), 0.5,
        "one page band changed, as the budget's frames");
    row("mirror update, every row changed", comBlue.PaintAfterChangeUs(false, {100, 0, 101, 120}),
        0.5, "one pixel column through every row");
    row("mirror update, every pixel changed", comBlue.PaintAfterChangeUs(false, {0, 0, 320, 120}),
        0.5, "a page change of the car's display");
}

// A skin-like overlay: round buttons with soft edges, transparent between them.
struct BlendScene {
    std::vector<uint32_t> source, premultiplied, surface;
    BlendScene() {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const double dx = (x % 128) - 64.0, dy = (y % 120) - 60.0;
                const double inside = (50.0 - std::sqrt(dx * dx + dy * dy)) / 4.0;
                const uint32_t a = inside >= 1.0   ? 255
                                   : inside <= 0.0 ? 0
                                                   : uint32_t(inside * 255.0);
                const uint32_t b = x & 0xFF, g = y & 0xFF, r = (x + y) & 0xFF;
                source.push_back(b | g << 8 | r << 16 | a << 24);
                premultiplied.push_back(b * a / 255 | (g * a / 255) << 8 | (r * a / 255) << 16 |
                                        a << 24);
                surface.push_back(0xFF000000u | uint32_t(x * 7 + y * 13));
            }
    }
};

// BlendRow over `w` x `h` pixels against pixman's OVER of the same rectangle.
void AddBlendRow(std::vector<KernelRow>& rows, BlendScene& s, const char* name, int w, int h) {
    std::vector<uint32_t> surface = s.surface;
    const double ours = BestUs(20, [&] {
        for (int y = 0; y < h; ++y)
            BlendRow(surface.data() + size_t(y) * kWidth, s.source.data() + size_t(y) * kWidth, w);
    });
    double theirs = -1;
#if defined(TRIP_HAVE_PIXMAN)
    std::vector<uint32_t> premultiplied = s.premultiplied, target = s.surface;
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight,
                                                   premultiplied.data(), kWidth * 4);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, target.data(), kWidth * 4);
    theirs = BestUs(20, [&] {
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, w, h);
    });
    pixman_image_unref(src);
    pixman_image_unref(dst);
#endif
    rows.push_back({name, ours, theirs, "pixman OVER", 0, true, 1.5, "bit-exact blend"});
}

double LibpngDecodeUs(const std::string& png, std::vector<uint32_t>& pixels) {
    return BestUs(3, [&] {
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return;
        image.format = PNG_FORMAT_BGRA;
        pixels.resize(size_t(image.width) * image.height);
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    });
}

void AddDecodeRow(std::vector<KernelRow>& rows, const std::string& png) {
    std::vector<uint32_t> pixels;
    const double ours = BestUs(3, [&] {
        plat::DecodedImage image;
        plat::DecodeImage(png.data(), png.size(), image);
    });
    rows.push_back({"skin decode (image 0 of the skin)", ours, LibpngDecodeUs(png, pixels),
                    "libpng simplified API", 0.6, false, 0, "the same pixels"});
}

}  // namespace

std::vector<KernelRow> MeasureKernels(const std::string& skinImage0) {
    std::vector<KernelRow> rows;
    AddPaintRows(rows, MemcpyFrameUs());
    BlendScene blend;
    AddBlendRow(rows, blend, "blend, full 1024-pixel rows", kWidth, kHeight);
    AddBlendRow(rows, blend, "blend, a 120 x 80 button", 120, 80);
    if (!skinImage0.empty()) AddDecodeRow(rows, skinImage0);
    return rows;
}

}  // namespace budget
