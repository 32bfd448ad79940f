// The mcusim program on a real pty, as the trip program meets it: the line it makes, the
// frames it sends once started, its script, its log and its exit codes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

const std::string kProgram = std::string(TRIP_BINARY_DIR) + "/tools/mcusim/mcusim";

class McuSimProgramTest : public ::testing::Test {
protected:
    void SetUp() override { m_folder = testsupport::MakeTempFolder("mcusim"); }
    void TearDown() override {
        if (m_fd >= 0) close(m_fd);
        testsupport::RemoveTree(m_folder);
    }

    std::string Path(const std::string& name) const { return m_folder + "/" + name; }

    void WriteFile(const std::string& name, const std::string& text) const {
        std::ofstream(Path(name)) << text;
    }

    int RunToEnd(const std::vector<std::string>& args) {
        testsupport::ChildProcess child;
        std::vector<std::string> argv{kProgram};
        argv.insert(argv.end(), args.begin(), args.end());
        if (!child.Start(argv, {}, Path("stderr.txt"))) return -1;
        return child.Wait(10s);
    }

    // Opens the line through the link the program makes, raw, as the trip program would.
    bool OpenLine(const std::string& link) {
        if (!testsupport::WaitFor([&] { return access(link.c_str(), F_OK) == 0; }, 10s))
            return false;
        m_fd = open(link.c_str(), O_RDWR | O_NOCTTY);
        if (m_fd < 0) return false;
        termios tio{};
        tcgetattr(m_fd, &tio);
        cfmakeraw(&tio);
        return tcsetattr(m_fd, TCSANOW, &tio) == 0;
    }

    void Send(uint8_t command, uint8_t value) {
        const uint8_t frame[] = {0xCA, command, value, 0xCF};
        ASSERT_EQ(write(m_fd, frame, sizeof frame), 4);
    }

    // Reads until a complete frame with a payload of `length` bytes (0: any) has arrived.
    Bytes ReadFrame(size_t length, std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, 50) > 0) {
                uint8_t chunk[4096];
                const ssize_t n = read(m_fd, chunk, sizeof chunk);
                if (n > 0) m_held.insert(m_held.end(), chunk, chunk + n);
            }
            Bytes payload;
            while (CutFrame(payload))
                if (length == 0 || payload.size() == length) return payload;
        }
        return {};
    }

    std::string m_folder;
    int m_fd = -1;

private:
    bool CutFrame(Bytes& payload) {
        const Bytes start(4, 0xCB), stop(4, 0xBC);
        const auto s = std::search(m_held.begin(), m_held.end(), start.begin(), start.end());
        if (s == m_held.end()) return false;
        const auto e = std::search(s + 4, m_held.end(), stop.begin(), stop.end());
        if (e == m_held.end()) return false;
        payload.assign(s + 4, e);
        m_held.erase(m_held.begin(), e + 4);
        return true;
    }

    Bytes m_held;
};

TEST_F(McuSimProgramTest, ServesAPtyFromTheStartCommandAndEndsCleanlyOnSigterm) {
    WriteFile("scenario.txt", "wait 200\nstatus 6\n");
    testsupport::ChildProcess child;
    const std::string link = Path("line");
    ASSERT_TRUE(child.Start({kProgram, "--pty", "--pty-link", link, "--car-type", "16", "--version",
                             "33", "--script", Path("scenario.txt")},
                            {}, Path("stderr.txt")));
    ASSERT_TRUE(OpenLine(link));

    EXPECT_TRUE(ReadFrame(0, 500ms).empty()) << "nothing before the start command";
    Send(6, 0);
    const Bytes screen = ReadFrame(0, 5s);
    ASSERT_GE(screen.size(), 19u);
    EXPECT_EQ(screen[0] * 256 + screen[1], int(screen.size()));
    EXPECT_EQ(screen[2], 33);
    EXPECT_EQ(screen[3], 16);
    // The first frame holds the whole display.
    EXPECT_EQ(Bytes(screen.begin() + 10, screen.begin() + 18), (Bytes{0, 0, 0, 0, 1, 63, 0, 14}));
    Send(5, 6);

    const Bytes status = ReadFrame(10, 5s);
    ASSERT_EQ(status.size(), 10u);
    EXPECT_EQ(status[4], 1);
    EXPECT_EQ(status[5], 6);

    EXPECT_EQ(child.Stop(SIGTERM), 0);
    const std::string log = testsupport::ReadFile(Path("stderr.txt"));
    EXPECT_NE(log.find("received command   6 value   0: start sending"), std::string::npos);
    EXPECT_NE(log.find("received command   5 value   6: screen frame acknowledged"),
              std::string::npos);
    EXPECT_NE(log.find("SIGTERM"), std::string::npos);
    EXPECT_NE(access(link.c_str(), F_OK), 0) << "the link goes at exit";
}

