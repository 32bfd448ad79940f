// The simulated MCU's transmit side: each fault option does what it says to the bytes on the
// line and nothing else, the choices repeat for a seed, and pacing keeps the wire's rate.
#include <gtest/gtest.h>

#include "mcusim/McuFrames.h"
#include "mcusim/WireOutput.h"

namespace {

using mcusim::Bytes;
using mcusim::CWireOutput;
using mcusim::FaultOptions;
using mcusim::FrameKind;

// Every write the output makes, with the tick it was made at.
struct Capture {
    struct Write {
        uint32_t tick;
        Bytes bytes;
    };
    std::vector<Write> writes;

    Bytes All() const {
        Bytes all;
        for (const Write& w : writes) all.insert(all.end(), w.bytes.begin(), w.bytes.end());
        return all;
    }
};

// Drains the output, stepping a tick counter from `now` up to `until`.
void Drain(CWireOutput& out, Capture& cap, uint32_t now, uint32_t until) {
    for (uint32_t t = now; t <= until; ++t) {
        out.Flush(t, [&](const uint8_t* data, size_t n) {
            cap.writes.push_back({t, Bytes(data, data + n)});
            return long(n);
        });
    }
}

Bytes ScreenPayload(int left, int top, int right, int bottom) {
    mcusim::CPagePicture p;
    for (int i = 0; i < mcusim::CPagePicture::kSize; ++i) p.SetAt(i, uint8_t(i % 7));
    return mcusim::BuildScreenPayload({10, 2, 0, 0}, p, {left, top, right, bottom});
}

Bytes StatusPayload(uint8_t code) {
    return mcusim::BuildStatusPayload({10, 2, 1, code, 0, 0});
}

TEST(WireOutputTest, WithoutFaultsFramesGoOutWholeAndInOrder) {
    CWireOutput out(FaultOptions{});
    Capture cap;
    const Bytes a = ScreenPayload(0, 0, 9, 1), b = StatusPayload(6);
    EXPECT_FALSE(out.SendFrame(a, FrameKind::kScreen, true, 0));
    EXPECT_FALSE(out.SendFrame(b, FrameKind::kStatus, true, 0));
    EXPECT_TRUE(out.Busy());
    Drain(out, cap, 0, 0);
    EXPECT_FALSE(out.Busy());
    ASSERT_EQ(cap.writes.size(), 2u);
    EXPECT_EQ(cap.writes[0].bytes, mcusim::WrapFrame(a));
    EXPECT_EQ(cap.writes[1].bytes, mcusim::WrapFrame(b));
}

TEST(WireOutputTest, SplitCutsFramesIntoSpacedPiecesThatJoinUpAgain) {
    FaultOptions f;
    f.split = true;
    const Bytes payload = ScreenPayload(0, 0, 319, 3);
    std::vector<std::vector<size_t>> cutsBySeed;
    for (uint32_t seed : {1u, 1u, 2u}) {
        f.seed = seed;
        CWireOutput out(f);
        Capture cap;
        out.SendFrame(payload, FrameKind::kScreen, true, 100);
        Drain(out, cap, 100, 200);
        EXPECT_EQ(cap.All(), mcusim::WrapFrame(payload));
        ASSERT_GE(cap.writes.size(), 2u);
        std::vector<size_t> cuts;
        for (size_t i = 1; i < cap.writes.size(); ++i) {
            EXPECT_GE(cap.writes[i].tick - cap.writes[i - 1].tick, 1u);
            EXPECT_LE(cap.writes[i].tick - cap.writes[i - 1].tick, 4u);
            cuts.push_back(cap.writes[i - 1].bytes.size());
        }
        cutsBySeed.push_back(cuts);
        EXPECT_EQ(out.Counts().split, 1u);
    }
    EXPECT_EQ(cutsBySeed[0], cutsBySeed[1]);  // same seed, same pieces
    EXPECT_NE(cutsBySeed[0], cutsBySeed[2]);
}

TEST(WireOutputTest, GarbageGoesBeforeEachFrameAndCannotFormAMarker) {
    FaultOptions f;
    f.garbage = true;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        f.seed = seed;
        CWireOutput out(f);
        Capture cap;
        const Bytes payload = StatusPayload(uint8_t(seed));
        out.SendFrame(payload, FrameKind::kStatus, true, 0);
        Drain(out, cap, 0, 0);
        const Bytes all = cap.All();
        const Bytes frame = mcusim::WrapFrame(payload);
        ASSERT_GT(all.size(), frame.size());
        ASSERT_LE(all.size(), frame.size() + 16);
        EXPECT_TRUE(std::equal(frame.begin(), frame.end(), all.end() - long(frame.size())));
        const size_t junk = all.size() - frame.size();
        EXPECT_NE(all[0], 0xBC) << "would lengthen the previous end marker";
        EXPECT_NE(all[junk - 1], 0xCB) << "would lengthen this start marker";
        for (size_t i = 1; i < junk; ++i)
            EXPECT_FALSE((all[i] == 0xCB || all[i] == 0xBC) && all[i - 1] == all[i]);
    }
}

