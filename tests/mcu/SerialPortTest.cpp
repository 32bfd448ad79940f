// CSerialPort on real pseudo-terminals: device names, configuration, open and close, the
// reader thread handing chunks to its sink, and the reader's life around Close, Stop and a
// cleared running flag.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mcu/SerialPort.h"
#include "platform/Clock.h"
#include "platform/Trace.h"
#include "support/ChildProcess.h"
#include "support/PtyPair.h"
#include "support/TempDeviceRoot.h"

namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;
using testsupport::PtyPair;

constexpr int kPort = 5;
constexpr plat::DWORD kBaud = 115200;

std::chrono::milliseconds Since(SteadyClock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start);
}

// Collects what the reader hands on; optionally holds the reader inside the call until
// released.
class RecordingSink : public ISerialDataSink {
public:
    void OnSerialData(const uint8_t* data, int count) override {
        std::unique_lock lock(m_mutex);
        m_bytes.append(reinterpret_cast<const char*>(data), size_t(count));
        m_chunks.push_back(count);
        m_bInside = true;
        m_cv.notify_all();
        m_cv.wait(lock, [&] { return !m_bHold; });
        m_bInside = false;
    }
    bool WaitForBytes(size_t count, std::chrono::milliseconds timeout) {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, timeout, [&] { return m_bytes.size() >= count; });
    }
    bool WaitUntilInside(std::chrono::milliseconds timeout) {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, timeout, [&] { return m_bInside; });
    }
    void Hold() {
        std::lock_guard lock(m_mutex);
        m_bHold = true;
    }
    void Release() {
        std::lock_guard lock(m_mutex);
        m_bHold = false;
        m_cv.notify_all();
    }
    std::string Bytes() {
        std::lock_guard lock(m_mutex);
        return m_bytes;
    }
    std::vector<int> Chunks() {
        std::lock_guard lock(m_mutex);
        return m_chunks;
    }
    bool Inside() {
        std::lock_guard lock(m_mutex);
        return m_bInside;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::string m_bytes;
    std::vector<int> m_chunks;
    bool m_bHold = false;
    bool m_bInside = false;
};

// A pty mapped as the port, the port and a sink.
class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_pty.Ok());
        plat::SetSerialOverride(kPort, m_pty.SlavePath());
        m_port.SetSink(&m_sink);
    }
    void TearDown() override {
        m_sink.Release();
        m_port.Close();
        plat::SetSerialOverride(kPort, "");
    }
    bool ReaderEnds() {
        return testsupport::WaitFor([&] { return !m_port.IsRunning(); }, 5s);
    }

    testsupport::TempDeviceRoot m_root;  // an empty registry: only overrides map ports
    PtyPair m_pty;
    RecordingSink m_sink;
    CSerialPort m_port;  // declared last: destroyed (and its reader joined) first
};

std::string Pattern(size_t size, unsigned seed) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = char((i * 7 + seed) % 251);
    return s;
}

TEST(SerialPortNames, ShortFormUpToFifteenLongFormFromSixteen) {
    const struct {
        int port;
        std::u16string_view name;
    } cases[] = {
        {0, u"COM0:"},
        {1, u"COM1:"},
        {15, u"COM15:"},
        {16, u"\\\\?\\COM16:"},
        {255, u"\\\\?\\COM255:"},
    };
    for (const auto& c : cases) EXPECT_EQ(CSerialPort::FormatDeviceName(c.port), c.name) << c.port;
}

TEST_F(SerialPortTest, PortsFifteenAndSixteenOpenByTheirNames) {
    for (int port : {15, 16}) {
        SCOPED_TRACE(port);
        PtyPair pty;
        ASSERT_TRUE(pty.Ok());
        plat::SetSerialOverride(port, pty.SlavePath());
        CSerialPort serial;
        EXPECT_TRUE(serial.Open(port, kBaud));
        EXPECT_EQ(serial.DeviceName(), CSerialPort::FormatDeviceName(port));
        EXPECT_EQ(serial.PortNumber(), port);
        serial.Close();
        EXPECT_EQ(serial.PortNumber(), 0);
        plat::SetSerialOverride(port, "");
    }
}