TEST_F(McuSimProgramTest, ExitCodesTellHelpBadOptionsAndBadScriptsApart) {
    WriteFile("bad.txt", "wait 10\njump 3\n");
    WriteFile("quit.txt", "quit\n");
    const struct {
        std::vector<std::string> args;
        int code;
        const char* says;
    } cases[] = {
        {{"--help"}, 0, ""},
        {{"--pty", "--autostart", "--script", Path("quit.txt")}, 0, "script: quit"},
        {{"--pty", "--duration", "1"}, 0, "duration reached"},
        {{"--pty", "--car-type", "71"}, 2, "--car-type takes a number from 0 to 70"},
        {{"--pty", "--device", "/dev/null"}, 2, "exactly one of --pty and --device"},
        {{"--frobnicate"}, 2, "unknown option '--frobnicate'"},
        {{"--pty", "--script", Path("bad.txt")}, 3, "bad.txt:2: unknown command 'jump'"},
        {{"--pty", "--script", Path("missing.txt")}, 3, "cannot read the script"},
        {{"--device", Path("no-such-device")}, 1, "cannot open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        EXPECT_EQ(RunToEnd(c.args), c.code);
        EXPECT_NE(testsupport::ReadFile(Path("stderr.txt")).find(c.says), std::string::npos);
    }
}

// CPU time the process has used so far, in clock ticks.
long CpuTicks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command's closing parenthesis: state is field 3, utime 14, stime 15.
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    return utime + stime;
}

// The program ends and nobody reads the line any more: what the simulator keeps sending fills
// the pty, and it must wait for room instead of spinning, with the line still usable by the
// next program that opens it.
TEST_F(McuSimProgramTest, WaitsQuietlyWhileNobodyReadsTheLineAndServesTheNextReader) {
    testsupport::ChildProcess child;
    const std::string link = Path("line");
    ASSERT_TRUE(child.Start({kProgram, "--pty", "--pty-link", link, "--autostart", "--burst", "1",
                             "--ack-timeout", "20"},
                            {}, Path("stderr.txt")));
    ASSERT_TRUE(OpenLine(link));
    const auto queued = [this] {
        int n = 0;
        return ioctl(m_fd, FIONREAD, &n) == 0 ? n : -1;
    };
    ASSERT_TRUE(testsupport::WaitFor([&] { return queued() >= 4000; }, 20s)) << queued();
    close(m_fd);  // the program ends; the pty keeps what was queued
    m_fd = -1;

    // A piece that finds no room comes due within a few seconds; spinning on it from then on
    // would use most of the window, waiting uses next to none of it.
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    const long before = CpuTicks(child.Pid());
    std::this_thread::sleep_for(8s);
    const long used = CpuTicks(child.Pid()) - before;
    EXPECT_LT(used, ticksPerSecond / 2) << "CPU ticks in 8 s: " << used;

    ASSERT_TRUE(OpenLine(link));
    ReadFrame(0, 2s);  // drains what was queued
    EXPECT_FALSE(ReadFrame(0, 5s).empty()) << "frames flow again once the line has room";
    EXPECT_EQ(child.Stop(SIGTERM), 0);
}

}  // namespace