// Which frames of a run of twelve a fault hits, and what each hit frame looks like.
struct EveryNthCase {
    const char* name;
    FaultOptions faults;
    FrameKind kind;
    std::vector<int> hit;  // 1-based frame numbers
};

TEST(WireOutputTest, EveryNthFaultsHitExactlyTheirFramesAndResendsStayClean) {
    FaultOptions badLength, badRect, cutShort;
    badLength.badLengthEvery = 3;
    badRect.badRectEvery = 4;
    cutShort.cutShortEvery = 5;
    const EveryNthCase cases[] = {
        {"bad length, screen frames", badLength, FrameKind::kScreen, {3, 6, 9, 12}},
        {"bad length, status frames", badLength, FrameKind::kStatus, {3, 6, 9, 12}},
        {"bad rectangle", badRect, FrameKind::kScreen, {4, 8, 12}},
        {"bad rectangle spares status frames", badRect, FrameKind::kStatus, {}},
        {"cut short", cutShort, FrameKind::kScreen, {5, 10}},
    };
    for (const EveryNthCase& c : cases) {
        SCOPED_TRACE(c.name);
        CWireOutput out(c.faults);
        std::vector<int> hit;
        for (int n = 1; n <= 12; ++n) {
            const Bytes payload =
                c.kind == FrameKind::kScreen ? ScreenPayload(n, 1, 40 + n, 2) : StatusPayload(1);
            Capture cap;
            const bool changed = out.SendFrame(payload, c.kind, true, 0);
            Drain(out, cap, 0, 0);
            const Bytes sent = cap.All();
            if (sent != mcusim::WrapFrame(payload)) hit.push_back(n);
            EXPECT_EQ(changed, sent != mcusim::WrapFrame(payload));

            // A re-send of the same frame is never faulted.
            Capture again;
            EXPECT_FALSE(out.SendFrame(payload, c.kind, false, 0));
            Drain(out, again, 0, 0);
            EXPECT_EQ(again.All(), mcusim::WrapFrame(payload));
        }
        EXPECT_EQ(hit, c.hit);
    }
}

