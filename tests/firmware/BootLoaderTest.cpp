// The bootloader link: frames on the wire, the receiver's checks, and the link's sending,
// retries and notifications on the virtual clock against a scripted line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "firmware/BootFrame.h"
#include "firmware/BootLoader.h"
#include "firmware/Crc16.h"
#include "platform/Clock.h"
#include "platform/Window.h"
#include "support/HexLine.h"
#include "support/TempDeviceRoot.h"

namespace {

using namespace firmware;
using Bytes = std::vector<uint8_t>;

Bytes Frame(const Bytes& body) {
    uint8_t out[CBootLoader::kTxCapacity];
    size_t n = BuildBootFrame(body.data(), body.size(), out, sizeof out);
    return Bytes(out, out + n);
}

// Wire bytes for each body, checked both ways.
struct FrameCase {
    const char* name;
    Bytes body;
    Bytes wire;
};
const FrameCase kFrames[] = {
    // Command 1 and the CRC's high byte 0x10 are escaped.
    {"read boot info", {1}, {0x01, 0x10, 0x01, 0x21, 0x10, 0x10, 0x04}},
    {"erase", {2}, {0x01, 0x02, 0x42, 0x20, 0x04}},
    {"jump", {5}, {0x01, 0x05, 0xA5, 0x50, 0x04}},
    // Escaped SOH, EOT and DLE in the payload; CRC 0xC8AD for these bytes.
    {"payload escapes",
     {3, 0x01, 0x04, 0x10, 0x7F},
     {0x01, 0x03, 0x10, 0x01, 0x10, 0x04, 0x10, 0x10, 0x7F, 0xAD, 0xC8, 0x04}},
};

TEST(BootFrameTest, BodiesToWireAndBack) {
    for (const FrameCase& c : kFrames) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Frame(c.body), c.wire);
        CBootFrameReceiver rx;
        ASSERT_TRUE(rx.Feed(c.wire.data(), c.wire.size()));
        Bytes got(rx.Body(), rx.Body() + rx.BodyLength());
        uint16_t crc = Crc16Xmodem(c.body.data(), c.body.size());
        Bytes expected = c.body;
        expected.push_back(uint8_t(crc));
        expected.push_back(uint8_t(crc >> 8));
        EXPECT_EQ(got, expected);
    }
}

TEST(BootFrameTest, CrcCheckValues) {
    const std::string digits = "123456789";
    EXPECT_EQ(Crc16Xmodem(reinterpret_cast<const uint8_t*>(digits.data()), digits.size()), 0x31C3);
    const uint8_t one = 1;
    EXPECT_EQ(Crc16Xmodem(&one, 1), 0x1021);
}

TEST(BootFrameTest, AFrameThatDoesNotFitIsNotBuilt) {
    Bytes body(10, 0x10);  // every byte doubles: 1 + 20 + 2 + 1 bytes on the wire
    uint8_t out[24];
    EXPECT_EQ(BuildBootFrame(body.data(), body.size(), out, 23), 0u);
    EXPECT_EQ(BuildBootFrame(body.data(), body.size(), out, 24), 24u);
}

// Byte streams the receiver must refuse (each counted as one dropped frame, or none when
// no frame end was seen).
struct RejectCase {
    const char* name;
    Bytes wire;
    uint32_t dropped;
};
Bytes Corrupted(Bytes wire, size_t at) {
    wire[at] ^= 0x40;
    return wire;
}
Bytes OverLong() {
    Bytes body(254, 0x55);
    body[0] = 2;
    return Frame(body);
}
const RejectCase kRejects[] = {
    {"bad CRC", Corrupted(Frame({2}), 2), 1},
    {"only two body bytes", {0x01, 0x42, 0x20, 0x04}, 1},
    {"one body byte", {0x01, 0x02, 0x04}, 0},
    {"longer than the buffer", OverLong(), 1},
    {"no end marker", {0x01, 0x02, 0x42, 0x20}, 0},
};

