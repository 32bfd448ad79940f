// Serial devices of the host backend on real pseudo-terminals: name mapping, exclusive open,
// the line settings, read time-outs, waking a blocked call on close, and a peer that hangs up.
#include <gtest/gtest.h>
#include <termios.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/Registry.h"
#include "platform/Serial.h"
#include "platform/Trace.h"
#include "platform/host/SerialTermios.h"
#include "platform/host/SerialTimeouts.h"
#include "platform/host/SerialWait.h"
#include "support/PtyPair.h"
#include "support/TempDeviceRoot.h"

namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;
using plat::DWORD;

constexpr int kPort = 41;
constexpr char16_t kName[] = u"COM41:";

std::chrono::milliseconds Since(SteadyClock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start);
}

// A pty mapped as COM41, and a device on it.
class SerialDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_pty.Ok());
        plat::SetSerialOverride(kPort, m_pty.SlavePath());
    }
    void TearDown() override { plat::SetSerialOverride(kPort, ""); }

    // Opens the device at 115,200 8N1 with only a read total time-out.
    void OpenWithReadTimeout(DWORD readTimeoutMs) {
        ASSERT_TRUE(m_dev.Open(kName)) << m_dev.LastError();
        plat::Dcb dcb;
        ASSERT_TRUE(m_dev.GetCommState(dcb));
        dcb.BaudRate = 115200;
        ASSERT_TRUE(m_dev.SetCommState(dcb));
        plat::CommTimeouts timeouts;
        timeouts.ReadTotalTimeoutConstant = readTimeoutMs;
        ASSERT_TRUE(m_dev.SetCommTimeouts(timeouts));
    }
    std::string ReadSome(DWORD size) {
        std::string buf(size, '\0');
        DWORD got = 0;
        EXPECT_TRUE(m_dev.Read(buf.data(), size, &got)) << m_dev.LastError();
        buf.resize(got);
        return buf;
    }

    testsupport::PtyPair m_pty;
    plat::SerialDevice m_dev;
};