TEST_F(SerialPortTest, OpenConfiguresARaw8N1LineAt115200) {
    ASSERT_TRUE(m_port.Open(kPort, kBaud));
    EXPECT_TRUE(m_port.IsOpen());
    EXPECT_FALSE(m_port.IsRunning());

    termios tio{};
    ASSERT_TRUE(m_pty.SlaveSettings(tio));
    EXPECT_EQ(cfgetospeed(&tio), speed_t(B115200));
    EXPECT_EQ(cfgetispeed(&tio), speed_t(B115200));
    EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | INPCK | ICRNL | ISTRIP), 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);

    const plat::Dcb& dcb = m_port.CommState();
    EXPECT_EQ(dcb.DCBlength, 28u);
    EXPECT_EQ(dcb.BaudRate, kBaud);
    EXPECT_EQ(dcb.ByteSize, 8);
    EXPECT_EQ(dcb.Parity, 0);
    EXPECT_EQ(dcb.StopBits, 0);
    EXPECT_TRUE(dcb.fBinary);
    EXPECT_FALSE(dcb.fOutxCtsFlow || dcb.fOutxDsrFlow || dcb.fOutX || dcb.fInX || dcb.fParity);
    EXPECT_EQ(dcb.fDtrControl, 0);
    EXPECT_EQ(dcb.fRtsControl, 0);

    // Bytes cross unchanged both ways, CR and LF and the XON/XOFF codes included.
    const std::string frame("\xCA\x0D\x0A\x11\x13\x00\xCF", 7);
    EXPECT_EQ(m_port.Write(reinterpret_cast<const uint8_t*>(frame.data()), int(frame.size())), 7);
    EXPECT_EQ(m_pty.Read(frame.size(), 2s), frame);
    ASSERT_TRUE(m_pty.Write(frame));
    uint8_t buf[64];
    std::string got;
    while (got.size() < frame.size()) {
        const int n = m_port.Read(buf, sizeof buf);
        if (n == 0) break;
        got.append(reinterpret_cast<char*>(buf), size_t(n));
    }
    EXPECT_EQ(got, frame);
}

TEST_F(SerialPortTest, OpenTwiceKeepsTheFirstDevice) {
    ASSERT_TRUE(m_port.Open(kPort, kBaud));
    PtyPair other;
    ASSERT_TRUE(other.Ok());
    plat::SetSerialOverride(kPort, other.SlavePath());
    EXPECT_TRUE(m_port.Open(kPort, kBaud));
    EXPECT_TRUE(m_port.Open(kPort + 1, kBaud));
    EXPECT_EQ(m_port.PortNumber(), kPort);
    EXPECT_EQ(m_port.DeviceName(), u"COM5:");

    // Still the first line.
    const uint8_t ack[] = {0xCA, 0x05, 0x06, 0xCF};
    EXPECT_EQ(m_port.Write(ack, 4), 4);
    EXPECT_EQ(m_pty.Read(4, 2s), "\xCA\x05\x06\xCF");
    EXPECT_EQ(other.Read(1, 200ms), "");
}

TEST_F(SerialPortTest, FailedOpenLeavesTheDeviceFree) {
    EXPECT_FALSE(m_port.Open(kPort + 1, kBaud));  // not mapped
    EXPECT_FALSE(m_port.IsOpen());
    EXPECT_FALSE(m_port.Start(kPort + 1, kBaud));
    EXPECT_FALSE(m_port.IsRunning());

    EXPECT_FALSE(m_port.Open(kPort, 12345));  // a rate the line refuses
    EXPECT_FALSE(m_port.IsOpen());
    // The refused configuration must not leave the device held (it is not shared).
    {
        plat::SerialDevice other;
        EXPECT_TRUE(other.Open(CSerialPort::FormatDeviceName(kPort))) << other.LastError();
    }
    EXPECT_TRUE(m_port.Open(kPort, kBaud)) << m_port.LastError();
}