TEST(BootFrameTest, MalformedFramesAreDroppedAndCounted) {
    for (const RejectCase& c : kRejects) {
        SCOPED_TRACE(c.name);
        CBootFrameReceiver rx;
        EXPECT_FALSE(rx.Feed(c.wire.data(), c.wire.size()));
        EXPECT_EQ(rx.DroppedFrames(), c.dropped);
        // A good frame behind it is still taken.
        Bytes good = Frame({4, 0x12, 0x34});
        EXPECT_TRUE(rx.Feed(good.data(), good.size()));
        EXPECT_EQ(rx.Body()[0], 4);
    }
}

TEST(BootFrameTest, EscapesSurviveASplitAndAnEscapedSohDoesNotRestart) {
    Bytes wire = Frame({1, 0x01, 0x10});  // 01 10 01 10 01 10 10 ...
    CBootFrameReceiver rx;
    // Cut right behind every DLE: the escape state carries over to the next read.
    size_t from = 0;
    for (size_t i = 0; i < wire.size(); ++i) {
        if (wire[i] != kDle && i + 1 != wire.size()) continue;
        EXPECT_EQ(rx.Feed(wire.data() + from, i + 1 - from), i + 1 == wire.size());
        from = i + 1;
    }
    ASSERT_TRUE(rx.HasFrame());
    EXPECT_EQ(Bytes(rx.Body(), rx.Body() + 3), (Bytes{1, 0x01, 0x10}));
}

TEST(BootFrameTest, BytesAfterACompleteFrameWaitForConsume) {
    Bytes wire = Frame({2});
    Bytes two = wire;
    Bytes second = Frame({4, 9, 9});
    two.insert(two.end(), second.begin(), second.end());
    CBootFrameReceiver rx;
    EXPECT_TRUE(rx.Feed(two.data(), two.size()));
    EXPECT_EQ(rx.Body()[0], 2);  // the second frame was dropped, not mixed in
    rx.Consume();
    EXPECT_TRUE(rx.Feed(second.data(), second.size()));
    EXPECT_EQ(rx.Body()[0], 4);
}

// A line that delivers scripted chunks at given ticks and records every write with its tick.
class ScriptedPort : public IBootPort {
public:
    struct Chunk {
        uint32_t tick;
        Bytes bytes;
    };
    struct Written {
        uint32_t tick;
        Bytes bytes;
    };
    std::deque<Chunk> chunks;
    std::vector<Written> writes;
    std::vector<int> readCounts;
    std::vector<uint32_t> readWaits;

    void Deliver(const Bytes& bytes, uint32_t tick = 0) { chunks.push_back({tick, bytes}); }
    int Read(uint8_t* pData, int count, uint32_t nWaitMs) override {
        readCounts.push_back(count);
        readWaits.push_back(nWaitMs);
        if (chunks.empty() || !plat::TickReached(plat::GetTickCount(), chunks.front().tick))
            return 0;
        Bytes b = chunks.front().bytes;
        chunks.pop_front();
        std::copy(b.begin(), b.end(), pData);
        return int(b.size());
    }
    // What Write reports: -1 all of it, otherwise this many bytes (0: the write failed).
    int writeResult = -1;
    int Write(const uint8_t* pData, int count) override {
        writes.push_back({plat::GetTickCount(), Bytes(pData, pData + count)});
        return writeResult < 0 ? count : std::min(writeResult, count);
    }
};

constexpr plat::UINT kWake = plat::WM_APP + 2;

// Woken by the link, it takes the link's notes as the trip window does.
class NotifyWindow : public plat::Window {
public:
    struct Note {
        BootNote::Kind kind;
        plat::WPARAM code;
        Bytes payload;  // status notes: the answer's two payload bytes
    };
    CBootLoader* pLink = nullptr;
    std::vector<Note> notes;
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM w, plat::LPARAM l) override {
        if (message != kWake) return DefWindowProc(message, w, l);
        for (BootNote n; pLink && pLink->TakeNote(n);) {
            Note note{n.kind, n.code, {}};
            if (n.kind == BootNote::kStatus) note.payload = {n.payload[0], n.payload[1]};
            notes.push_back(note);
        }
        return 0;
    }
};

class BootLoaderTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_window.Create({u"notify", {0, 0, 10, 10}, false}));
        m_link.SetMcuType(0);
        m_window.pLink = &m_link;
        m_link.SetNotifyWindow(m_window.GetSafeHwnd(), kWake);
    }
    void TearDown() override { m_window.Destroy(); }

    // One pass of the link thread; notifications are handled at once, as the window would.
    void Pass() {
        m_link.ReceiveTask();
        m_link.TransmitTask();
        m_clock.Advance(1);
        plat::PumpMessages();
    }
    void Passes(int n) {
        for (int i = 0; i < n; ++i) Pass();
    }
    // Passes until `note` notes exist (or the limit is reached).
    void PassUntilNotes(size_t note, int limit = 100000) {
        for (int i = 0; i < limit && m_window.notes.size() < note; ++i) Pass();
    }
    plat::VirtualClock m_clock{5000};
    plat::ScopedClock m_scoped{m_clock};
    NotifyWindow m_window;
    // Before the link, so that the link's image file is closed before its folder goes (a
    // folder holding an open file cannot be removed on Windows).
    testsupport::TempDeviceRoot m_root;
    ScriptedPort m_port;
    CBootLoader m_link{m_port};
};

TEST_F(BootLoaderTest, WithoutAnAnswerEachAttemptFollowsATimeoutAndTheFailureIsPosted) {
    ASSERT_EQ(m_link.BuildCommand(kBootErase, 3, 5000), 1);
    PassUntilNotes(1);
    ASSERT_EQ(m_port.writes.size(), 3u);
    for (const auto& w : m_port.writes) EXPECT_EQ(w.bytes, (Bytes{0x01, 0x02, 0x42, 0x20, 0x04}));
    for (size_t i = 1; i < 3; ++i) {
        uint32_t gap = m_port.writes[i].tick - m_port.writes[i - 1].tick;
        EXPECT_GE(gap, 5000u);
        EXPECT_LE(gap, 5001u);
    }
    ASSERT_EQ(m_window.notes.size(), 1u);
    EXPECT_EQ(m_window.notes[0].kind, BootNote::kFailure);
    EXPECT_EQ(m_window.notes[0].code, plat::WPARAM(kBootErase));
    // Declared only once the third attempt has had its full time-out, and posted by the
    // receive step of the next pass; each pass moves the clock on by 1 ms.
    EXPECT_GE(m_clock.TickCount() - m_port.writes[2].tick, 5001u);
    EXPECT_LE(m_clock.TickCount() - m_port.writes[2].tick, 5003u);
    EXPECT_EQ(m_port.readCounts.front(), CBootLoader::kReadCount);
    int nDone = 0, nTotal = 0;
    m_link.GetProgress(nDone, nTotal);
    EXPECT_EQ(nDone, 3);
    EXPECT_EQ(nTotal, 3);
}

TEST_F(BootLoaderTest, JumpIsTriedTwiceTenMillisecondsApartAndItsFailureIsSilent) {
    ASSERT_EQ(m_link.BuildCommand(kBootJump, 9, 3000), 1);
    Passes(100);
    ASSERT_EQ(m_port.writes.size(), 2u);
    EXPECT_LE(m_port.writes[1].tick - m_port.writes[0].tick, 11u);
    EXPECT_TRUE(m_window.notes.empty());
}

// Only a jump the port took whole counts: a failed or short write never reached the MCU.
TEST_F(BootLoaderTest, AJumpCountsAsWrittenOnlyWhenThePortTookAllOfIt) {
    for (int nResult : {0, 3, -1}) {
        SCOPED_TRACE(nResult);
        m_port.writeResult = nResult;
        const uint32_t nBefore = m_link.JumpsWritten();
        ASSERT_EQ(m_link.BuildCommand(kBootJump, 2, 10), 1);
        Passes(30);
        EXPECT_EQ(m_link.JumpsWritten() - nBefore, nResult < 0 ? 2u : 0u);
    }
}