TEST(SerialNames, MapThroughOverrideThenRegistry) {
    testsupport::TempDeviceRoot root;
    plat::SetSerialOverride(3, "/dev/three");
    plat::SetSerialOverride(16, "/dev/sixteen");
    {
        plat::RegistryKey ports;
        ASSERT_TRUE(ports.Create(plat::RegRoot::LocalMachine, u"Software\\TripHost\\Ports"));
        ASSERT_TRUE(ports.SetString(u"COM7", u"/dev/seven"));
        ASSERT_TRUE(ports.SetString(u"COM16", u"/dev/from-registry"));
    }
    const struct {
        std::u16string_view name;
        const char* path;
    } cases[] = {
        {u"COM3:", "/dev/three"},
        {u"com3:", "/dev/three"},
        {u"COM3", "/dev/three"},
        {u"\\\\?\\COM16:", "/dev/sixteen"},  // the override wins over the registry
        {u"COM16:", "/dev/sixteen"},
        {u"COM7:", "/dev/seven"},
        {u"\\\\?\\COM7:", "/dev/seven"},
        {u"COM4:", ""},
        {u"COM:", ""},
        {u"COMx:", ""},
        {u"COM-3:", ""},
        {u"COM3:x", ""},
        {u"LPT3:", ""},
        {u"\\\\?\\", ""},
        {u"", ""},
        {u"COM99999999999999999999:", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::ResolveSerialName(c.name), c.path)
            << std::string(c.name.begin(), c.name.end());

    plat::SetSerialOverride(16, "");
    EXPECT_EQ(plat::ResolveSerialName(u"COM16:"), "/dev/from-registry");
    plat::SetSerialOverride(3, "");
    EXPECT_EQ(plat::ResolveSerialName(u"COM3:"), "");
}

TEST(SerialDeviceOpen, FailuresKeepTheError) {
    testsupport::TempDeviceRoot root;  // an empty registry
    plat::SetSerialOverride(42, "/nonexistent/tty");
    plat::SetSerialOverride(43, "/dev/null");
    const struct {
        std::u16string_view name;
        DWORD error;
    } cases[] = {
        {u"COM40:", ENOENT},  // not mapped
        {u"COM42:", ENOENT},  // mapped to nothing
        {u"COM43:", ENOTTY},  // not a terminal
    };
    for (const auto& c : cases) {
        plat::SerialDevice dev;
        EXPECT_FALSE(dev.Open(c.name));
        EXPECT_FALSE(dev.IsOpen());
        EXPECT_EQ(dev.LastError(), c.error) << std::string(c.name.begin(), c.name.end());
    }
    plat::SetSerialOverride(42, "");
    plat::SetSerialOverride(43, "");
}

// Opening a port that nothing maps says once how to map it; a mapped port says nothing.
TEST(SerialDeviceOpen, AnUnmappedPortIsReportedOnceWithTheOptionThatMapsIt) {
    testsupport::TempDeviceRoot root;
    std::vector<std::string> lines;
    plat::TraceSink previous =
        plat::SetTraceSink([&](std::string_view line) { lines.emplace_back(line); });
    plat::SetSerialOverride(58, "/dev/null");
    for (int i = 0; i < 3; ++i) {
        plat::SerialDevice dev;
        EXPECT_FALSE(dev.Open(u"COM57:"));
        EXPECT_FALSE(dev.Open(u"COM58:"));  // mapped, only not a terminal
    }
    plat::SetTraceSink(previous);
    plat::SetSerialOverride(58, "");
    int nReports = 0;
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("COM58"), std::string::npos) << line;
        if (line.find("COM57") == std::string::npos) continue;
        ++nReports;
        EXPECT_NE(line.find("--port-map 57="), std::string::npos) << line;
        EXPECT_NE(line.find("HKLM\\Software\\TripHost\\Ports"), std::string::npos) << line;
    }
    EXPECT_EQ(nReports, 1);
}

TEST_F(SerialDeviceTest, OpenIsExclusiveUntilClosed) {
    ASSERT_TRUE(m_dev.Open(kName));
    EXPECT_EQ(m_dev.HostPath(), m_pty.SlavePath());
    plat::SerialDevice second;
    EXPECT_FALSE(second.Open(kName));
    EXPECT_EQ(second.LastError(), DWORD(EBUSY));
    m_dev.Close();
    EXPECT_FALSE(m_dev.IsOpen());
    EXPECT_TRUE(second.Open(kName)) << second.LastError();
}

// A pty always frames 8 bits without parity, so the line shows the rate, the stop bits and
// the flow control; byte size and parity are checked on the settings written (below).
TEST_F(SerialDeviceTest, SettingsReachTheLine) {
    const struct {
        DWORD baud;
        uint8_t stopBits;
        bool ctsFlow, xonXoff;
        speed_t speed;
    } cases[] = {
        {115200, 0, false, false, B115200},
        {9600, 2, false, false, B9600},
        {57600, 0, true, true, B57600},
    };
    ASSERT_TRUE(m_dev.Open(kName));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.baud);
        plat::Dcb dcb;
        ASSERT_TRUE(m_dev.GetCommState(dcb));
        dcb.BaudRate = c.baud;
        dcb.StopBits = c.stopBits;
        dcb.fOutxCtsFlow = c.ctsFlow;
        dcb.fOutX = dcb.fInX = c.xonXoff;
        ASSERT_TRUE(m_dev.SetCommState(dcb)) << m_dev.LastError();

        termios tio{};
        ASSERT_TRUE(m_pty.SlaveSettings(tio));
        EXPECT_EQ(cfgetospeed(&tio), c.speed);
        EXPECT_EQ(cfgetispeed(&tio), c.speed);
        EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.stopBits == 2);
        EXPECT_EQ((tio.c_cflag & CRTSCTS) != 0, c.ctsFlow);
        EXPECT_EQ((tio.c_iflag & IXON) != 0, c.xonXoff);
        EXPECT_EQ((tio.c_iflag & IXOFF) != 0, c.xonXoff);
        // Always raw: no echo, no line editing, no translation of the bytes.
        EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
        EXPECT_EQ(tio.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP), 0u);
        EXPECT_EQ(tio.c_oflag & OPOST, 0u);

        plat::Dcb back;
        ASSERT_TRUE(m_dev.GetCommState(back));
        EXPECT_EQ(back.BaudRate, c.baud);
        EXPECT_EQ(back.StopBits, c.stopBits);
        EXPECT_EQ(back.fOutxCtsFlow, c.ctsFlow);
        EXPECT_EQ(back.fOutX, c.xonXoff);
    }
}