TEST_F(SerialPortTest, ReadReturnsNothingAfterAboutTheTimeOut) {
    ASSERT_TRUE(m_port.Open(kPort, kBaud));
    uint8_t buf[CSerialPort::kChunkSize];
    const auto start = SteadyClock::now();
    EXPECT_EQ(m_port.Read(buf, sizeof buf), 0);
    EXPECT_GE(Since(start), 50ms);
    EXPECT_LT(Since(start), 1s);
}

// The bootloader link's reads: an answer as soon as its first bytes are there, nothing after
// the wait given, what has come at once, and afterwards the reader's time-out again.
TEST_F(SerialPortTest, ReadWithinEndsWithTheFirstBytesAndRestoresTheReadersTimeOut) {
    ASSERT_TRUE(m_port.Open(kPort, kBaud));
    uint8_t buf[256];
    auto start = SteadyClock::now();
    std::thread peer([&] {
        std::this_thread::sleep_until(start + 100ms);
        m_pty.Write("answer");
    });
    int n = m_port.ReadWithin(buf, 245, 3000);
    const auto took = Since(start);
    peer.join();
    EXPECT_GE(took, 50ms);
    EXPECT_LT(took, 1500ms);
    ASSERT_GE(n, 1);
    std::this_thread::sleep_for(20ms);
    n += m_port.ReadWithin(buf + n, 245 - n, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buf), size_t(n)), "answer");

    start = SteadyClock::now();
    EXPECT_EQ(m_port.ReadWithin(buf, 245, 300), 0);
    EXPECT_GE(Since(start), 200ms);
    EXPECT_LT(Since(start), 2500ms);
    start = SteadyClock::now();
    EXPECT_EQ(m_port.ReadWithin(buf, 245, 0), 0);
    EXPECT_LT(Since(start), 1000ms);
    start = SteadyClock::now();
    EXPECT_EQ(m_port.Read(buf, 64), 0);
    EXPECT_GE(Since(start), 50ms);
    EXPECT_LT(Since(start), 2500ms);
}

TEST_F(SerialPortTest, WriteOnAClosedPortReturnsZero) {
    const uint8_t ack[] = {0xCA, 0x05, 0x06, 0xCF};
    EXPECT_EQ(m_port.Write(ack, 4), 0);
    ASSERT_TRUE(m_port.Open(kPort, kBaud));
    m_port.Close();
    EXPECT_EQ(m_port.Write(ack, 4), 0);
    EXPECT_FALSE(m_port.IsOpen());
}

// A backlog of a whole chunk and a stream of small writes reach the sink complete and in
// order. A pty holds only part of a chunk, so the writer blocks until the reader runs.
TEST_F(SerialPortTest, ReaderHandsOnEveryByteInOrder) {
    ASSERT_TRUE(m_port.Open(kPort, kBaud));
    std::string sent = Pattern(CSerialPort::kChunkSize, 1);
    auto backlog = std::async(std::launch::async, [&] { return m_pty.Write(sent); });
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(m_port.Start(kPort, kBaud));
    EXPECT_TRUE(m_port.IsRunning());
    ASSERT_TRUE(backlog.get());
    for (int n = 1; n <= 20; ++n) {
        const std::string piece = Pattern(size_t(n), unsigned(n));
        ASSERT_TRUE(m_pty.Write(piece));
        sent += piece;
    }
    ASSERT_TRUE(m_sink.WaitForBytes(sent.size(), 10s)) << m_sink.Bytes().size();
    EXPECT_EQ(m_sink.Bytes(), sent);
    for (int count : m_sink.Chunks()) {
        EXPECT_GE(count, 1);
        EXPECT_LE(count, CSerialPort::kChunkSize);
    }
}