TEST_F(BootLoaderTest, AnAnswerSplitOverReadsEndsTheRetriesAndIsPosted) {
    ASSERT_EQ(m_link.BuildCommand(kBootReadInfo, 10, 500), 1);
    Pass();
    Bytes answer = Frame({1, 2, 5});
    m_port.Deliver(Bytes(answer.begin(), answer.begin() + 3));
    m_port.Deliver(Bytes(answer.begin() + 3, answer.end()));
    Passes(2000);
    EXPECT_EQ(m_port.writes.size(), 1u);
    ASSERT_EQ(m_window.notes.size(), 1u);
    EXPECT_EQ(m_window.notes[0].kind, BootNote::kStatus);
    EXPECT_EQ(m_window.notes[0].code, plat::WPARAM(kBootInfoFits));
    EXPECT_EQ(m_window.notes[0].payload, (Bytes{2, 5}));
}

TEST_F(BootLoaderTest, ACorruptOrShortAnswerIsIgnoredAndTheRetryCoversIt) {
    ASSERT_EQ(m_link.BuildCommand(kBootReadInfo, 3, 500), 1);
    Pass();
    m_port.Deliver(Corrupted(Frame({1, 2, 5}), 2));
    m_port.Deliver(Frame({1, 2}));  // no minor version byte
    Passes(600);
    EXPECT_EQ(m_link.DroppedFrames(), 2u);
    EXPECT_TRUE(m_window.notes.empty());
    ASSERT_EQ(m_port.writes.size(), 2u);  // the second attempt went out
    m_port.Deliver(Frame({1, 2, 5}));
    Passes(2);
    ASSERT_EQ(m_window.notes.size(), 1u);
    EXPECT_EQ(m_window.notes[0].code, plat::WPARAM(kBootInfoFits));
}

// Which bootloader versions each MCU type takes.
struct VersionCase {
    int nMcuType;
    uint8_t nMajor, nMinor;
    BootStatus expected;
};
const VersionCase kVersions[] = {
    {1, 3, 0, kBootInfoFits},        {1, 3, 1, kBootVersionMismatch},
    {1, 2, 5, kBootVersionMismatch}, {2, 3, 1, kBootInfoFits},
    {2, 3, 0, kBootVersionMismatch}, {0, 2, 5, kBootInfoFits},
    {0, 3, 0, kBootVersionMismatch}, {7, 3, 1, kBootVersionMismatch},
};

TEST(BootVersionTest, EachMcuTypeTakesItsBootloader) {
    plat::VirtualClock clock;
    plat::ScopedClock scoped(clock);
    for (const VersionCase& c : kVersions) {
        SCOPED_TRACE(testing::Message() << "MCU type " << c.nMcuType << ", version "
                                        << int(c.nMajor) << "." << int(c.nMinor));
        NotifyWindow window;
        ASSERT_TRUE(window.Create({u"notify", {0, 0, 10, 10}, false}));
        ScriptedPort port;
        CBootLoader link(port);
        link.SetMcuType(c.nMcuType);
        window.pLink = &link;
        link.SetNotifyWindow(window.GetSafeHwnd(), kWake);
        ASSERT_EQ(link.BuildCommand(kBootReadInfo, 10, 500), 1);
        link.TransmitTask();
        port.Deliver(Frame({1, c.nMajor, c.nMinor}));
        link.ReceiveTask();
        plat::PumpMessages();
        ASSERT_EQ(window.notes.size(), 1u);
        EXPECT_EQ(window.notes[0].code, plat::WPARAM(c.expected));
        window.Destroy();
    }
}

TEST_F(BootLoaderTest, AVersionMismatchIsPostedOnce) {
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(m_link.BuildCommand(kBootReadInfo, 10, 500), 1);
        Pass();
        m_port.Deliver(Frame({1, 3, 0}));
        Passes(2);
    }
    ASSERT_EQ(m_window.notes.size(), 1u);
    EXPECT_EQ(m_window.notes[0].code, plat::WPARAM(kBootVersionMismatch));
    EXPECT_EQ(m_window.notes[0].payload, (Bytes{3, 0}));
}