TEST(SerialFraming, ByteSizeAndParityMapToTermios) {
    const struct {
        uint8_t byteSize, parity;
        tcflag_t bits;
    } cases[] = {
        {8, 0, CS8},
        {7, 0, CS7},
        {6, 0, CS6},
        {5, 0, CS5},
        {8, 1, CS8 | PARENB | PARODD},           // odd
        {7, 2, CS7 | PARENB},                    // even
        {8, 3, CS8 | PARENB | PARODD | CMSPAR},  // mark
        {8, 4, CS8 | PARENB | CMSPAR},           // space
    };
    for (const auto& c : cases) {
        plat::Dcb dcb;
        dcb.BaudRate = 115200;
        dcb.ByteSize = c.byteSize;
        dcb.Parity = c.parity;
        termios tio{};
        ASSERT_TRUE(plat::detail::DcbToTermios(dcb, tio));
        EXPECT_EQ(tio.c_cflag & (CSIZE | PARENB | PARODD | CMSPAR), c.bits)
            << int(c.byteSize) << "/" << int(c.parity);
        plat::Dcb back;
        plat::detail::TermiosToDcb(tio, back);
        EXPECT_EQ(back.ByteSize, c.byteSize);
        EXPECT_EQ(back.Parity, c.parity);
    }
}

TEST_F(SerialDeviceTest, SettingsTheHostCannotDoAreRefused) {
    ASSERT_TRUE(m_dev.Open(kName));
    plat::Dcb good;
    ASSERT_TRUE(m_dev.GetCommState(good));
    good.BaudRate = 115200;
    ASSERT_TRUE(m_dev.SetCommState(good));
    const struct {
        const char* what;
        DWORD baud;
        uint8_t byteSize, parity, stopBits;
    } cases[] = {
        {"odd rate", 12345, 8, 0, 0},
        {"rate the host lacks", 14400, 8, 0, 0},
        {"no rate", 0, 8, 0, 0},
        {"nine bits", 115200, 9, 0, 0},
        {"four bits", 115200, 4, 0, 0},
        {"parity code 5", 115200, 8, 5, 0},
        {"one and a half stop bits", 115200, 8, 0, 1},
    };
    for (const auto& c : cases) {
        plat::Dcb dcb = good;
        dcb.BaudRate = c.baud;
        dcb.ByteSize = c.byteSize;
        dcb.Parity = c.parity;
        dcb.StopBits = c.stopBits;
        EXPECT_FALSE(m_dev.SetCommState(dcb)) << c.what;
        EXPECT_EQ(m_dev.LastError(), DWORD(EINVAL)) << c.what;
        termios tio{};
        ASSERT_TRUE(m_pty.SlaveSettings(tio));
        EXPECT_EQ(cfgetospeed(&tio), speed_t(B115200)) << c.what;
        EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8)) << c.what;
    }
}