// A port whose reads deliver scripted counts, to reach the sizes a pty does not produce in
// one read.
class ScriptedPort : public CSerialPort {
public:
    explicit ScriptedPort(std::deque<int> counts) : m_counts(std::move(counts)) {}
    // The reader calls the override: it must end before this object does.
    ~ScriptedPort() override { Stop(); }
    int Read(uint8_t* data, int count) override {
        int n = 0;
        {
            std::lock_guard lock(m_mutex);
            if (!m_counts.empty()) {
                n = std::min(m_counts.front(), count);
                m_counts.pop_front();
            }
        }
        if (n == 0) return CSerialPort::Read(data, count);  // then the line as it is
        for (int i = 0; i < n; ++i) data[i] = uint8_t(i);
        return n;
    }

private:
    std::mutex m_mutex;
    std::deque<int> m_counts;
};

TEST_F(SerialPortTest, FullChunkAndSingleByteAreBothHandedOn) {
    ScriptedPort port({CSerialPort::kChunkSize, 1, CSerialPort::kChunkSize - 1});
    port.SetSink(&m_sink);
    ASSERT_TRUE(port.Start(kPort, kBaud));
    const size_t total = 2 * CSerialPort::kChunkSize;
    ASSERT_TRUE(m_sink.WaitForBytes(total, 10s)) << m_sink.Bytes().size();
    EXPECT_EQ(m_sink.Chunks(),
              (std::vector<int>{CSerialPort::kChunkSize, 1, CSerialPort::kChunkSize - 1}));
}

// Each read asks for what the sink wants, kept within 1 and the buffer, whatever it says.
TEST_F(SerialPortTest, EachReadAsksForWhatTheSinkWants) {
    struct WantingSink : ISerialDataSink {
        void OnSerialData(const uint8_t*, int) override {}
        int WantedCount(int bufferSize) override {
            std::lock_guard lock(mutex);
            EXPECT_EQ(bufferSize, CSerialPort::kChunkSize);
            return next < wants.size() ? wants[next++] : 1;
        }
        std::mutex mutex;
        std::vector<int> wants = {6, 660, 0, -3, CSerialPort::kChunkSize + 1};
        size_t next = 0;
    } sink;
    struct AskedPort : CSerialPort {
        ~AskedPort() override { Stop(); }
        int Read(uint8_t* data, int count) override {
            std::lock_guard lock(mutex);
            if (asked.size() < 5) asked.push_back(count);
            data[0] = 0;
            return 1;
        }
        std::vector<int> Asked() {
            std::lock_guard lock(mutex);
            return asked;
        }
        std::mutex mutex;
        std::vector<int> asked;
    } port;
    port.SetSink(&sink);
    ASSERT_TRUE(port.Start(kPort, kBaud));
    EXPECT_TRUE(testsupport::WaitFor([&] { return port.Asked().size() >= 5; }, 10s));
    EXPECT_EQ(port.Asked(), (std::vector<int>{6, 660, 1, 1, CSerialPort::kChunkSize}));
}