// Only the command that waits takes an answer: anything else is counted and dropped.
TEST_F(BootLoaderTest, AnswersNoCommandAwaitsAreCountedAndDropped) {
    m_port.Deliver(Frame({2}));  // nothing sent yet
    Pass();
    ASSERT_EQ(m_link.BuildCommand(kBootErase, 3, 5000), 1);
    Pass();
    m_port.Deliver(Frame({1, 3, 1}));  // a stale boot-info answer
    Pass();
    EXPECT_TRUE(m_window.notes.empty());
    // The erase answer and its duplicate in one read: the first is taken, the second counted.
    Bytes two = Frame({2});
    Bytes dup = Frame({2});
    two.insert(two.end(), dup.begin(), dup.end());
    m_port.Deliver(two);
    Pass();
    m_port.Deliver(Frame({9, 1, 1}));  // unknown answers are ignored
    Pass();
    ASSERT_EQ(m_window.notes.size(), 1u);
    EXPECT_EQ(m_window.notes[0].code, plat::WPARAM(kBootErased));
    EXPECT_EQ(m_link.StrayAnswers(), 4u);
    EXPECT_EQ(m_port.writes.size(), 1u);
}

// The read waits only as long as the next step allows: at once for an armed frame, up to the
// deadline while an answer is awaited (so a retry keeps its spacing); while idle the thread
// waits for a frame to be armed instead.
TEST_F(BootLoaderTest, TheReadWaitsNoLongerThanTheNextStep) {
    EXPECT_TRUE(m_link.IsIdle());
    EXPECT_EQ(m_link.ReadWaitMs(), 0u);
    ASSERT_EQ(m_link.BuildCommand(kBootReadInfo, 10, 500), 1);
    EXPECT_FALSE(m_link.IsIdle());
    EXPECT_EQ(m_link.ReadWaitMs(), 0u);
    m_link.TransmitTask();
    EXPECT_EQ(m_link.ReadWaitMs(), CBootLoader::kMaxReadWaitMs);
    m_clock.Advance(450);
    EXPECT_EQ(m_link.ReadWaitMs(), 51u);
    ASSERT_EQ(m_link.BuildCommand(kBootJump, 0, 0), 1);
    m_clock.Advance(60);
    m_link.TransmitTask();  // the pending deadline passed: the jump goes out
    EXPECT_EQ(m_link.ReadWaitMs(), 11u);
}

TEST_F(BootLoaderTest, PaddedHeadUnitsSendTenMoreBytesAndTakeAnswersUnchecked) {
    m_link.SetHeadUnit(3, 1);
    ASSERT_EQ(m_link.BuildCommand(kBootErase, 1, 500), 1);
    Pass();
    ASSERT_EQ(m_port.writes.size(), 1u);
    Bytes expected = {0x01, 0x02, 0x42, 0x20, 0x04};
    expected.resize(expected.size() + CBootLoader::kPadBytes, 0);
    EXPECT_EQ(m_port.writes[0].bytes, expected);
    m_port.Deliver({0x01, 0x02, 0x00, 0x00, 0x04});  // no valid CRC
    Pass();
    ASSERT_EQ(m_window.notes.size(), 1u);
    EXPECT_EQ(m_window.notes[0].code, plat::WPARAM(kBootErased));
}

using testsupport::HexLine;