TEST_F(SerialDeviceTest, ReadWaitsOutTheTimeOutOnlyWhenNothingArrives) {
    OpenWithReadTimeout(100);
    auto start = SteadyClock::now();
    EXPECT_EQ(ReadSome(64), "");
    EXPECT_GE(Since(start), 50ms);  // it did wait, loosely
    EXPECT_LT(Since(start), 1s);

    // Bytes already there: as many as asked, the rest on the next read.
    ASSERT_TRUE(m_pty.Write("0123456789"));
    EXPECT_EQ(ReadSome(4), "0123");
    EXPECT_EQ(ReadSome(64), "456789");
}

// The rule behind each read's wait, including the sums that would overflow 32 bits.
TEST(SerialReadPlan, EachFormOfTheTimeOuts) {
    using plat::detail::kNoLimit;
    constexpr DWORD kMax = 0xFFFFFFFF;
    struct Case {
        plat::CommTimeouts timeouts;
        DWORD size;
        bool atOnce, onFirstBytes;
        int totalMs, intervalMs;
    };
    const Case cases[] = {
        {{0, 0, 100}, 16384, false, false, 100, kNoLimit},
        {{0, 0, 0}, 10, false, false, kNoLimit, kNoLimit},
        {{0, 10, 5}, 3, false, false, 35, kNoLimit},
        {{0, kMax - 1, kMax}, 16384, false, false, INT32_MAX, kNoLimit},
        {{20, 0, 0}, 10, false, false, kNoLimit, 20},
        {{kMax, 0, 0}, 10, true, false, 0, kNoLimit},
        {{kMax, kMax, 250}, 245, false, true, 250, kNoLimit},
        {{kMax, 2, 0}, 5, false, true, 10, kNoLimit},
    };
    for (const Case& c : cases) {
        const auto plan = plat::detail::PlanRead(c.timeouts, c.size);
        const std::string what = std::to_string(c.timeouts.ReadIntervalTimeout) + "/" +
                                 std::to_string(c.timeouts.ReadTotalTimeoutMultiplier) + "/" +
                                 std::to_string(c.timeouts.ReadTotalTimeoutConstant);
        EXPECT_EQ(plan.atOnce, c.atOnce) << what;
        EXPECT_EQ(plan.onFirstBytes, c.onFirstBytes) << what;
        EXPECT_EQ(plan.totalMs, c.totalMs) << what;
        EXPECT_EQ(plan.intervalMs, c.intervalMs) << what;
    }
    plat::Dcb dcb;
    dcb.BaudRate = 115200;
    EXPECT_EQ(plat::detail::ByteTimeUs(dcb), 87u);  // 10 bits
    dcb.BaudRate = 0;
    EXPECT_EQ(plat::detail::ByteTimeUs(dcb), 0u);
}