// The reader pauses 1 ms before and after a read that got less than it asked for (an idle
// line, a time-out, a frame cut short), and not around a read that got all it asked for: that
// read waited for its bytes. On the virtual clock, where only the pauses move time.
TEST_F(SerialPortTest, PausesOnlyAroundReadsThatGotLessThanAsked) {
    plat::VirtualClock clock{1000};
    plat::ScopedClock scoped(clock);
    struct PacedPort : CSerialPort {
        explicit PacedPort(plat::VirtualClock& c) : clock(c) {}
        ~PacedPort() override { Stop(); }
        int Read(uint8_t* data, int count) override {
            std::lock_guard lock(mutex);
            const size_t k = ticks.size();
            if (k < gets.size()) ticks.push_back(clock.TickCount());
            data[0] = 0;
            return k < gets.size() && gets[k] == 0 ? 0 : count;
        }
        std::vector<uint32_t> Ticks() {
            std::lock_guard lock(mutex);
            return ticks;
        }
        plat::VirtualClock& clock;
        std::mutex mutex;
        std::vector<int> gets = {1, 1, 0, 1, 0, 0, 1};  // 1: all it asked, 0: nothing
        std::vector<uint32_t> ticks;
    } port(clock);
    port.SetSink(&m_sink);
    ASSERT_TRUE(port.Start(kPort, kBaud));
    EXPECT_TRUE(testsupport::WaitFor([&] { return port.Ticks().size() == 7; }, 10s));
    port.Stop();
    std::vector<uint32_t> gaps;
    const std::vector<uint32_t> ticks = port.Ticks();
    for (size_t k = 1; k < ticks.size(); ++k) gaps.push_back(ticks[k] - ticks[k - 1]);
    EXPECT_EQ(gaps, (std::vector<uint32_t>{0, 0, 2, 0, 2, 2}));
}

// Close while the reader waits in a read: the reader ends by itself and signals its exit
// event, and it never reads from a descriptor that a later open was given.
TEST_F(SerialPortTest, CloseEndsTheReaderWithoutTouchingReusedDescriptors) {
    ASSERT_TRUE(m_port.Start(kPort, kBaud));
    std::this_thread::sleep_for(50ms);  // the reader is inside a read (nothing arrives)
    m_port.Close();
    EXPECT_FALSE(m_port.IsOpen());

    // New descriptors take the lowest free numbers, the ones a premature close would free.
    int pipes[4][2];
    for (auto& p : pipes) {
        ASSERT_EQ(::pipe(p), 0);
        ASSERT_EQ(::write(p[1], "XYZ", 3), 3);
    }
    EXPECT_TRUE(m_port.ExitEvent().Wait(5000));
    EXPECT_TRUE(ReaderEnds());
    m_port.Stop();

    EXPECT_EQ(m_sink.Bytes(), "");
    for (auto& p : pipes) {
        char buf[8];
        EXPECT_EQ(::read(p[0], buf, sizeof buf), 3);
        ::close(p[0]);
        ::close(p[1]);
    }
}

TEST_F(SerialPortTest, StopReturnsAfterThePauseWhenNoReaderWasStarted) {
    plat::VirtualClock clock;
    plat::ScopedClock scoped(clock);
    m_port.Stop();  // never opened
    EXPECT_EQ(clock.TotalSlept(), CSerialPort::kStopPauseMs);

    ASSERT_TRUE(m_port.Open(kPort, kBaud));
    m_port.Stop();
    EXPECT_FALSE(m_port.IsOpen());
    EXPECT_EQ(clock.TotalSlept(), 2 * CSerialPort::kStopPauseMs);
    EXPECT_TRUE(m_port.Open(kPort, kBaud));  // released
}

// A second Start while the reader runs adds no reader; after the running flag is cleared
// from outside the port stays open for another reader of the line, and Start brings the
// reader back.
TEST_F(SerialPortTest, OneReaderAtATime) {
    ASSERT_TRUE(m_port.Start(kPort, kBaud));
    ASSERT_TRUE(m_port.Start(kPort, kBaud));
    m_port.ClearRunning();
    EXPECT_TRUE(m_port.ExitEvent().Wait(5000));
    ASSERT_TRUE(ReaderEnds());
    EXPECT_TRUE(m_port.IsOpen());

    // Nobody else reads the line now: everything goes to an explicit Read.
    ASSERT_TRUE(m_pty.Write("boot"));
    std::string got;
    uint8_t buf[64];
    const auto start = SteadyClock::now();
    while (got.size() < 4 && Since(start) < 5s) {
        const int n = m_port.Read(buf, sizeof buf);
        got.append(reinterpret_cast<char*>(buf), size_t(n));
    }
    EXPECT_EQ(got, "boot");
    EXPECT_EQ(m_sink.Bytes(), "");

    ASSERT_TRUE(m_port.Start(kPort, kBaud));
    ASSERT_TRUE(m_pty.Write("back"));
    EXPECT_TRUE(m_sink.WaitForBytes(4, 5s));
    EXPECT_EQ(m_sink.Bytes(), "back");
}

