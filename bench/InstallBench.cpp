// The whole installation of the largest firmware image over a real pty, from the erase to the
// jump: the bootloader link of the program (its thread, its port reads and its retries) on one
// side, the simulated bootloader on the other, answering at once but paced at the wire's
// 11,520 bytes per second in both directions. Printed beside the baseline measured in the
// same run: the wire time of every frame and answer that crossed the line meanwhile, the
// least time any installation of these frames could take. "x wire" is the ratio of the two.
//
// A second baseline is the wire time of the same installation framed plainly, eleven records
// to every program frame whatever they hold ("plain framing" below): the bound for the
// frames the protocol describes, which the link's frames (an address record starts a new
// frame, so a few frames carry fewer records) should come close to.
//
// The same installation against an unpaced device runs first: what is left then is the
// link's own cost. The simulated bootloader paces its wire to the microsecond here.
//
// Not a test: it takes as long as the wire does (some 30 s). Option: --image ID (a firmware
// resource id, default 173, the largest image).
#include <poll.h>
#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "firmware/BootFrame.h"
#include "firmware/BootLoader.h"
#include "firmware/BootPort.h"
#include "firmware/FirmwareResources.h"
#include "firmware/HexImage.h"
#include "mcu/SerialPort.h"
#include "mcusim/McuSim.h"
#include "mcusim/SimLine.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Serial.h"
#include "platform/Window.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPort = 9;
constexpr double kWireBytesPerSecond = 11520.0;

// The simulated MCU on its own thread at the far end of the pty.
class SimThread {
public:
    SimThread(const mcusim::SimOptions& options, const mcusim::FaultOptions& faults)
        : m_output(faults), m_sim(options, m_output, nullptr) {}
    ~SimThread() {
        m_bStop = true;
        if (m_thread.joinable()) m_thread.join();
    }
    bool Start() {
        std::string error;
        if (!m_line.OpenPty(error)) return false;
        m_thread = std::thread([this] { Run(); });
        return true;
    }
    const std::string& Path() const { return m_line.PtyPath(); }
    mcusim::BootStats Stats() {
        std::lock_guard guard(m_mutex);
        return m_sim.Bootloader() ? m_sim.Bootloader()->Stats() : mcusim::BootStats{};
    }

private:
    void Run() {
        // The device's own timed waits to the microsecond: the default timer slack would add
        // its 50 us to each of them, twice a frame, and be counted against the link.
        prctl(PR_SET_TIMERSLACK, 1UL);
        uint8_t buffer[4096];
        const auto write = [this](const uint8_t* data, size_t n) { return m_line.Write(data, n); };
        std::unique_lock lock(m_mutex);
        while (!m_bStop) {
            m_sim.Tick();
            const uint32_t now = plat::GetTickCount();
            if (!m_output.Flush(now, write)) break;
            // Waits to the microsecond: the bootloader paces its wire that finely.
            uint64_t waitUs =
                uint64_t(std::min({5u, m_sim.NextWakeIn(), m_output.NextDueIn(now)})) * 1000;
            if (m_sim.Bootloader()) waitUs = std::min(waitUs, m_sim.Bootloader()->NextWakeInUs());
            lock.unlock();
            pollfd p{m_line.Fd(), POLLIN, 0};
            const timespec timeout{time_t(waitUs / 1000000), long(waitUs % 1000000) * 1000};
            const int n = ppoll(&p, 1, &timeout, nullptr);
            lock.lock();
            if (n <= 0 || !(p.revents & POLLIN)) continue;
            const long got = m_line.Read(buffer, sizeof buffer);
            if (got < 0) break;
            m_sim.OnReceived(buffer, size_t(got));
        }
    }

    mcusim::CSimLine m_line;
    mcusim::CWireOutput m_output;
    mcusim::CMcuSim m_sim;
    std::mutex m_mutex;
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
};

constexpr plat::UINT kWake = plat::WM_APP + 2;

// Woken by the link, it takes the link's notes as the trip window does.
class NotifyWindow : public plat::Window {
public:
    firmware::CBootLoader* pLink = nullptr;
    plat::WPARAM last = 0;
    int count = 0;
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM w, plat::LPARAM l) override {
        if (message != kWake) return DefWindowProc(message, w, l);
        for (firmware::BootNote n; pLink && pLink->TakeNote(n); ++count)
            last = n.kind == firmware::BootNote::kStatus ? n.code : 100 + n.code;
        return 0;
    }
};

