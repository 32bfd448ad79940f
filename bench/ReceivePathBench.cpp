// The receive path of the MCU link, from CFrameAccumulator::OnSerialData to the mirror canvas:
// the accumulator cuts the frame out, McuMessages decodes it into the incoming plane and
// acknowledges it (to a host that does nothing), and MirrorDisplay draws the changed bytes.
//
// Pictures are trip-computer pages drawn by the simulated MCU's own library after ten minutes
// of its driving model. Three kinds of frame:
//   - full: the whole display, alternately the fuel-economy page and the range page, so that
//     every frame changes a good part of the mirror (what a page change sends);
//   - small: the bounding rectangle of what a second of driving changed on the fuel-economy
//     page (the end of the speed bar: a few bytes), forwards and back in turn;
//   - small on a dark display: the same rectangle while the rest of the display is unlit, so
//     the blank count has to look at the whole plane.
// Each frame goes in as the reader thread gets it, in chunks of the argument's size: 12 bytes
// is what the wire carries in the reader's 1 ms poll, 64 a USB packet.
//
// Counters beside the time per frame: "ns/byte" (time per received byte), "x wire rate" (the
// wire time of the bytes at 11,520 bytes per second over the time taken) and "x memcpy" (the
// time taken over that of memcpy copying the same chunks into a buffer of the accumulator's
// size, measured in the same run). The memcpy rows show that baseline on its own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "mcu/FrameAccumulator.h"
#include "mcu/McuHost.h"
#include "mcu/McuMessages.h"
#include "mcu/MirrorDisplay.h"
#include "mcu/NullMcuHost.h"
#include "mcu/VehicleState.h"
#include "mcusim/CarNames.h"
#include "mcusim/McuFrames.h"
#include "mcusim/PictureDiff.h"
#include "mcusim/TripComputer.h"