// StopReader returns once the reader has left its loop: the read it was waiting in cannot
// take what arrives next (the bootloader's answers). A reader held up longer than the bound
// is left to end by itself.
TEST_F(SerialPortTest, StopReaderWaitsForTheReadInProgress) {
    ASSERT_TRUE(m_port.Start(kPort, kBaud));
    std::this_thread::sleep_for(30ms);  // the reader waits in a read of the idle line
    ASSERT_TRUE(m_port.StopReader(CSerialPort::kStopReaderBoundMs));
    ASSERT_TRUE(m_pty.Write("boot"));
    std::this_thread::sleep_for(200ms);  // longer than any read the reader could still be in
    std::string got;
    uint8_t buf[64];
    const auto start = SteadyClock::now();
    while (got.size() < 4 && Since(start) < 5s) {
        const int n = m_port.Read(buf, sizeof buf);
        got.append(reinterpret_cast<char*>(buf), size_t(n));
    }
    EXPECT_EQ(got, "boot");
    EXPECT_EQ(m_sink.Bytes(), "");
    EXPECT_TRUE(m_port.StopReader(0));  // no reader: at once

    m_sink.Hold();
    ASSERT_TRUE(m_port.Start(kPort, kBaud));
    ASSERT_TRUE(m_pty.Write("x"));
    ASSERT_TRUE(m_sink.WaitUntilInside(5s));
    const auto held = SteadyClock::now();
    EXPECT_FALSE(m_port.StopReader(50));
    EXPECT_GE(Since(held), 50ms);
    m_sink.Release();
    EXPECT_TRUE(m_port.StopReader(5000));
}

// Stop returns only once the reader has ended, even when an earlier reader left its exit
// event signalled and the present one is held up inside the sink.
TEST_F(SerialPortTest, StopWaitsForTheReaderItself) {
    plat::VirtualClock clock;  // Stop's pause takes no real time
    plat::ScopedClock scoped(clock);
    ASSERT_TRUE(m_port.Start(kPort, kBaud));
    m_port.Close();
    ASSERT_TRUE(ReaderEnds());  // its exit event stays signalled; nobody waited

    m_sink.Hold();
    ASSERT_TRUE(m_port.Start(kPort, kBaud));
    ASSERT_TRUE(m_pty.Write("x"));
    ASSERT_TRUE(m_sink.WaitUntilInside(5s));

    std::atomic<bool> stopped{false};
    std::atomic<bool> sinkWasInsideAtReturn{true};
    std::thread stopper([&] {
        m_port.Stop();
        sinkWasInsideAtReturn = m_sink.Inside();
        stopped = true;
    });
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(stopped);
    m_sink.Release();
    stopper.join();
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(sinkWasInsideAtReturn);
    EXPECT_FALSE(m_port.IsRunning());
}

