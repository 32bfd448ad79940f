// The simulated MCU's bootloader on the virtual clock: its answers, its flash model and the
// faults it puts on the line. The requests are framed by the program's own frame builder, the
// answers read back by the program's receiver: the two sides must agree on the wire.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "firmware/BootFrame.h"
#include "firmware/Crc16.h"
#include "firmware/HexScan.h"
#include "mcusim/BootloaderSim.h"
#include "platform/Clock.h"

namespace {

using mcusim::AnswerFault;
using mcusim::AnswerFaultKind;
using Bytes = std::vector<uint8_t>;

// A binary HEX record: count, address, type, data, checksum.
Bytes Record(uint8_t type, uint16_t address, const Bytes& data) {
    Bytes r = {uint8_t(data.size()), uint8_t(address >> 8), uint8_t(address), type};
    r.insert(r.end(), data.begin(), data.end());
    uint8_t sum = 0;
    for (uint8_t b : r) sum = uint8_t(sum + b);
    r.push_back(uint8_t(-sum));
    return r;
}

class BootloaderSimTest : public testing::Test {
protected:
    void Make(const mcusim::BootloaderOptions& options) {
        m_boot = std::make_unique<mcusim::CBootloaderSim>(options, m_output, nullptr,
                                                          [this] { ++m_nJumps; });
    }
    void Send(const Bytes& body) {
        uint8_t wire[2100];
        const size_t n = firmware::BuildBootFrame(body.data(), body.size(), wire, sizeof wire);
        m_boot->OnReceived(wire, n);
    }
    // Moves time on by `ms` and collects the answers that went out, by command byte.
    std::vector<Bytes> Answers(uint32_t ms = 0) {
        m_clock.Advance(ms);
        m_boot->Tick();
        m_output.Flush(m_clock.TickCount(), [this](const uint8_t* p, size_t n) {
            m_line.insert(m_line.end(), p, p + n);
            return long(n);
        });
        std::vector<Bytes> answers;
        size_t at = 0;
        firmware::CBootFrameReceiver rx;
        while (at < m_line.size()) {
            at += rx.Take(m_line.data() + at, m_line.size() - at);
            if (!rx.HasFrame()) continue;
            rx.Consume();
            answers.emplace_back(rx.Body(), rx.Body() + rx.BodyLength() - 2);
        }
        m_nCorrupt = rx.DroppedFrames();
        m_line.clear();
        return answers;
    }

