// The serial line on the Win32 backend, run under Wine between pairs of COM ports that
// scripts/wine-tests.sh joins like null-modem cables (tests/platform/pty_bridge), one pair for
// each test since ctest runs them at once: a read ends as the time-outs it was given say, and
// the bootloader link's reads return with the first bytes of an answer and leave the reader's
// time-outs in force. Bounds are generous.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "mcu/SerialPort.h"
#include "platform/Serial.h"

namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;
using plat::DWORD;

// The joined pairs (near end, far end).
constexpr int kFormsNear = 8, kFormsFar = 9;
constexpr int kLinkNear = 10, kLinkFar = 11;
constexpr DWORD kMax = 0xFFFFFFFF;

std::chrono::milliseconds Since(SteadyClock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start);
}

struct Piece {
    int atMs;
    std::string bytes;
};

class Win32SerialLine : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("TRIP_WINE_SERIAL_PAIRS"))
            GTEST_SKIP() << "COM8 to COM11 are not joined (scripts/wine-tests.sh joins them)";
    }
    static bool Open(plat::SerialDevice& device, const plat::WString& name) {
        plat::Dcb dcb;
        if (!device.Open(name) || !device.GetCommState(dcb)) return false;
        dcb.BaudRate = 115200;
        return device.SetCommState(dcb);
    }
    // Writes the pieces at their times from `start` on the far end, on a thread of its own.
    std::thread WriteFar(const std::vector<Piece>& pieces, SteadyClock::time_point start) {
        return std::thread([this, pieces, start] {
            for (const Piece& p : pieces) {
                std::this_thread::sleep_until(start + std::chrono::milliseconds(p.atMs));
                DWORD written = 0;
                m_far.Write(p.bytes.data(), DWORD(p.bytes.size()), &written);
            }
        });
    }

    plat::SerialDevice m_far;
};

TEST_F(Win32SerialLine, AReadEndsAsItsTimeOutsSay) {
    struct Case {
        const char* what;
        plat::CommTimeouts timeouts;  // interval, multiplier, constant
        DWORD size;
        std::vector<Piece> far;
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
        {"total only: a count of one ends with the first byte",
         {0, 0, 3000},
         1,
         {{100, "x"}},
         "x",
         50ms,
         1500ms},
        {"interval MAXDWORD alone: what is there, at once", {kMax, 0, 0}, 10, {}, "", 0ms, 1000ms},
        {"interval: ends on a pause after the first bytes",
         {300, 0, 10000},
         10,
         {{20, "abc"}, {100, "de"}},
         "abcde",
         300ms,
         2500ms},
    };
    plat::SerialDevice near;
    ASSERT_TRUE(Open(near, CSerialPort::FormatDeviceName(kFormsNear))) << near.LastError();
    ASSERT_TRUE(Open(m_far, CSerialPort::FormatDeviceName(kFormsFar))) << m_far.LastError();
    for (const Case& c : cases) {
        ASSERT_TRUE(near.Purge(plat::PURGE_RXCLEAR)) << c.what;
        ASSERT_TRUE(near.SetCommTimeouts(c.timeouts)) << c.what;
        const auto start = SteadyClock::now();
        std::thread writer = WriteFar(c.far, start);
        std::string got(c.size, '\0');
        DWORD n = 0;
        EXPECT_TRUE(near.Read(got.data(), c.size, &n)) << c.what << ": " << near.LastError();
        const auto took = Since(start);
        writer.join();
        got.resize(n);
        EXPECT_EQ(got, c.expected) << c.what;
        EXPECT_GE(took, c.notBefore) << c.what;
        EXPECT_LT(took, c.before) << c.what;
    }
}

// What the link asks of the port: an answer as soon as its first bytes are there, nothing after
// the wait it gives, what has come at once, and afterwards the reader's 100 ms time-out again.
TEST_F(Win32SerialLine, TheLinksReadsEndWithTheFirstBytesAndRestoreTheReadersTimeOut) {
    CSerialPort port;
    ASSERT_TRUE(port.Open(kLinkNear, 115200));
    ASSERT_TRUE(Open(m_far, CSerialPort::FormatDeviceName(kLinkFar))) << m_far.LastError();
    uint8_t buffer[256];

    auto start = SteadyClock::now();
    std::thread writer = WriteFar({{100, "answer"}}, start);
    int n = port.ReadWithin(buffer, 245, 3000);
    const auto took = Since(start);
    writer.join();
    EXPECT_GE(n, 1);
    EXPECT_GE(took, 50ms);
    EXPECT_LT(took, 1500ms);
    std::this_thread::sleep_for(50ms);
    n += port.ReadWithin(buffer + n, 245 - n, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer), size_t(n)), "answer");

    start = SteadyClock::now();
    EXPECT_EQ(port.ReadWithin(buffer, 245, 300), 0);
    EXPECT_GE(Since(start), 200ms);
    EXPECT_LT(Since(start), 2500ms);

    start = SteadyClock::now();
    EXPECT_EQ(port.ReadWithin(buffer, 245, 0), 0);
    EXPECT_LT(Since(start), 1000ms);

    start = SteadyClock::now();
    EXPECT_EQ(port.Read(buffer, 64), 0);
    EXPECT_GE(Since(start), 50ms);
    EXPECT_LT(Since(start), 2500ms);
    port.Close();
}

}  // namespace