class BootImageTest : public BootLoaderTest {
protected:
    // An image of `records` records: an extended linear address, data lines, the end record.
    void PlaceImage(int nDataLines) {
        std::string text = HexLine(4, 0, {0x1D, 0x00});
        for (int i = 0; i < nDataLines; ++i)
            text += HexLine(0, uint16_t(i * 16), Bytes(16, uint8_t(i)));
        text += ":00000001FF\r\n";
        m_root.WriteHostFile("Trip/boot.hex", text);
        ASSERT_TRUE(m_link.LoadImage(u"boot.hex", 0));
    }
    // The records of the program frame as built, each in binary form.
    std::vector<Bytes> FrameRecords() {
        CBootFrameReceiver rx;
        EXPECT_TRUE(rx.Feed(m_link.TxFrame(), m_link.TxLength()));
        std::vector<Bytes> records;
        for (size_t at = 1, end = rx.BodyLength() - 2; at < end; at += 5 + rx.Body()[at])
            records.emplace_back(rx.Body() + at, rx.Body() + at + 5 + rx.Body()[at]);
        return records;
    }
    // Records carried by a program frame as built.
    int RecordsInFrame() {
        CBootFrameReceiver rx;
        EXPECT_TRUE(rx.Feed(m_link.TxFrame(), m_link.TxLength()));
        size_t at = 1, end = rx.BodyLength() - 2;
        int n = 0;
        for (; at < end; ++n) at += 5 + rx.Body()[at];
        EXPECT_EQ(at, end);
        return n;
    }
};

TEST_F(BootImageTest, ProgramFramesFollowEachOtherUntilTheImageEnds) {
    PlaceImage(14);  // 16 records: 11 in the first frame, 5 in the second
    ASSERT_EQ(m_link.BuildCommand(kBootProgram, 3, 500), 1);
    EXPECT_EQ(RecordsInFrame(), 11);
    Pass();
    m_port.Deliver(Frame({3}));
    Pass();
    EXPECT_EQ(RecordsInFrame(), 5);  // built by the link itself
    ASSERT_EQ(m_port.writes.size(), 2u);
    int nDone = 0, nTotal = 0;
    m_link.GetProgress(nDone, nTotal);
    EXPECT_EQ(nDone, 16);
    EXPECT_EQ(nTotal, 16);
    EXPECT_TRUE(m_window.notes.empty());
    m_port.Deliver(Frame({3}));
    Passes(2000);
    ASSERT_EQ(m_window.notes.size(), 1u);
    EXPECT_EQ(m_window.notes[0].code, plat::WPARAM(kBootProgrammed));
    EXPECT_EQ(m_port.writes.size(), 2u);
    // The next program command starts at the top of the image again.
    ASSERT_EQ(m_link.BuildCommand(kBootProgram, 3, 500), 1);
    EXPECT_EQ(RecordsInFrame(), 11);
}

TEST_F(BootImageTest, NothingToProgramArmsNothing) {
    EXPECT_EQ(m_link.BuildCommand(kBootProgram, 3, 500), 0);  // no image at all
    m_root.WriteHostFile("Trip/boot.hex", "garbage\r\n");
    EXPECT_FALSE(m_link.LoadImage(u"boot.hex", 0));
    EXPECT_EQ(m_link.BuildCommand(kBootProgram, 3, 500), 0);
    EXPECT_EQ(m_link.BuildCommand(kBootReadCrc, 3, 5000), 0);  // nothing to verify
    EXPECT_EQ(m_link.BuildCommand(0x42, 3, 500), 0);
    Passes(10);
    EXPECT_TRUE(m_port.writes.empty());
}

TEST_F(BootImageTest, TheCrcRequestCarriesRangeAndCrcLittleEndian) {
    PlaceImage(2);
    ASSERT_EQ(m_link.BuildCommand(kBootReadCrc, 3, 5000), 1);
    uint32_t nAddress = 0, nLength = 0;
    uint16_t nCrc = 0;
    ASSERT_TRUE(m_link.Image().GetVerifyRange(nAddress, nLength, nCrc));
    EXPECT_EQ(m_link.GetImageCrc(), nCrc);
    Bytes body = {4};
    for (int i = 0; i < 4; ++i) body.push_back(uint8_t(nAddress >> (8 * i)));
    for (int i = 0; i < 4; ++i) body.push_back(uint8_t(nLength >> (8 * i)));
    body.push_back(uint8_t(nCrc));
    body.push_back(uint8_t(nCrc >> 8));
    EXPECT_EQ(nAddress, 0x9D000000u);
    EXPECT_EQ(nLength, 32u);
    EXPECT_EQ(Bytes(m_link.TxFrame(), m_link.TxFrame() + m_link.TxLength()), Frame(body));
}

