// What `--capture` costs the thread that reads or writes the line: CLineCapture::Record of
// one chunk, as the serial reader calls it after every read, beside the baseline of copying the
// same bytes into a buffer with memcpy (a read is copied once anyway, into the accumulator).
// The chunk sizes are a command (4 bytes), a frame's start marker and length (6), a small
// screen frame (22) and a whole display (572).
//
// The capture's own writer thread writes to a file in the temporary folder meanwhile. Records
// go in batches of 1,000 with a pause outside the timing between batches, so the writer keeps
// up (the bytes waiting stay far below the capture's bound, and "dropped" stays 0), as on the
// wire, which carries at most 11,520 bytes a second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "BenchRatios.h"
#include "mcu/LineCapture.h"

namespace {

constexpr int kBatch = 1000;

void BM_CaptureRecord(benchmark::State& state) {
    const std::vector<uint8_t> chunk(size_t(state.range(0)), 0x5A);
    const std::string path = "/tmp/trip-capture-bench-" + std::to_string(::getpid()) + ".cap";
    CLineCapture capture;
    std::string error;
    if (!capture.Open(path, 1ull << 30, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    int inBatch = 0;
    for (auto _ : state) {
        capture.Record(CLineCapture::Kind::Read, chunk.data(), chunk.size());
        if (++inBatch < kBatch) continue;
        inBatch = 0;
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        state.ResumeTiming();
    }
    capture.Close();
    state.counters["dropped"] = double(capture.Dropped());
    std::remove(path.c_str());
    std::remove((path + ".1").c_str());
}

void BM_MemcpyChunk(benchmark::State& state) {
    const std::vector<uint8_t> chunk(size_t(state.range(0)), 0x5A);
    std::vector<uint8_t> buffer(0x28000);
    size_t at = 0;
    for (auto _ : state) {
        if (at + chunk.size() > buffer.size()) at = 0;
        std::memcpy(buffer.data() + at, chunk.data(), chunk.size());
        at += chunk.size();
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_CaptureRecord)->Arg(4)->Arg(6)->Arg(22)->Arg(572);
BENCHMARK(BM_MemcpyChunk)->Arg(4)->Arg(6)->Arg(22)->Arg(572);

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::RunWithRatios(argc, argv,
                                       {
                                           {"BM_CaptureRecord/4", "BM_MemcpyChunk/4"},
                                           {"BM_CaptureRecord/6", "BM_MemcpyChunk/6"},
                                           {"BM_CaptureRecord/22", "BM_MemcpyChunk/22"},
                                           {"BM_CaptureRecord/572", "BM_MemcpyChunk/572"},
                                       });
}