namespace {

using mcusim::Bytes;
using mcusim::CPagePicture;
using mcusim::TripPage;

constexpr double kWireBytesPerSecond = 11520.0;
constexpr int kCarType = 2;
constexpr uint32_t kSmallStepMs = 1000;  // driving between the two pictures of a small update

// The trip window as the frame handling sees it, doing nothing with what it is asked.
mcu::NullMcuHost MakeNullHost() {
    mcu::NullMcuHost host;
    host.state.m_nCarType = kCarType;
    host.state.m_nReset = 1;
    host.state.m_bShown = true;
    host.state.m_bPipAllowed = true;
    return host;
}

// Accumulator, message handling and mirror, wired as the trip window wires them.
class ReceivePath final : public mcu::IFrameHost {
public:
    ReceivePath() : m_accumulator(*this, {m_bPortChecked, m_state.m_bStatusArmed}) {
        m_accumulator.Allocate();
        m_display.Create(0x000000, 0xFFFFFF);
    }
    void Feed(const Bytes& frame, size_t chunk) {
        for (size_t at = 0; at < frame.size(); at += chunk)
            m_accumulator.OnSerialData(frame.data() + at,
                                       int32_t(std::min(chunk, frame.size() - at)));
    }
    void DispatchFrame(const uint8_t* payload, int32_t length) override {
        m_messages.DispatchFrame(payload, length);
    }
    int32_t ForNavi() override { return 0; }
    bool IsShown() override { return true; }
    void OnFirstData() override {}

private:
    mcu::NullMcuHost m_host = MakeNullHost();
    mcu::VehicleState m_state;
    mcu::MirrorDisplay m_display;
    mcu::McuMessages m_messages{m_host, m_state, m_display};
    std::atomic<bool> m_bPortChecked{true};  // no port-check traces while measuring
    mcu::CFrameAccumulator m_accumulator;
};

CPagePicture Page(const mcusim::CTripComputer& trip, TripPage page) {
    CPagePicture picture;
    trip.Render(picture, page, mcusim::CarDisplayName(kCarType, 0));
    return picture;
}

Bytes Frame(const CPagePicture& picture, const mcusim::PageRect& rect) {
    mcusim::ScreenFields fields;
    fields.version = 10;
    fields.carType = kCarType;
    return mcusim::WrapFrame(mcusim::BuildScreenPayload(fields, picture, rect));
}

struct FramePair {
    Bytes prime;  // the whole display the mirror holds before the first measured frame
    Bytes first, second;
    std::string what;
};

FramePair FullFrames() {
    mcusim::CTripComputer trip;
    trip.Advance(10 * 60 * 1000);
    const Bytes range = Frame(Page(trip, TripPage::kDistanceToEmpty), CPagePicture::kWhole);
    return {range, Frame(Page(trip, TripPage::kFuelEconomy), CPagePicture::kWhole), range,
            "whole display"};
}

FramePair SmallFrames() {
    mcusim::CTripComputer trip;
    trip.Advance(10 * 60 * 1000);
    const CPagePicture before = Page(trip, TripPage::kFuelEconomy);
    trip.Advance(kSmallStepMs);
    const CPagePicture after = Page(trip, TripPage::kFuelEconomy);
    const std::vector<mcusim::PageRect> rects = mcusim::DiffRects(before, after, 1);
    const mcusim::PageRect rect = rects.empty() ? mcusim::PageRect{0, 0, 0, 0} : rects.front();
    return {Frame(before, CPagePicture::kWhole), Frame(after, rect), Frame(before, rect),
            std::to_string(rect.ByteCount()) + " display bytes"};
}

FramePair SmallFramesOnDark() {
    FramePair frames = SmallFrames();
    frames.prime = Frame(CPagePicture(), CPagePicture::kWhole);
    frames.what += ", dark display";
    return frames;
}

// memcpy of a frame's chunks into a buffer of the accumulator's size, as its append does.
class ChunkCopier {
public:
    void Copy(const Bytes& frame, size_t chunk) {
        for (size_t i = 0; i < frame.size(); i += chunk) {
            const size_t n = std::min(chunk, frame.size() - i);
            if (m_nAt + n >= m_buffer.size()) m_nAt = 0;
            std::memcpy(m_buffer.data() + m_nAt, frame.data() + i, n);
            m_nAt += n;
            benchmark::ClobberMemory();
        }
    }

private:
    std::vector<uint8_t> m_buffer = std::vector<uint8_t>(size_t(mcu::kFrameBufSize));
    size_t m_nAt = 0;
};

// The memcpy baseline inside a receive-path run: nanoseconds per frame, timed over 50 ms.
double MemcpyNsPerFrame(const FramePair& frames, size_t chunk) {
    ChunkCopier copier;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    uint64_t count = 0;
    while (Clock::now() - start < std::chrono::milliseconds(50)) {
        for (int i = 0; i < 1000; ++i) {
            copier.Copy(frames.first, chunk);
            copier.Copy(frames.second, chunk);
        }
        count += 2000;
    }
    const std::chrono::duration<double, std::nano> spent = Clock::now() - start;
    return spent.count() / double(count);
}

// Counters from the time per frame measured around the benchmark's loop.
void SetCounters(benchmark::State& state, const FramePair& frames, double nsPerFrame,
                 double memcpyNsPerFrame) {
    const double bytes = double(frames.first.size() + frames.second.size()) / 2;
    const double wireNs = bytes / kWireBytesPerSecond * 1e9;
    state.counters["bytes/frame"] = bytes;
    state.counters["ns/byte"] = nsPerFrame / bytes;
    state.counters["x wire rate"] = wireNs / nsPerFrame;
    state.counters["x memcpy"] = nsPerFrame / memcpyNsPerFrame;
    state.SetLabel(frames.what);
}

void RunReceivePath(benchmark::State& state, const FramePair& frames) {
    const size_t chunk = size_t(state.range(0));
    ReceivePath path;
    // From the display the mirror then holds, each frame changes it.
    path.Feed(frames.prime, chunk);
    bool second = false;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        path.Feed(second ? frames.second : frames.first, chunk);
        second = !second;
    }
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    SetCounters(state, frames, spent.count() / double(state.iterations()),
                MemcpyNsPerFrame(frames, chunk));
}

void RunMemcpy(benchmark::State& state, const FramePair& frames) {
    const size_t chunk = size_t(state.range(0));
    ChunkCopier copier;
    bool second = false;
    for (auto _ : state) {
        copier.Copy(second ? frames.second : frames.first, chunk);
        second = !second;
    }
    state.SetLabel(frames.what);
}

void BM_ReceiveFullFrame(benchmark::State& state) {
    static const FramePair frames = FullFrames();
    RunReceivePath(state, frames);
}

void BM_ReceiveSmallUpdate(benchmark::State& state) {
    static const FramePair frames = SmallFrames();
    RunReceivePath(state, frames);
}

void BM_ReceiveSmallUpdateOnDark(benchmark::State& state) {
    static const FramePair frames = SmallFramesOnDark();
    RunReceivePath(state, frames);
}

void BM_MemcpyFullFrame(benchmark::State& state) {
    static const FramePair frames = FullFrames();
    RunMemcpy(state, frames);
}

void BM_MemcpySmallUpdate(benchmark::State& state) {
    static const FramePair frames = SmallFrames();
    RunMemcpy(state, frames);
}

}  // namespace

BENCHMARK(BM_ReceiveFullFrame)->Arg(12)->Arg(64);
BENCHMARK(BM_ReceiveSmallUpdate)->Arg(12)->Arg(64);
BENCHMARK(BM_ReceiveSmallUpdateOnDark)->Arg(12)->Arg(64);
BENCHMARK(BM_MemcpyFullFrame)->Arg(12)->Arg(64);
BENCHMARK(BM_MemcpySmallUpdate)->Arg(12)->Arg(64);

BENCHMARK_MAIN();