// An address record always starts a frame, and no copy of it goes in front of the frames
// that follow: the MCU keeps its address base from frame to frame.
TEST_F(BootImageTest, AnAddressRecordStartsAFrameAndIsSentOnce) {
    std::string text = HexLine(4, 0, {0x1D, 0x00});
    for (int i = 0; i < 3; ++i) text += HexLine(0, uint16_t(i * 16), Bytes(16, 1));
    text += HexLine(4, 0, {0x1F, 0xC0});  // boot flash, in the middle of what would be a frame
    for (int i = 0; i < 12; ++i) text += HexLine(0, uint16_t(i * 16), Bytes(16, 2));
    text += ":00000001FF\r\n";
    m_root.WriteHostFile("Trip/boot.hex", text);
    ASSERT_TRUE(m_link.LoadImage(u"boot.hex", 0));
    ASSERT_EQ(m_link.BuildCommand(kBootProgram, 3, 500), 1);
    std::vector<std::vector<Bytes>> frames;
    while (frames.size() < 3) {
        frames.push_back(FrameRecords());
        Pass();
        m_port.Deliver(Frame({3}));
        Pass();
    }
    EXPECT_EQ(m_window.notes.size(), 1u);  // all programmed
    const Bytes mips = {2, 0, 0, 4, 0x1D, 0x00, 0xDD};
    const Bytes boot = {2, 0, 0, 4, 0x1F, 0xC0, 0x1B};
    EXPECT_EQ(frames[0].size(), 4u);  // stops before the next address record
    EXPECT_EQ(frames[0].front(), mips);
    EXPECT_EQ(frames[1].size(), 11u);
    EXPECT_EQ(frames[1].front(), boot);
    EXPECT_EQ(frames[2].size(), 3u);  // two data records, the end record
    EXPECT_EQ(frames[2].front()[3], 0);
    for (const auto& frame : frames)
        for (size_t i = 1; i < frame.size(); ++i) EXPECT_NE(frame[i][3], 4) << "inside a frame";
}

// A frame that went out twice: the next frame waits until both copies were answered (the
// twin then belongs to the frame, it goes out at once) or each copy has passed its own
// time-out, counted as late as the first answer came.
struct TwinCase {
    const char* name;
    int nFirstAnswerAfter;  // ms after the second copy went out
    int nTwinAfter;         // ms after the first answer; -1: never
    int nNextAfter;         // ms after the first answer the next frame goes out, at the least
};
const TwinCase kTwins[] = {
    {"twin soon after", 20, 300, 300},
    // The second copy's time-out as late as the first answer: the copies' spacing (501 ms)
    // and one time-out after that answer, however late it came.
    {"no twin", 20, -1, 501 + 500},
    {"late first answer, no twin", 400, -1, 501 + 500},
    // Later than one time-out after the first answer, when the next frame went out before.
    {"twin after one time-out", 20, 700, 700},
};

TEST_F(BootImageTest, AResentFrameKeepsTheNextBackUntilEachCopyIsAnsweredOrTimedOut) {
    for (const TwinCase& c : kTwins) {
        SCOPED_TRACE(c.name);
        m_port.writes.clear();
        PlaceImage(30);
        ASSERT_EQ(m_link.BuildCommand(kBootProgram, 3, 500), 1);
        for (int i = 0; i < 600 && m_port.writes.size() < 2; ++i) Pass();
        ASSERT_EQ(m_port.writes.size(), 2u);  // the first frame went out again
        Passes(c.nFirstAnswerAfter);
        m_port.Deliver(Frame({3}));
        const uint32_t nAnswered = m_clock.TickCount();
        const uint32_t nStray = m_link.StrayAnswers();
        if (c.nTwinAfter >= 0) m_port.Deliver(Frame({3}), nAnswered + uint32_t(c.nTwinAfter));
        for (int i = 0; i < 3000 && m_port.writes.size() < 3; ++i) Pass();
        ASSERT_EQ(m_port.writes.size(), 3u);
        const uint32_t nWaited = m_port.writes[2].tick - nAnswered;
        EXPECT_GE(nWaited, uint32_t(c.nNextAfter));
        EXPECT_LE(nWaited, uint32_t(c.nNextAfter) + 3);
        EXPECT_NE(m_port.writes[2].bytes, m_port.writes[1].bytes);
        EXPECT_EQ(m_link.StrayAnswers() - nStray, c.nTwinAfter >= 0 ? 1u : 0u);
        // A frame sent once needs no hold.
        m_port.Deliver(Frame({3}));
        Passes(2);
        EXPECT_EQ(m_port.writes.size(), 4u);
        m_port.chunks.clear();
        m_link.BuildCommand(kBootErase, 1, 1);  // ends the program frames
        for (int i = 0; i < 2000 && !m_link.IsIdle(); ++i) Pass();
        m_link.CloseImage();
    }
}