bool WaitFor(NotifyWindow& window, plat::WPARAM code) {
    const auto until = Clock::now() + std::chrono::seconds(300);
    const int before = window.count;
    while (Clock::now() < until) {
        plat::PumpMessages();
        if (window.count > before) return window.last == code;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

int Fail(const char* what) {
    std::fprintf(stderr, "InstallBench: %s\n", what);
    return 1;
}

struct Result {
    bool ok = false;
    uint32_t records = 0;
    uint64_t frames = 0, sent = 0, answered = 0, written = 0, lost = 0;
    bool verified = false;
    double seconds = 0;
    double Wire() const { return double(sent + answered) / kWireBytesPerSecond; }
};

// One installation from the erase to the jump; the bootloader is entered and confirmed first.
Result Install(bool paced, int nImage, int nPort) {
    Result r;
    mcusim::SimOptions options;
    options.car = {13, 0, 0};
    options.bootloader.enabled = true;
    options.bootloader.major = 2, options.bootloader.minor = 5;
    options.bootloader.pace = paced;
    options.bootloader.clockUs = [] {
        return uint64_t(
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
                .count());
    };
    mcusim::FaultOptions faults;
    faults.pace = paced;
    SimThread sim(options, faults);
    if (!sim.Start()) return Fail("no pty"), r;
    plat::SetSerialOverride(nPort, sim.Path());
    CSerialPort port;
    if (!port.Open(nPort, 115200)) return Fail("cannot open the pty"), r;
    firmware::BootPortOf<CSerialPort> bootPort(port);
    firmware::CBootLoader link(bootPort);
    NotifyWindow window;
    if (!window.Create({u"bench", {0, 0, 10, 10}, false})) return Fail("no window"), r;
    link.SetMcuType(0);
    window.pLink = &link;
    link.Start(window.GetSafeHwnd(), kWake);
    const uint8_t enter[] = {0xCA, 0x2F, 0x22, 0xCF, 0xCA, 0xD0, 0xDD, 0xCF};
    port.Write(enter, sizeof enter);
    link.BuildCommand(firmware::kBootReadInfo, 10, 500);
    if (!WaitFor(window, firmware::kBootInfoFits)) return Fail("no bootloader"), r;
    if (!link.LoadImage(u"88.hex", nImage)) return Fail("image not loaded"), r;
    r.records = link.Image().LineCount();

    const mcusim::BootStats before = sim.Stats();
    const auto start = Clock::now();
    link.BuildCommand(firmware::kBootErase, 3, 5000);
    if (!WaitFor(window, firmware::kBootErased)) return Fail("erase not answered"), r;
    link.BuildCommand(firmware::kBootProgram, 3, 500);
    if (!WaitFor(window, firmware::kBootProgrammed)) return Fail("programming failed"), r;
    r.verified = link.BuildCommand(firmware::kBootReadCrc, 3, 5000) == 1;
    if (r.verified && !WaitFor(window, firmware::kBootCrcAnswer))
        return Fail("CRC not answered"), r;
    const uint32_t nJumps = link.JumpsWritten();
    link.BuildCommand(firmware::kBootJump, 2, 10);
    while (link.JumpsWritten() == nJumps)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the jump reaches the MCU
    const mcusim::BootStats after = sim.Stats();
    link.Stop();
    while (!link.IsStopped()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    window.Destroy();
    plat::SetSerialOverride(nPort, "");
    r.sent = after.bytesReceived - before.bytesReceived;
    r.answered = after.bytesAnswered - before.bytesAnswered;
    r.frames = after.requests[3] - before.requests[3];
    r.written = after.recordsWritten - before.recordsWritten;
    r.lost = after.badFrames + after.lostWhileBusy;
    r.ok = true;
    return r;
}

// Wire bytes of one request or answer body, framed and escaped.
uint64_t FrameBytes(const uint8_t* pBody, size_t nSize) {
    uint8_t wire[firmware::CBootLoader::kTxCapacity * 2];
    return firmware::BuildBootFrame(pBody, nSize, wire, sizeof wire);
}

struct PlainFraming {
    uint64_t frames = 0;
    uint64_t bytes = 0;  // both ways, from the erase to the jump
    double Wire() const { return double(bytes) / kWireBytesPerSecond; }
};

// The installation's wire bytes with every program frame carrying the next eleven records.
PlainFraming PlainFramingOf(int nImage, bool bVerified) {
    PlainFraming plain;
    firmware::CHexImage image;
    if (!image.LoadBytes(std::string(firmware::FindFirmwareResource(nImage))) || !image.Rewind())
        return plain;
    const uint8_t erase[] = {2}, program[] = {3}, jump[] = {5};
    plain.bytes = 2 * FrameBytes(erase, 1) + FrameBytes(jump, 1);
    for (bool bMore = true; bMore;) {
        uint8_t body[12 * firmware::kHexRecordMaxBytes] = {3};
        size_t nSize = 1;
        for (int i = 0; i < firmware::CBootLoader::kRecordsPerFrame; ++i) {
            const size_t n = image.ReadRecord(body + nSize, sizeof body - nSize);
            if (n == 0) break;
            nSize += n;
        }
        bMore = nSize > 1;
        if (!bMore) break;
        ++plain.frames;
        plain.bytes += FrameBytes(body, nSize) + FrameBytes(program, 1);
    }
    uint32_t nAddress = 0, nLength = 0;
    uint16_t nCrc = 0;
    if (bVerified && image.GetVerifyRange(nAddress, nLength, nCrc)) {
        uint8_t request[11] = {4};
        for (int i = 0; i < 4; ++i) request[1 + i] = uint8_t(nAddress >> (8 * i));
        for (int i = 0; i < 4; ++i) request[5 + i] = uint8_t(nLength >> (8 * i));
        request[9] = uint8_t(nCrc), request[10] = uint8_t(nCrc >> 8);
        const uint8_t answer[] = {4, uint8_t(nCrc), uint8_t(nCrc >> 8)};
        plain.bytes += FrameBytes(request, sizeof request) + FrameBytes(answer, sizeof answer);
    }
    return plain;
}

void Print(const char* what, const Result& r) {
    std::printf(
        "%-28s install %8.3f s  wire %8.3f s  %7.4f x wire  %+7.3f ms a frame over the wire\n",
        what, r.seconds, r.Wire(), r.seconds / r.Wire(),
        1000.0 * (r.seconds - r.Wire()) / double(r.frames ? r.frames : 1));
}

}  // namespace

int main(int argc, char** argv) {
    int nImage = 173;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--image") == 0 && i + 1 < argc)
            nImage = std::atoi(argv[++i]);
        else
            return std::fprintf(stderr, "usage: InstallBench [--image ID]\n"), 2;
    }
    char root[] = "/tmp/trip-install-bench.XXXXXX";
    if (!mkdtemp(root)) return Fail("no temporary folder");
    plat::SetDeviceRoot(root);
    plat::CreateDirectory(u"\\Trip");

    const Result instant = Install(false, nImage, kPort);
    const Result paced = Install(true, nImage, kPort + 1);
    if (!instant.ok || !paced.ok) return 1;
    std::printf("image %d: %u records in %llu program frames%s\n", nImage, paced.records,
                (unsigned long long)paced.frames, paced.verified ? ", read-CRC" : "");
    std::printf("on the wire from the erase to the jump: %llu bytes sent, %llu answered\n",
                (unsigned long long)paced.sent, (unsigned long long)paced.answered);
    Print("unpaced device (link cost)", instant);
    Print("wire-paced instant device", paced);
    std::printf("flash records written %llu, requests lost or bad %llu\n",
                (unsigned long long)paced.written, (unsigned long long)paced.lost);
    const PlainFraming plain = PlainFramingOf(nImage, paced.verified);
    if (plain.frames == 0) return Fail("image not readable for the plain framing");
    std::printf(
        "plain framing (%d records a frame): %llu program frames, %llu bytes, wire "
        "%8.3f s\n",
        firmware::CBootLoader::kRecordsPerFrame, (unsigned long long)plain.frames,
        (unsigned long long)plain.bytes, plain.Wire());
    std::printf("%-28s install %8.3f s  %7.4f x the wire of the plain framing\n",
                "wire-paced instant device", paced.seconds, paced.seconds / plain.Wire());
    return 0;
}