// A device that vanishes under the reader (the simulated MCU killed, an adapter unplugged) is
// traced once and opened again by its name once it is back; the bytes then flow as before.
TEST_F(SerialPortTest, VanishedDeviceIsReopenedWhenItIsBack) {
    std::mutex traceLock;
    std::vector<std::string> traces;
    plat::SetTraceSink([&](std::string_view line) {
        std::lock_guard lock(traceLock);
        traces.emplace_back(line);
    });
    auto count = [&](std::string_view prefix) {
        std::lock_guard lock(traceLock);
        return std::count_if(traces.begin(), traces.end(),
                             [&](const std::string& t) { return t.rfind(prefix, 0) == 0; });
    };
    ASSERT_TRUE(m_port.Start(kPort, kBaud));
    ASSERT_TRUE(m_pty.Write("a"));
    ASSERT_TRUE(m_sink.WaitForBytes(1, 5s));

    m_pty.Hangup();
    ASSERT_TRUE(testsupport::WaitFor([&] { return m_port.IsLost(); }, 5s));
    EXPECT_TRUE(m_port.IsOpen());
    EXPECT_TRUE(m_port.IsRunning());
    uint8_t command[4] = {0xCA, 5, 6, 0xCF};
    EXPECT_EQ(m_port.Write(command, 4), 0);

    PtyPair back;
    ASSERT_TRUE(back.Ok());
    plat::SetSerialOverride(kPort, back.SlavePath());
    ASSERT_TRUE(testsupport::WaitFor([&] { return !m_port.IsLost(); }, 5s));
    ASSERT_TRUE(back.Write("b"));
    ASSERT_TRUE(m_sink.WaitForBytes(2, 5s));
    EXPECT_EQ(m_sink.Bytes(), "ab");
    EXPECT_EQ(m_port.Write(command, 4), 4);
    EXPECT_EQ(back.Read(4, 5s), std::string("\xCA\x05\x06\xCF"));
    EXPECT_EQ(count("serial port lost"), 1);
    EXPECT_EQ(count("serial port reopened"), 1);
    m_port.Close();
    ASSERT_TRUE(ReaderEnds());
    plat::SetTraceSink(nullptr);
}

// While the device stays away the reader tries to open it once a second, not in a busy loop,
// and the loss is traced once however many tries fail. The name maps to a plain file: each
// try opens it (seen through inotify) and fails to configure it as a serial device.
TEST_F(SerialPortTest, ALostDeviceIsTriedOnceASecondAndTracedOnce) {
    std::mutex traceLock;
    int lostTraces = 0;
    plat::SetTraceSink([&](std::string_view line) {
        std::lock_guard lock(traceLock);
        lostTraces += line.rfind("serial port lost", 0) == 0;
    });
    ASSERT_TRUE(m_port.Start(kPort, kBaud));
    m_pty.Hangup();
    ASSERT_TRUE(testsupport::WaitFor([&] { return m_port.IsLost(); }, 5s));

    const std::string stand = m_root.Base() + "/not-a-serial-device";
    std::ofstream(stand) << "x";
    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    // Opens and closes alternate, so the kernel folds no two events of the queue into one.
    ASSERT_GE(inotify_add_watch(watch, stand.c_str(), IN_OPEN | IN_CLOSE), 0);
    plat::SetSerialOverride(kPort, stand);
    std::this_thread::sleep_for(3500ms);
    int opens = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = read(watch, events, sizeof events)) > 0;) {
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            opens += (event->mask & IN_OPEN) != 0;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    close(watch);
    EXPECT_GE(opens, 1);
    EXPECT_LE(opens, 4) << "tries closer than a second apart";
    EXPECT_TRUE(m_port.IsLost());
    m_port.Close();
    ASSERT_TRUE(ReaderEnds());
    plat::SetTraceSink(nullptr);
    std::lock_guard lock(traceLock);
    EXPECT_EQ(lostTraces, 1);
}

// Closing while the device is lost ends the reader's waiting at once.
TEST_F(SerialPortTest, CloseEndsTheWaitForALostDevice) {
    ASSERT_TRUE(m_port.Start(kPort, kBaud));
    m_pty.Hangup();
    ASSERT_TRUE(testsupport::WaitFor([&] { return m_port.IsLost(); }, 5s));
    const auto start = SteadyClock::now();
    m_port.Close();
    ASSERT_TRUE(ReaderEnds());
    EXPECT_LT(Since(start), 500ms);
    EXPECT_FALSE(m_port.IsLost());
}

}  // namespace