// The answer to a frame's first copy comes after its second copy's answer and after the
// moment one time-out past the first answer, and the next frame is lost on the line: the late
// answer belongs to its own frame, so the lost frame is resent, never taken as answered.
TEST_F(BootImageTest, ALateAnswerNeverAcknowledgesTheLostNextFrame) {
    PlaceImage(30);
    ASSERT_EQ(m_link.BuildCommand(kBootProgram, 3, 500), 1);
    for (int i = 0; i < 600 && m_port.writes.size() < 2; ++i) Pass();
    ASSERT_EQ(m_port.writes.size(), 2u);
    const Bytes first = m_port.writes[0].bytes;
    m_port.Deliver(Frame({3}));  // the second copy's answer
    const uint32_t nAnswered = m_clock.TickCount();
    m_port.Deliver(Frame({3}), nAnswered + 800);  // the first copy's, late
    for (int i = 0; i < 2000 && m_port.writes.size() < 3; ++i) Pass();
    ASSERT_EQ(m_port.writes.size(), 3u);
    const Bytes next = m_port.writes[2].bytes;
    EXPECT_NE(next, first);
    EXPECT_GE(m_port.writes[2].tick - nAnswered, 800u);
    // The next frame is lost: no answer. It goes out again after its time-out.
    for (int i = 0; i < 600 && m_port.writes.size() < 4; ++i) Pass();
    ASSERT_EQ(m_port.writes.size(), 4u);
    EXPECT_EQ(m_port.writes[3].bytes, next);
    EXPECT_GE(m_port.writes[3].tick - m_port.writes[2].tick, 500u);
}

// The hold is for frames of the resent command only: the next command cannot be mistaken for
// the twin and goes out at once.
TEST_F(BootImageTest, AfterAResentEraseTheFirstProgramFrameGoesAtOnce) {
    PlaceImage(3);
    ASSERT_EQ(m_link.BuildCommand(kBootErase, 3, 500), 1);
    for (int i = 0; i < 503; ++i) Pass();
    ASSERT_EQ(m_port.writes.size(), 2u);
    m_port.Deliver(Frame({2}));
    Pass();
    ASSERT_EQ(m_window.notes.size(), 1u);
    m_port.Deliver(Frame({2}));  // the twin, in the program frame's time
    ASSERT_EQ(m_link.BuildCommand(kBootProgram, 3, 500), 1);
    EXPECT_EQ(m_link.ReadWaitMs(), 0u);
    Pass();
    EXPECT_EQ(m_port.writes.size(), 3u);
    Pass();
    EXPECT_EQ(m_link.StrayAnswers(), 1u);
    EXPECT_EQ(m_window.notes.size(), 1u);
}

TEST_F(BootImageTest, TheCrcAnswerIsPostedWithItsBytes) {
    PlaceImage(2);
    ASSERT_EQ(m_link.BuildCommand(kBootReadCrc, 3, 5000), 1);
    Pass();
    m_port.Deliver(Frame({4, 0xCD, 0xAB}));
    Pass();
    ASSERT_EQ(m_window.notes.size(), 1u);
    EXPECT_EQ(m_window.notes[0].code, plat::WPARAM(kBootCrcAnswer));
    EXPECT_EQ(m_window.notes[0].payload, (Bytes{0xCD, 0xAB}));
}

}  // namespace
