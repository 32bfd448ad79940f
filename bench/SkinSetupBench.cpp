// Skin set-up for the largest skin file (the generic "red" skin at 1024 x 600): decoding the
// images painting needs and composing the surfaces, as the trip window does once at start-up,
// whole and its start alone (what the window's first paint, of the PIP box, waits for).
// Beside them, as the baselines of the same run, reading the file's bytes alone and decoding
// its image 0 alone. Reports the memory the decoded images and the surfaces hold afterwards;
// during set-up one background picture at a time is decoded beside the surfaces, and the
// file's bytes are held until set-up ends.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "BenchRatios.h"
#include "GeneratedSkins.h"
#include "SkinImage0.h"
#include "platform/Files.h"
#include "ui/SkinImage.h"
#include "ui/SkinSetup.h"

namespace {

constexpr int kCarType = 40;  // above 30: the generic kind 0 skin "red"
constexpr int kResType = 1;   // 1024 x 600

struct Device {
    benchsupport::GeneratedSkins skins{ui::SkinId::Red};
    bool m_bReady = skins.Ready();
    std::string m_file = skins.TripFile("red_1024.bin");
};

Device& TheDevice() {
    static Device device;
    return device;
}

void BM_SetupSkinLargest(benchmark::State& state) {
    if (!TheDevice().m_bReady) return state.SkipWithError("no skin generated");
    size_t imageBytes = 0, surfaceBytes = 0;
    int images = 0;
    for (auto _ : state) {
        CSkinImageSet set;
        ui::TripSkin skin;
        if (!ui::SetupSkin({kCarType, 0, kResType}, set, skin))
            return state.SkipWithError("skin not loaded");
        benchmark::DoNotOptimize(skin.m_base.Pixels());
        state.PauseTiming();
        imageBytes = 0;
        images = set.ImageCount();
        for (int position = 0; position < 100; ++position)
            if (const CSkinImage* image = set.Find(position))
                imageBytes += size_t(image->Width()) * size_t(image->Height()) * 4;
        surfaceBytes = skin.m_base.ByteSize() + skin.m_alternate.ByteSize() +
                       skin.m_pressed.ByteSize() + skin.m_glyphStrip.ByteSize() +
                       skin.m_pip.ByteSize();
        state.ResumeTiming();
    }
    state.counters["images"] = images;
    state.counters["decoded_KiB"] = double(imageBytes) / 1024;
    state.counters["surfaces_KiB"] = double(surfaceBytes) / 1024;
    state.counters["file_KiB"] = double(std::filesystem::file_size(TheDevice().m_file)) / 1024;
}
BENCHMARK(BM_SetupSkinLargest)->Unit(benchmark::kMillisecond)->UseRealTime();

// The start of set-up alone: the PIP box's pictures decoded, its surface and the glyph strip.
void BM_StartSkinSetupLargest(benchmark::State& state) {
    if (!TheDevice().m_bReady) return state.SkipWithError("no skin generated");
    for (auto _ : state) {
        CSkinImageSet set;
        ui::TripSkin skin;
        if (!ui::StartSkinSetup({kCarType, 0, kResType}, set, skin))
            return state.SkipWithError("skin not loaded");
        benchmark::DoNotOptimize(skin.m_pip.Pixels());
    }
}
BENCHMARK(BM_StartSkinSetupLargest)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: decoding the file's image 0 alone (a full-screen background).
void BM_DecodeImage0(benchmark::State& state) {
    if (!TheDevice().m_bReady) return state.SkipWithError("no skin generated");
    std::ifstream in(TheDevice().m_file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string_view image0 = benchsupport::SkinImage0(bytes);
    if (image0.empty()) return state.SkipWithError("skin file too short for its image 0");
    for (auto _ : state) {
        CSkinImage image;
        image.Decode(reinterpret_cast<const uint8_t*>(image0.data()), image0.size());
        benchmark::DoNotOptimize(image.Pixels());
    }
}
BENCHMARK(BM_DecodeImage0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: reading the same file's bytes into memory.
void BM_ReadSkinFile(benchmark::State& state) {
    if (!TheDevice().m_bReady) return state.SkipWithError("no skin generated");
    for (auto _ : state) {
        std::ifstream in(TheDevice().m_file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_ReadSkinFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::RunWithRatios(
        argc, argv,
        {{"BM_SetupSkinLargest/real_time", "BM_ReadSkinFile/real_time"},
         {"BM_SetupSkinLargest/real_time", "BM_DecodeImage0/real_time"},
         {"BM_StartSkinSetupLargest/real_time", "BM_DecodeImage0/real_time"}});
}