// One read under each form of the read time-outs, as the target's ReadFile waits, while the
// peer writes pieces at given times. Bounds are generous; each row tells its form apart from
// the others (returning at the first bytes, waiting for the count, ending on a gap).
TEST_F(SerialDeviceTest, ReadWaitsAsItsTimeOutsSay) {
    constexpr DWORD kMax = 0xFFFFFFFF;
    struct Piece {
        int atMs;
        std::string bytes;
    };
    struct Case {
        const char* what;
        plat::CommTimeouts timeouts;  // interval, multiplier, constant
        DWORD size;
        std::vector<Piece> peer;
        std::string expected;
        std::chrono::milliseconds notBefore, before;
    };
    const Case cases[] = {
        {"total only: waits for the whole count across pieces",
         {0, 0, 3000},
         10,
         {{20, "abc"}, {300, "defghij"}},
         "abcdefghij",
         250ms,
         2500ms},
        {"total only: what came, once the total is over",
         {0, 0, 400},
         10,
         {{20, "abc"}},
         "abc",
         300ms,
         2500ms},
        {"total from the multiplier and the count",
         {0, 150, 0},
         4,
         {{20, "ab"}},
         "ab",
         450ms,
         3000ms},
        {"interval MAXDWORD alone: what is there, at once", {kMax, 0, 0}, 10, {}, "", 0ms, 1000ms},
        {"interval MAXDWORD with a total: the first bytes",
         {kMax, kMax, 3000},
         10,
         {{100, "abc"}, {2000, "late"}},
         "abc",
         50ms,
         1500ms},
        {"interval: ends on a pause after the first bytes",
         {300, 0, 0},
         10,
         {{20, "abc"}, {100, "de"}, {3000, "late"}},
         "abcde",
         300ms,
         2500ms},
        {"interval and total: the total ends a read that gets nothing",
         {50, 0, 300},
         10,
         {},
         "",
         200ms,
         2500ms},
    };
    OpenWithReadTimeout(100);
    for (const Case& c : cases) {
        ASSERT_TRUE(m_dev.SetCommTimeouts(c.timeouts)) << c.what;
        ASSERT_TRUE(m_dev.Purge(plat::PURGE_RXCLEAR)) << c.what;
        const auto start = SteadyClock::now();
        std::thread peer([&] {
            for (const Piece& p : c.peer) {
                std::this_thread::sleep_until(start + std::chrono::milliseconds(p.atMs));
                m_pty.Write(p.bytes);
            }
        });
        const std::string got = ReadSome(c.size);
        const auto took = Since(start);
        peer.join();
        EXPECT_EQ(got, c.expected) << c.what;
        EXPECT_GE(took, c.notBefore) << c.what;
        EXPECT_LT(took, c.before) << c.what;
    }
}

// A read sleeps through its time-outs: a few waits, never a spin in the last milliseconds of a
// time-out (a wait rounded down to whole milliseconds, asked again and again with nothing
// left). Counted through the backend's waits, not timed.
TEST_F(SerialDeviceTest, AReadWaitsOutItsTimeOutsWithoutSpinning) {
    constexpr DWORD kMax = 0xFFFFFFFF;
    struct Case {
        const char* what;
        plat::CommTimeouts timeouts;  // interval, multiplier, constant
        DWORD size;
        std::string queued;  // on the line before the read
    };
    const Case cases[] = {
        {"total only, a short count", {0, 0, 100}, 3, ""},
        {"total only, paced by the line", {0, 0, 100}, 16384, ""},
        {"total from the multiplier", {0, 20, 30}, 4, ""},
        {"interval and total, nothing comes", {20, 0, 100}, 10, ""},
        {"interval after the first bytes", {20, 0, 1000}, 10, "abc"},
        {"first bytes within a total", {kMax, kMax, 100}, 245, ""},
    };
    OpenWithReadTimeout(100);
    for (const Case& c : cases) {
        ASSERT_TRUE(m_dev.SetCommTimeouts(c.timeouts)) << c.what;
        ASSERT_TRUE(m_dev.Purge(plat::PURGE_RXCLEAR)) << c.what;
        if (!c.queued.empty()) {
            ASSERT_TRUE(m_pty.Write(c.queued)) << c.what;
        }
        const uint64_t before = plat::detail::SerialWaitCount();
        EXPECT_EQ(ReadSome(c.size), c.queued) << c.what;
        EXPECT_LE(plat::detail::SerialWaitCount() - before, 8u) << c.what;
    }
}

// A read of a long frame at the line's rate returns with its last byte, not at its time-out,
// also when it pauses for the line instead of waking at each piece; bytes already queued
// return at once.
TEST_F(SerialDeviceTest, ReadOfACountReturnsWithItsLastByte) {
    OpenWithReadTimeout(10000);
    const std::string frame(600, 'x');
    const auto start = SteadyClock::now();
    auto writer = std::async(std::launch::async, [&] {
        // 115,200 baud: 12 bytes about every 1.04 ms.
        for (size_t at = 0; at < frame.size(); at += 12) {
            std::this_thread::sleep_until(start + std::chrono::microseconds(1042 * at / 12));
            if (!m_pty.Write(frame.substr(at, 12))) return SteadyClock::time_point{};
        }
        return SteadyClock::now();
    });
    EXPECT_EQ(ReadSome(DWORD(frame.size())), frame);
    const auto returned = SteadyClock::now();
    const auto lastByte = writer.get();
    EXPECT_LT(returned - lastByte, 2s);
    EXPECT_LT(returned - start, 5s);

    ASSERT_TRUE(m_pty.Write(frame));
    const auto queued = SteadyClock::now();
    EXPECT_EQ(ReadSome(DWORD(frame.size())), frame);
    EXPECT_LT(Since(queued), 2s);
}