TEST(WireOutputTest, FaultedFramesAreWrongInTheWayTheirOptionSays) {
    const Bytes payload = ScreenPayload(300, 10, 315, 12);  // 16 columns, 3 pages
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        SCOPED_TRACE(seed);
        FaultOptions f;
        f.seed = seed;
        f.badLengthEvery = 1;
        CWireOutput lengthOut(f);
        Capture lengthCap;
        lengthOut.SendFrame(payload, FrameKind::kScreen, true, 0);
        Drain(lengthOut, lengthCap, 0, 0);
        Bytes sent = lengthCap.All();
        ASSERT_EQ(sent.size(), payload.size() + 8);
        const int field = sent[4] * 256 + sent[5];
        EXPECT_NE(field, int(payload.size()));
        EXPECT_LE(std::abs(field - int(payload.size())), 3);
        sent[4] = payload[0];
        sent[5] = payload[1];
        EXPECT_EQ(sent, mcusim::WrapFrame(payload)) << "only the length differs";

        f.badLengthEvery = 0;
        f.badRectEvery = 1;
        CWireOutput rectOut(f);
        Capture rectCap;
        rectOut.SendFrame(payload, FrameKind::kScreen, true, 0);
        Drain(rectOut, rectCap, 0, 0);
        const Bytes rectSent = rectCap.All();
        const Bytes moved(rectSent.begin() + 4, rectSent.end() - 4);
        const mcusim::PageRect r = mcusim::ScreenPayloadRect(moved);
        EXPECT_EQ(r.Columns(), 16);
        EXPECT_EQ(r.Pages(), 3);
        EXPECT_TRUE(r.right > 319 || r.bottom > 14);
        EXPECT_TRUE(std::equal(payload.begin() + 18, payload.end(), moved.begin() + 18))
            << "the runs still fill the rectangle";

        f.badRectEvery = 0;
        f.cutShortEvery = 1;
        CWireOutput cutOut(f);
        Capture cutCap;
        cutOut.SendFrame(payload, FrameKind::kScreen, true, 0);
        Drain(cutOut, cutCap, 0, 0);
        const Bytes cut = cutCap.All();
        const Bytes whole = mcusim::WrapFrame(payload);
        ASSERT_LT(cut.size(), whole.size());
        EXPECT_GE(cut.size(), 1u);
        EXPECT_TRUE(std::equal(cut.begin(), cut.end(), whole.begin()));
    }
}

TEST(WireOutputTest, PacingKeepsTheWireRateAndBurstsIgnoreIt) {
    FaultOptions f;
    f.pace = true;
    CWireOutput out(f);
    Capture cap;
    const Bytes payload = ScreenPayload(0, 0, 319, 14);  // several kilobytes
    out.SendFrame(payload, FrameKind::kScreen, true, 0);
    const size_t total = payload.size() + 8;
    const uint32_t expectedMs = uint32_t(total * 1000 / mcusim::kWireBytesPerSecond);
    Drain(out, cap, 0, expectedMs + 10);
    EXPECT_EQ(cap.All(), mcusim::WrapFrame(payload));
    // At every tick no more has gone out than the wire could have carried by the end of that
    // millisecond, one slice of 32 bytes ahead at most.
    size_t sent = 0;
    for (const Capture::Write& w : cap.writes) {
        sent += w.bytes.size();
        EXPECT_LE(sent, size_t(w.tick + 1) * mcusim::kWireBytesPerSecond / 1000 + 32);
    }
    EXPECT_GE(cap.writes.back().tick + 3, expectedMs);

    Capture burst;
    out.SendBurst({payload, payload, payload}, 5000);
    Drain(out, burst, 5000, 5000);
    ASSERT_EQ(burst.writes.size(), 1u);
    EXPECT_EQ(burst.writes[0].bytes.size(), 3 * total);
    EXPECT_EQ(out.Counts().bursts, 1u);
}

TEST(WireOutputTest, AFullLineKeepsTheRestForLaterAndAnErrorIsReported) {
    CWireOutput out(FaultOptions{});
    const Bytes payload = StatusPayload(3);
    out.SendFrame(payload, FrameKind::kStatus, true, 0);
    Bytes line;
    size_t room = 5;
    const auto write = [&](const uint8_t* data, size_t n) {
        const size_t take = std::min(n, room);
        line.insert(line.end(), data, data + take);
        room -= take;
        return long(take);
    };
    EXPECT_TRUE(out.Flush(0, write));
    EXPECT_TRUE(out.Busy());
    room = 100;
    EXPECT_TRUE(out.Flush(1, write));
    EXPECT_FALSE(out.Busy());
    EXPECT_EQ(line, mcusim::WrapFrame(payload));

    out.SendFrame(payload, FrameKind::kStatus, true, 2);
    EXPECT_FALSE(out.Flush(2, [](const uint8_t*, size_t) { return -1L; })) << "a line error";
}

}  // namespace
