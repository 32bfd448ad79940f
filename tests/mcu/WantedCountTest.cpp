// How many bytes the receive accumulator asks the reader's next read for: the rest of the
// frame in progress, the rest of a header between frames, the whole buffer when it cannot
// tell; and a stream read by those counts hands on every frame as its last byte is read.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "AccumulatorRig.h"

namespace {

using Bytes = std::vector<uint8_t>;
using mcutest::Cat;
using mcutest::FakeHost;
using mcutest::Front;
using mcutest::kEnd;
using mcutest::kStart;
using mcutest::Link;
using mcutest::Payload;

constexpr int32_t kBuffer = 16384;

Bytes Frame(int length, uint8_t fill) {
    return mcutest::Wrap(Payload(length, fill));
}

TEST(WantedCount, FollowsTheFrameInProgress) {
    const Bytes screen = Frame(658, 0x11);  // 666 bytes on the line
    const Bytes status = Frame(10, 0x22);   // 18
    struct Case {
        const char* what;
        std::vector<Bytes> chunks;  // fed in this order
        int32_t bufferSize;
        int32_t wanted;
    };
    const Case cases[] = {
        {"nothing held: a header", {}, kBuffer, 6},
        {"garbage without markers: a header", {{0x10, 0x20, 0x30}}, kBuffer, 6},
        {"a start marker begun at the end: the rest of the header",
         {{0x10, 0xCB, 0xCB, 0xCB}},
         kBuffer,
         3},
        {"one start marker byte at the end", {{0x10, 0xCB}}, kBuffer, 5},
        {"a start marker: its length", {kStart}, kBuffer, 2},
        {"a start marker and half its length", {Front(screen, 5)}, kBuffer, 1},
        {"a header: the rest of the frame", {Front(screen, 6)}, kBuffer, 660},
        {"a frame in pieces: what is left of it",
         {Front(status, 6), {0x22, 0x22, 0x22}},
         kBuffer,
         9},
        {"all but the last end marker byte", {Front(screen, 665)}, kBuffer, 1},
        {"a complete frame was consumed: a header again", {screen}, kBuffer, 6},
        {"a frame and the start of the next: the next's rest",
         {Cat({status, Front(screen, 100)})},
         kBuffer,
         566},
        {"an end marker held without a start: the frame after it",
         {Cat({kEnd, Front(status, 6)})},
         kBuffer,
         12},
        {"a frame longer than the buffer: the buffer",
         {Cat({kStart, {0xFF, 0xFF}})},
         kBuffer,
         kBuffer},
        {"a length that ended among the bytes held: the buffer",
         {Cat({kStart, {0x00, 0x04}, Bytes(20, 0x33)})},
         kBuffer,
         kBuffer},
        {"a smaller buffer bounds the count", {Front(screen, 6)}, 100, 100},
        {"a buffer of one byte", {}, 1, 1},
    };
    for (const Case& c : cases) {
        Link link{true};
        for (const Bytes& chunk : c.chunks) link.Feed(chunk);
        EXPECT_EQ(link.acc.WantedCount(c.bufferSize), c.wanted) << c.what;
    }
}

TEST(WantedCount, WithoutABufferAsksForTheWholeBuffer) {
    FakeHost host;
    std::atomic<bool> portChecked{true}, statusArmed{true};
    mcu::CFrameAccumulator acc{host, {portChecked, statusArmed}};
    EXPECT_EQ(acc.WantedCount(kBuffer), kBuffer);
}

// A reader that reads exactly what is asked: each frame takes a header read and one more,
// and is handed on by the read of its last byte. After garbage or a frame cut short every
// frame is still handed on, the first one after a cut-short frame in the read that asked for
// the cut frame's missing bytes (on the line: after at most the read's time-out).
TEST(WantedCount, AStreamReadByTheCountsHandsOnEachFrameWithItsLastByte) {
    const Bytes status = Frame(10, 0x22);
    const Bytes screen = Frame(658, 0x11);
    const Bytes cutShort = Front(Frame(200, 0x44), 50);
    struct Case {
        const char* what;
        Bytes before;  // fed in one piece first
    };
    const Case cases[] = {
        {"a clean line", {}},
        {"garbage first", Bytes(37, 0x55)},
        {"a frame cut short first", cutShort},
    };
    for (const Case& c : cases) {
        Link link{true};
        link.Feed(c.before);
        const std::vector<Bytes> frames = {status, screen, screen, status, screen};
        Bytes line;
        for (const Bytes& f : frames) line.insert(line.end(), f.begin(), f.end());
        size_t at = 0;
        size_t frameEnd = 0;
        int reads = 0;
        for (size_t k = 0; k < frames.size(); ++k) {
            frameEnd += frames[k].size();
            const size_t handedOn = link.host.dispatched.size();
            while (at < frameEnd) {
                const size_t wanted = size_t(link.acc.WantedCount(kBuffer));
                ASSERT_LE(at + wanted, line.size()) << c.what;
                link.Feed(Bytes(line.begin() + long(at), line.begin() + long(at + wanted)));
                at += wanted;
                ++reads;
                // A read never reaches past the end of the frame it completes; after a frame
                // cut short, the frame that follows comes in the read of the missing length.
                if (c.before.empty() || k > 0) {
                    EXPECT_LE(at, frameEnd) << c.what << ", frame " << k;
                }
            }
            ASSERT_EQ(link.host.dispatched.size(), handedOn + 1) << c.what << ", frame " << k;
            EXPECT_EQ(link.host.dispatched.back(),
                      Bytes(frames[k].begin() + 4, frames[k].end() - 4))
                << c.what << ", frame " << k;
        }
        if (c.before.empty()) {
            EXPECT_EQ(reads, 2 * int(frames.size())) << c.what;
        }
    }
}

}  // namespace
