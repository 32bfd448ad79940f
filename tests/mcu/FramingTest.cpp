// The receive accumulator: byte streams in, dispatched payloads and held bytes out.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "AccumulatorRig.h"
#include "platform/Trace.h"

namespace {

using Bytes = std::vector<uint8_t>;
using mcutest::Back;
using mcutest::Cat;
using mcutest::FakeHost;
using mcutest::Front;
using mcutest::kEnd;
using mcutest::kStart;
using mcutest::Link;
using mcutest::Payload;
using mcutest::Wrap;

// Bytes that hold no marker byte at all.
Bytes Garbage(size_t count) {
    Bytes g(count);
    for (size_t i = 0; i < count; ++i) g[i] = uint8_t(0x10 + i % 0x60);
    return g;
}

const Bytes kStatusA = Payload(10, 0x01);
const Bytes kStatusB = Payload(10, 0x02);
const Bytes kScreen = Payload(24, 0x03);
// A screen payload that happens to hold four 0xCB bytes in a row.
const Bytes kScreenWithStartBytes = Cat({Payload(8, 0x04), kStart, Bytes(8, 0x05)});

struct StreamCase {
    const char* name;
    std::vector<Bytes> chunks;
    bool statusArmed;
    std::vector<Bytes> dispatched;
    Bytes held;
};

std::vector<StreamCase> StreamCases() {
    const Bytes screen = Wrap(kScreen);
    const Bytes half = Front(screen, 15);
    const Bytes nearlyFull = Garbage(mcu::kFrameBufSize - 1);
    return {
        {"two frames in one chunk: only the newest is handed on, both are dropped",
         {Cat({Wrap(kStatusA), Wrap(kStatusB)})},
         true,
         {kStatusB},
         {}},
        {"a complete frame and half of the next: the half waits at the front",
         {Cat({Wrap(kStatusA), half})},
         true,
         {kStatusA},
         half},
        {"a frame split over three chunks is handed on once it is complete",
         {Front(screen, 3), Bytes(screen.begin() + 3, screen.end() - 2), Back(screen, 2)},
         true,
         {kScreen},
         {}},
        {"garbage in front of a frame is dropped with it",
         {Cat({Garbage(50), Wrap(kScreen)})},
         true,
         {kScreen},
         {}},
        {"an end marker without a start marker: nothing handed on, nothing dropped",
         {Cat({Garbage(12), kEnd})},
         true,
         {},
         Cat({Garbage(12), kEnd})},
        {"a stale end marker is swept away by the next complete frame",
         {Cat({Garbage(12), kEnd}), Wrap(kStatusA)},
         true,
         {kStatusA},
         {}},
        {"a payload holding four start bytes is cut at them",
         {Wrap(kScreenWithStartBytes)},
         true,
         {Bytes(8, 0x05)},
         {}},
        {"a status payload while status handling is disarmed is dropped unhandled",
         {Wrap(kStatusA)},
         false,
         {},
         {}},
        {"a screen payload is handed on while status handling is disarmed",
         {Wrap(kScreen)},
         false,
         {kScreen},
         {}},
        {"garbage without markers is held",
         {Garbage(100), Garbage(40)},
         true,
         {},
         Cat({Garbage(100), Garbage(40)})},
        {"8 bytes held are not searched, the 9th byte completes a frame",
         {Front(Wrap({0x42}), 8), Back(Wrap({0x42}), 1)},
         true,
         {{0x42}},
         {}},
        {"163,839 bytes held stay", {nearlyFull}, true, {}, nearlyFull},
        {"the chunk that reaches 163,840 bytes empties the buffer first and is kept",
         {nearlyFull, Garbage(1)},
         true,
         {},
         Garbage(1)},
        {"after an overflow a frame in the new chunk is found",
         {nearlyFull, Cat({Garbage(5), Wrap(kStatusA)})},
         true,
         {kStatusA},
         {}},
        {"a chunk larger than the buffer keeps its newest bytes",
         {Cat({Garbage(mcu::kFrameBufSize), Wrap(kScreen)})},
         true,
         {kScreen},
         {}},
    };
}

TEST(Framing, StreamsGiveTheNewestFrameAndHoldTheRest) {
    for (const StreamCase& c : StreamCases()) {
        SCOPED_TRACE(c.name);
        Link link;
        link.statusArmed = c.statusArmed;
        for (const Bytes& chunk : c.chunks) link.Feed(chunk);
        EXPECT_EQ(link.host.dispatched, c.dispatched);
        const Bytes held = link.Held();
        EXPECT_EQ(held.size(), c.held.size());
        EXPECT_TRUE(held == c.held) << "held bytes differ";
    }
}

TEST(Framing, PortCheckTracesEachSearchUntilAFrameOfTenBytes) {
    std::vector<std::string> lines;
    const plat::TraceSink previous =
        plat::SetTraceSink([&](std::string_view line) { lines.emplace_back(line); });
    Link link;
    struct Step {
        Bytes chunk;
        std::vector<std::string> lines;
        bool checked;
    };
    const std::vector<Step> steps = {
        {Garbage(5), {}, false},
        {Garbage(3), {}, false},                   // 8 bytes held: no search, no trace
        {Garbage(1), {"1111 1"}, false},           // no marker: both positions -1
        {Wrap(Payload(4, 7)), {"1111 4"}, false},  // a short frame does not count
        {Wrap(kStatusA), {"1111 10", "PortChecking Done"}, true},
        {Wrap(kScreen), {}, true},  // once checked, nothing more is traced
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        lines.clear();
        link.Feed(steps[i].chunk);
        EXPECT_EQ(lines, steps[i].lines);
        EXPECT_EQ(link.portChecked.load(), steps[i].checked);
    }
    plat::SetTraceSink(previous);
}

TEST(Framing, FirstDataWakesTheHiddenWindowOnceInNavigationModeOne) {
    struct Case {
        const char* name;
        int32_t forNavi;
        std::vector<bool> shownAtChunk;
        int requests;
    };
    const Case cases[] = {
        {"mode 1, hidden: the first chunk asks, later ones do not", 1, {false, false, false}, 1},
        {"mode 1: chunks while shown leave the request for a hidden one",
         1,
         {true, true, false},
         1},
        {"other modes never ask", 0, {false, false, false}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Link link;
        link.host.forNavi = c.forNavi;
        for (bool shown : c.shownAtChunk) {
            link.host.shown = shown;
            link.Feed(Garbage(3));
        }
        EXPECT_EQ(link.host.firstDataRequests, c.requests);
    }
}

TEST(Framing, ConsumeDropsFromTheFrontAndFloorsAtZero) {
    Link link;
    link.Feed(Garbage(20));
    link.acc.ConsumeFrame(5);
    EXPECT_EQ(link.Held(), Back(Garbage(20), 15));
    link.acc.ConsumeFrame(100);
    EXPECT_EQ(link.acc.Length(), 0);
    link.Feed(Garbage(4));
    EXPECT_EQ(link.Held(), Garbage(4));  // appending starts at the front again
}

TEST(Framing, DataBeforeAllocationOrAfterFreeIsIgnored) {
    FakeHost host;
    std::atomic<bool> portChecked{false};
    std::atomic<bool> statusArmed{true};
    mcu::CFrameAccumulator acc{host, {portChecked, statusArmed}};
    const Bytes frame = Wrap(kStatusA);
    acc.OnSerialData(frame.data(), int32_t(frame.size()));
    EXPECT_FALSE(acc.FindFrame().found);
    ASSERT_TRUE(acc.Allocate());
    acc.Free();
    acc.OnSerialData(frame.data(), int32_t(frame.size()));
    EXPECT_TRUE(host.dispatched.empty());
}

}  // namespace