TEST_F(SerialDeviceTest, WriteTakesEveryByteAndPurgeDropsWhatIsPending) {
    OpenWithReadTimeout(100);
    DWORD written = 0;
    ASSERT_TRUE(m_dev.Write("\xCA\x06\x00\xCF", 4, &written));
    EXPECT_EQ(written, 4u);
    EXPECT_EQ(m_pty.Read(4, 2s), std::string("\xCA\x06\x00\xCF", 4));

    ASSERT_TRUE(m_pty.Write("stale"));
    ASSERT_TRUE(m_dev.Purge(plat::PURGE_RXABORT | plat::PURGE_RXCLEAR));
    EXPECT_EQ(ReadSome(64), "");
    ASSERT_TRUE(m_pty.Write("fresh"));
    EXPECT_EQ(ReadSome(64), "fresh");
}

// Close from another thread wakes a call blocked on the line, and the device can be opened
// again at once.
TEST_F(SerialDeviceTest, CloseWakesBlockedCalls) {
    OpenWithReadTimeout(10000);
    auto reader = std::async(std::launch::async, [&] {
        char buf[64];
        DWORD got = 0;
        const auto start = SteadyClock::now();
        const bool ok = m_dev.Read(buf, sizeof buf, &got);
        return std::make_pair(ok, Since(start));
    });
    // A writer blocked because the far end takes nothing.
    auto writer = std::async(std::launch::async, [&] {
        const std::string big(1 << 20, 'x');
        DWORD written = 0;
        return m_dev.Write(big.data(), DWORD(big.size()), &written);
    });
    std::this_thread::sleep_for(100ms);
    m_dev.Close();

    ASSERT_EQ(reader.wait_for(5s), std::future_status::ready);
    const auto [ok, took] = reader.get();
    EXPECT_FALSE(ok);
    EXPECT_LT(took, 5s);
    ASSERT_EQ(writer.wait_for(5s), std::future_status::ready);
    EXPECT_FALSE(writer.get());

    // Closed: fails at once, without waiting for any time-out.
    char buf[4];
    DWORD got = 0;
    const auto start = SteadyClock::now();
    EXPECT_FALSE(m_dev.Read(buf, sizeof buf, &got));
    EXPECT_LT(Since(start), 5s);
    EXPECT_EQ(m_dev.LastError(), DWORD(EBADF));

    plat::SerialDevice again;
    EXPECT_TRUE(again.Open(kName)) << again.LastError();
}

// A far end that hangs up makes reads fail with EIO, each after the time-out rather than at
// once, so a reader that retries does not spin; writes fail too.
TEST_F(SerialDeviceTest, PeerHangupIsAnErrorWithoutSpinning) {
    OpenWithReadTimeout(100);
    m_pty.Hangup();
    for (int i = 0; i < 3; ++i) {
        char buf[16];
        DWORD got = 0;
        const auto start = SteadyClock::now();
        EXPECT_FALSE(m_dev.Read(buf, sizeof buf, &got));
        EXPECT_EQ(m_dev.LastError(), DWORD(EIO));
        EXPECT_GE(Since(start), 50ms);
        EXPECT_LT(Since(start), 2s);
    }
    DWORD written = 0;
    EXPECT_FALSE(m_dev.Write("x", 1, &written));
    EXPECT_EQ(written, 0u);
}

}  // namespace