    plat::VirtualClock m_clock{1000};
    plat::ScopedClock m_scoped{m_clock};
    mcusim::CWireOutput m_output{mcusim::FaultOptions{}};
    std::unique_ptr<mcusim::CBootloaderSim> m_boot;
    Bytes m_line;
    uint32_t m_nCorrupt = 0;
    int m_nJumps = 0;
};

TEST_F(BootloaderSimTest, AnswersEachCommandOverItsFlash) {
    mcusim::BootloaderOptions options;
    options.major = 2, options.minor = 5;
    Make(options);
    Send({1});
    EXPECT_EQ(Answers(), (std::vector<Bytes>{{1, 2, 5}}));
    Send({2});
    EXPECT_EQ(Answers(), (std::vector<Bytes>{{2}}));
    // The address base set in one frame holds in the next, as a bootloader keeps it.
    Bytes first = {3};
    for (const Bytes& r : {Record(4, 0, {0x1D, 0x00}), Record(0, 0x6180, {0xAA, 0xBB})})
        first.insert(first.end(), r.begin(), r.end());
    Send(first);
    Bytes second = {3};
    const Bytes data = Record(0, 0x6182, {0xCC});
    second.insert(second.end(), data.begin(), data.end());
    Send(second);
    EXPECT_EQ(Answers(), (std::vector<Bytes>{{3}, {3}}));
    EXPECT_EQ(m_boot->FlashAt(0x1D006182), 0xCC);
    EXPECT_EQ(m_boot->FlashAt(0x9D006180), 0xAA);  // the cached view of the same byte
    EXPECT_EQ(m_boot->FlashAt(0x00006182), 0xFF);
    // Read CRC over 4 bytes from the cached address: AA BB CC FF.
    Send({4, 0x80, 0x61, 0x00, 0x9D, 4, 0, 0, 0, 0, 0});
    const Bytes bytes = {0xAA, 0xBB, 0xCC, 0xFF};
    const uint16_t crc = firmware::Crc16Xmodem(bytes.data(), bytes.size());
    EXPECT_EQ(Answers(), (std::vector<Bytes>{{4, uint8_t(crc), uint8_t(crc >> 8)}}));
    Send({5});
    EXPECT_EQ(m_nJumps, 1);
    EXPECT_TRUE(Answers().empty());
    // The flash as HEX text passes the installer's own check and holds the same bytes.
    const firmware::CHexScan scan = firmware::ScanHexText(m_boot->FlashHex());
    EXPECT_TRUE(scan.Accepted());
    ASSERT_EQ(scan.Ranges().size(), 1u);
    EXPECT_EQ(scan.Ranges()[0].nStart, 0x1D006180u);
}

// A type-2 record's value is shifted by 8, as the head unit computes the segment offset:
// 12 34 gives 0x123400, kept for the next frame too.
TEST_F(BootloaderSimTest, ASegmentRecordSetsItsValueShiftedByEight) {
    Make({});
    Bytes first = {3};
    for (const Bytes& r : {Record(2, 0, {0x12, 0x34}), Record(0, 0x0010, {0xA1})})
        first.insert(first.end(), r.begin(), r.end());
    Send(first);
    Bytes second = {3};
    const Bytes data = Record(0, 0x0011, {0xA2});
    second.insert(second.end(), data.begin(), data.end());
    Send(second);
    EXPECT_EQ(Answers(), (std::vector<Bytes>{{3}, {3}}));
    EXPECT_EQ(m_boot->FlashAt(0x123410), 0xA1);
    EXPECT_EQ(m_boot->FlashAt(0x123411), 0xA2);
    EXPECT_EQ(m_boot->FlashAt(0x012350), 0xFF);  // where a shift by 4 would have put it
}

TEST_F(BootloaderSimTest, DamagedRequestsAreNotAnswered) {
    Make({});
    uint8_t wire[16];
    const uint8_t body[] = {2};
    size_t n = firmware::BuildBootFrame(body, 1, wire, sizeof wire);
    wire[n - 2] ^= 0x01;  // CRC
    m_boot->OnReceived(wire, n);
    Send({3, 1, 0, 0, 0, 0x42});  // a record whose checksum fails
    EXPECT_TRUE(Answers().empty());
    EXPECT_EQ(m_boot->Stats().badFrames, 1u);
    Send({2});
    m_boot->OnReceived(wire, 1);  // a lone SOH starts over
    Send({2});
    EXPECT_EQ(Answers().size(), 2u);
}

// Each fault hits the Nth request of its command only.
TEST_F(BootloaderSimTest, AnswerFaultsHitTheNthRequestOfTheirCommand) {
    mcusim::BootloaderOptions options;
    options.faults = {{AnswerFaultKind::kDrop, 2, 1, 0},
                      {AnswerFaultKind::kDuplicate, 2, 2, 0},
                      {AnswerFaultKind::kCorrupt, 2, 3, 0},
                      {AnswerFaultKind::kLate, 2, 4, 300}};
    Make(options);
    Send({2});
    EXPECT_TRUE(Answers().empty());
    Send({2});
    EXPECT_EQ(Answers().size(), 2u);
    Send({2});
    EXPECT_TRUE(Answers().empty());
    EXPECT_EQ(m_nCorrupt, 1u);
    Send({2});
    EXPECT_TRUE(Answers(299).empty());
    EXPECT_EQ(Answers(1).size(), 1u);
    Send({2});
    EXPECT_EQ(Answers().size(), 1u);
}

// An overtaken answer comes after the answers behind it; a lost request is neither applied
// nor answered, and counts as the Nth request all the same.
TEST_F(BootloaderSimTest, OvertakenAnswersAndLostRequests) {
    mcusim::BootloaderOptions options;
    options.faults = {{AnswerFaultKind::kOvertaken, 3, 1, 400},
                      {AnswerFaultKind::kLoseRequest, 3, 3, 0}};
    Make(options);
    auto program = [](uint16_t address, uint8_t value) {
        Bytes body = {3};
        for (const Bytes& r : {Record(4, 0, {0x1D, 0x00}), Record(0, address, {value})})
            body.insert(body.end(), r.begin(), r.end());
        return body;
    };
    Send(program(0x10, 0xA1));
    Send({2});  // answered at once, before the program frame's answer
    EXPECT_EQ(Answers(), (std::vector<Bytes>{{2}}));
    Send(program(0x11, 0xA2));
    EXPECT_EQ(Answers(), (std::vector<Bytes>{{3}}));
    Send(program(0x12, 0xA3));  // lost
    EXPECT_TRUE(Answers(399).empty());
    EXPECT_EQ(Answers(1), (std::vector<Bytes>{{3}}));
    EXPECT_EQ(m_boot->FlashAt(0x1D000011), 0xA2);
    EXPECT_EQ(m_boot->FlashAt(0x1D000012), 0xFF);
    EXPECT_EQ(m_boot->Stats().requests[3], 3u);
    EXPECT_EQ(m_boot->Stats().lostRequests, 1u);
}

TEST_F(BootloaderSimTest, SlowEraseBusyDeviceAndSilentBootInfo) {
    mcusim::BootloaderOptions options;
    options.eraseMs = 800;
    options.busyEvery = 2;
    options.busyMs = 50;
    options.answerBootInfo = false;
    Make(options);
    Send({1});
    Send({2});
    EXPECT_TRUE(Answers(799).empty());
    EXPECT_EQ(Answers(1).size(), 1u);
    const Bytes frame = {3};
    Send(frame);
    Send(frame);  // the second program frame: answered, then the device writes for 50 ms
    Send(frame);  // lost
    EXPECT_EQ(Answers().size(), 2u);
    EXPECT_EQ(m_boot->Stats().lostWhileBusy, 1u);
    m_clock.Advance(50);
    Send(frame);
    EXPECT_EQ(Answers().size(), 1u);
}

// With pacing a request is taken only once the wire could have carried it, and its answer
// needs its own wire time.
TEST_F(BootloaderSimTest, PacedRequestsTakeTheirWireTime) {
    mcusim::BootloaderOptions options;
    options.pace = true;
    Make(options);
    Bytes body(114, 0x55);  // with its CRC, SOH and EOT: 118 bytes on the wire
    body[0] = 2;
    Send(body);  // 10.24 ms
    EXPECT_TRUE(Answers(10).empty());
    EXPECT_TRUE(Answers(1).empty());  // taken now; the 5-byte answer needs its 0.43 ms
    EXPECT_EQ(Answers(1).size(), 1u);
}

TEST(BootloaderSimOptions, AnswerFaultsParse) {
    const struct {
        const char* text;
        AnswerFaultKind kind;
        bool ok;
        int command, nth;
        uint32_t delay;
    } kCases[] = {
        {"3:5", AnswerFaultKind::kDrop, true, 3, 5, 0},
        {"4:1:700", AnswerFaultKind::kLate, true, 4, 1, 700},
        {"4:1", AnswerFaultKind::kLate, false, 0, 0, 0},
        {"3:2:900", AnswerFaultKind::kOvertaken, true, 3, 2, 900},
        {"3:2", AnswerFaultKind::kOvertaken, false, 0, 0, 0},
        {"3:7", AnswerFaultKind::kLoseRequest, true, 3, 7, 0},
        {"3:7:5", AnswerFaultKind::kLoseRequest, false, 0, 0, 0},
        {"5:1", AnswerFaultKind::kDrop, false, 0, 0, 0},  // the jump has no answer
        {"3:0", AnswerFaultKind::kDuplicate, false, 0, 0, 0},
        {"3:2x", AnswerFaultKind::kCorrupt, false, 0, 0, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        AnswerFault fault;
        EXPECT_EQ(mcusim::ParseAnswerFault(c.text, c.kind, fault), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(fault.command, c.command);
        EXPECT_EQ(fault.nth, c.nth);
        EXPECT_EQ(fault.delayMs, c.delay);
    }
}

}  // namespace
