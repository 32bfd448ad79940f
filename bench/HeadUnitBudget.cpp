// What the head unit pays for the trip window, measured against the running program with the
// largest skin at 1024 by 600 while a stand-in MCU streams screen frames at the full wire rate
// (11,520 bytes a second). Each figure is printed beside a baseline measured in the same run,
// and the table ends with the budget's aims and which of them are met:
//   start-up   start of the process to its first painted frame, against the decode of the
//              skin's image 0 alone; the aim is for the part after the program's own 1000 ms
//              wait before its window, timed from the trace line that ends the wait
//   memory     private dirty pages after start-up and after the streaming, against the size
//              of the two screen surfaces; then the same pages by kind of mapping; the
//              start-up peak, counted in-process (operator new) and sampled from /proc
//   CPU        the program's CPU time per second of wire traffic, against the bench's own
//              CPU time for writing the same bytes; the same with the line idle; and each of
//              the program's threads apart (share of a core, times scheduled a second; the
//              serial reader is the one scheduled about three times a frame)
//   latency    a screen frame's last byte on the line to its pixels on the screen, median and
//              99th percentile, against the frame's own wire time (window run in-process here,
//              composing the screen as the program's message loop does)
//   copies     the bytes the program copies and compares (memcpy, memmove, memcmp, bcmp) per
//              frame, counted in-process with the screen unobserved as in the child, against
//              one copy of the PIP box (350 x 140 x 4 bytes); checked once against the
//              child's own CPU time per frame from /proc
//   kernels    the paints, the blend and the skin decode through their public entry points,
//              against memcpy of a frame, pixman and libpng (BudgetKernels.h)
// The start-up, memory and CPU figures run the program itself (build/<preset>/app/trip) as a
// child process.
//   HeadUnitBudget [--stream-seconds S] [--idle-seconds S] [--latency-frames N]
//                  [--count-frames N]
// Exit status 0, 1 when a run failed, 2 on bad options. Aims not met do not fail the run.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BudgetCounters.h"
#include "BudgetKernels.h"
#include "ProcCpu.h"
#include "SkinImage0.h"
#include "app/TripDlg.h"
#include "platform/Files.h"
#include "platform/Imaging.h"
#include "platform/Screen.h"
#include "platform/Serial.h"
#include "platform/Trace.h"
#include "platform/Window.h"
#include "ui/SkinTables.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

constexpr double kWireBytesPerSecond = 11520.0;  // 115,200 baud, 10 bits a byte
constexpr int kPort = 7;
constexpr int kScreenWidth = 1024, kScreenHeight = 600;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// --- the stand-in MCU: frames written from the protocol --------------------------------------

// A screen frame for page `page`, all 320 columns, values alternating so every byte changes
// from frame to frame and each run is one byte long (the costliest frame per display byte).
Bytes ScreenFrameOnWire(int page, int phase) {
    // clang-format off
    Bytes payload = {0, 0,                     // length, set below
                     10, 0, 0, 0, 0, 0, 0, 0,  // version 10, no car type, flag 0, not idle
                     0, 0, 0, uint8_t(page),   // left column 0, top page
                     1, 63, 0, uint8_t(page)}; // right column 319, bottom page
    // clang-format on
    for (int c = 0; c < 320; ++c) {
        payload.push_back(((c + phase) & 1) ? 0xFF : 0x00);
        payload.push_back(1);
    }
    payload[0] = uint8_t(payload.size() >> 8);
    payload[1] = uint8_t(payload.size());
    Bytes wire;
    wire.reserve(payload.size() + 8);
    for (int i = 0; i < 4; ++i) wire.push_back(0xCB);
    for (uint8_t b : payload) wire.push_back(b);
    for (int i = 0; i < 4; ++i) wire.push_back(0xBC);
    return wire;
}

// A pty whose other end is the program's serial port; what the program writes is drained.
class Line {
public:
    bool Open() {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) return false;
        m_slave = ::ptsname(m_master);
        m_drain = std::thread([this] {
            uint8_t buffer[256];
            while (!m_bStop) {
                if (::read(m_master, buffer, sizeof buffer) <= 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        return true;
    }
    ~Line() {
        m_bStop = true;
        if (m_master >= 0) ::close(m_master);
        if (m_drain.joinable()) m_drain.join();
    }
    const std::string& SlavePath() const { return m_slave; }
    bool Write(const uint8_t* data, size_t size) {
        while (size > 0) {
            const ssize_t n = ::write(m_master, data, size);
            if (n <= 0) return false;
            data += n;
            size -= size_t(n);
        }
        return true;
    }

private:
    int m_master = -1;
    std::string m_slave;
    std::thread m_drain;
    std::atomic<bool> m_bStop{false};
};

// Streams frames at the wire rate, in pieces of about a millisecond's bytes, for `seconds`;
// `onFrameEnd` is called right after each frame's last byte went out.
// The frames repeat every ten (five pages, two phases): made once, so that streaming copies
// nothing of the bench's own.
const Bytes& FrameOnWire(int k) {
    static const std::vector<Bytes> frames = [] {
        std::vector<Bytes> out;
        for (int i = 0; i < 10; ++i) out.push_back(ScreenFrameOnWire(5 + i % 5, i / 5));
        return out;
    }();
    return frames[size_t(k % 10)];
}

template <class OnFrameEnd>
bool Stream(Line& line, double seconds, OnFrameEnd onFrameEnd) {
    const auto start = Clock::now();
    double sent = 0;
    for (int k = 0;; ++k) {
        const Bytes& frame = FrameOnWire(k);
        for (size_t at = 0; at < frame.size();) {
            const double due = sent / kWireBytesPerSecond;
            const double now = std::chrono::duration<double>(Clock::now() - start).count();
            if (now >= seconds) return true;
            if (now < due) {
                std::this_thread::sleep_for(std::chrono::duration<double>(due - now));
                continue;
            }
            const size_t piece = std::min<size_t>(12, frame.size() - at);
            if (!line.Write(frame.data() + at, piece)) return false;
            at += piece;
            sent += double(piece);
        }
        onFrameEnd(k, Clock::now(), frame.size());
    }
}

// --- the device root ---------------------------------------------------------------------------

struct Setup {
    std::string root;
    int carType = 13;
    std::string skinFile;
};

// A fresh device root with the build's skins and settings for the car whose 1024-pixel skin
// file is the largest.
bool MakeDeviceRoot(Setup& setup) {
    std::string root = (fs::temp_directory_path() / "trip-budget-XXXXXX").string();
    if (!mkdtemp(root.data())) return false;
    setup.root = root;
    const fs::path built = fs::path(TRIP_BINARY_DIR) / "device" / "Trip";
    std::error_code error;
    fs::create_directories(root + "/Trip");
    for (const auto& entry : fs::directory_iterator(built, error))
        if (entry.path().extension() == ".bin")
            fs::copy_file(entry.path(), root + "/Trip/" + entry.path().filename().string(), error);
    uintmax_t largest = 0;
    for (int car = 0; car <= 70; ++car) {
        const ui::SkinChoice choice = ui::ChooseSkin(car, 0, 1);
        const std::string name = ui::SkinFileName(choice.skin, choice.res);
        const uintmax_t size = fs::file_size(built / name, error);
        if (!error && size > largest) largest = size, setup.carType = car, setup.skinFile = name;
    }
    if (largest == 0) return false;
    std::ofstream(root + "/Trip/Q9info.txt") << "CAR_TYPE=" << setup.carType << "\nPORT=" << kPort
                                             << "\nRESET=1\nRES_TYPE=1\nTIMER_TYPE=0\n";
    return true;
}

// The decode of the skin's image 0 alone: best of five.
double DecodeImage0Ms(const Setup& setup) {
    std::ifstream in(setup.root + "/Trip/" + setup.skinFile, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string_view image0 = benchsupport::SkinImage0(bytes);
    if (image0.empty()) return -1;
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        plat::DecodedImage image;
        const auto start = Clock::now();
        plat::DecodeImage(image0.data(), image0.size(), image);
        best = std::min(best, Ms(Clock::now() - start));
    }
    return best;
}

// --- the program as a child process --------------------------------------------------------

long PrivateDirtyKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string key;
    long total = 0, value = 0;
    std::string unit;
    while (in >> key) {
        if (key == "Private_Dirty:" && in >> value >> unit) total += value;
    }
    return total;
}

// Where a process's private dirty pages are, by kind of mapping (from /proc/<pid>/smaps).
struct MemoryBreakdown {
    long heapKb = 0;       // [heap]: the main malloc arena
    long stacksKb = 0;     // [stack], and anonymous mappings of the threads' stack size
    long largeAnonKb = 0;  // anonymous mappings of 1 MB and more: surfaces, big pictures
    long smallAnonKb = 0;  // smaller anonymous mappings: other arenas, mid-size allocations
    long programKb = 0;    // the program's own file: its data and relocated constants
    long librariesKb = 0;  // other files: the libraries' data and relocated constants
    long otherKb = 0;      // anything else ([vvar], devices)
    std::vector<long> largeSizesKb;  // private dirty of each large anonymous mapping
    std::map<std::string, long> librariesByFileKb;
    long TotalKb() const {
        return heapKb + stacksKb + largeAnonKb + smallAnonKb + programKb + librariesKb + otherKb;
    }
};

// The default stack of a new thread: the stack limit, as glibc sizes it (8 MB when unlimited
// is not set); in kB.
long ThreadStackKb() {
    rlimit limit{};
    if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 8192;
    return long(limit.rlim_cur / 1024);
}

struct Mapping {
    long sizeKb = 0, dirtyKb = 0;
    std::string path;
};

void AddMapping(MemoryBreakdown& out, const Mapping& m, const std::string& program) {
    if (m.dirtyKb == 0) return;
    if (m.path == "[heap]") {
        out.heapKb += m.dirtyKb;
    } else if (m.path == "[stack]" || (m.path.empty() && m.sizeKb == ThreadStackKb())) {
        out.stacksKb += m.dirtyKb;
    } else if (m.path.empty() && m.sizeKb >= 1024) {
        out.largeAnonKb += m.dirtyKb;
        out.largeSizesKb.push_back(m.dirtyKb);
    } else if (m.path.empty()) {
        out.smallAnonKb += m.dirtyKb;
    } else if (m.path == program) {
        out.programKb += m.dirtyKb;
    } else if (m.path[0] == '/') {
        out.librariesKb += m.dirtyKb;
        out.librariesByFileKb[fs::path(m.path).filename().string()] += m.dirtyKb;
    } else {
        out.otherKb += m.dirtyKb;
    }
}

MemoryBreakdown BreakDownMemory(pid_t pid) {
    MemoryBreakdown out;
    std::error_code error;
    const std::string program =
        fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
    std::string text;
    Mapping current;
    bool any = false;
    while (std::getline(in, text)) {
        std::istringstream line(text);
        std::string first;
        line >> first;
        if (first == "Private_Dirty:") {
            line >> current.dirtyKb;
        } else if (first.find('-') != std::string::npos && first.back() != ':') {
            if (any) AddMapping(out, current, program);
            any = true;
            const size_t dash = first.find('-');
            const unsigned long begin = std::stoul(first.substr(0, dash), nullptr, 16);
            const unsigned long end = std::stoul(first.substr(dash + 1), nullptr, 16);
            current = {long((end - begin) / 1024), 0, ""};
            std::string permissions, offset, device, inode;
            line >> permissions >> offset >> device >> inode;
            std::getline(line >> std::ws, current.path);
        }
    }
    if (any) AddMapping(out, current, program);
    std::sort(out.largeSizesKb.rbegin(), out.largeSizesKb.rend());
    return out;
}

std::string ListKb(const std::vector<long>& sizes) {
    std::string out;
    for (long kb : sizes) out += (out.empty() ? "" : " + ") + std::to_string(kb);
    return out.empty() ? "none" : out;
}

// The private dirty memory by kind of mapping, after start-up and after the streaming.
void PrintBreakdown(const MemoryBreakdown& start, const MemoryBreakdown& stream) {
    std::printf("\n%-34s %12s %14s\n", "private dirty by mapping (kB)", "after start",
                "after stream");
    const struct {
        const char* name;
        long MemoryBreakdown::*field;
    } rows[] = {
        {"  heap (main arena)", &MemoryBreakdown::heapKb},
        {"  anonymous, 1 MB and more", &MemoryBreakdown::largeAnonKb},
        {"  anonymous, smaller", &MemoryBreakdown::smallAnonKb},
        {"  stacks", &MemoryBreakdown::stacksKb},
        {"  the program's file (data)", &MemoryBreakdown::programKb},
        {"  libraries' data", &MemoryBreakdown::librariesKb},
        {"  other", &MemoryBreakdown::otherKb},
    };
    for (const auto& row : rows)
        std::printf("%-34s %12ld %14ld\n", row.name, start.*row.field, stream.*row.field);
    std::printf("%-34s %12ld %14ld\n", "  sum (smaps)", start.TotalKb(), stream.TotalKb());
    std::printf(
        "(the program's file is written back before the start: a file just linked\n"
        " would count its pages as private dirty until the kernel writes them)\n");
    std::printf("large anonymous mappings after streaming (kB each): %s\n",
                ListKb(stream.largeSizesKb).c_str());
    std::vector<std::pair<long, std::string>> libraries;
    for (const auto& [name, kb] : stream.librariesByFileKb) libraries.emplace_back(kb, name);
    std::sort(libraries.rbegin(), libraries.rend());
    std::printf("libraries' data, the largest (kB):");
    for (size_t i = 0; i < std::min<size_t>(5, libraries.size()); ++i)
        std::printf(" %s %ld%s", libraries[i].second.c_str(), libraries[i].first,
                    i + 1 < std::min<size_t>(5, libraries.size()) ? "," : "");
    std::printf(" (%zu files)\n", libraries.size());
}

// Writes the program's file back to disk before it starts: until then the page cache holds its
// pages dirty, and a process mapping a file just linked counts them as private dirty (up to
// several hundred kB that vanish once the kernel writes them back).
void FlushProgramFile(const std::string& program) {
    const int fd = ::open(program.c_str(), O_RDONLY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// CPU time of every thread of the process, in ms.
double CpuMs(pid_t pid) {
    return bench::ProcessCpuNs(pid) / 1e6;
}

double ThreadCpuMs() {
    return bench::ThreadCpuNs() / 1e6;
}

// When the trace file first held any line, a line starting with "start-up wait over" (the
// program's own 1000 ms wait before its window has ended) and one starting with "first paint".
struct TraceTimes {
    Clock::time_point firstLine, waitOver, firstPaint;
    bool bAny = false, bWaitOver = false, bFirstPaint = false;
};

// Polls the trace file until the first paint is traced or `bound` passes.
bool WaitForFirstPaint(const std::string& file, std::chrono::seconds bound, TraceTimes& times) {
    const auto end = Clock::now() + bound;
    while (Clock::now() < end) {
        std::ifstream in(file);
        std::string text;
        while (std::getline(in, text)) {
            const auto now = Clock::now();
            if (!times.bAny) times.bAny = true, times.firstLine = now;
            if (!times.bWaitOver && text.rfind("start-up wait over", 0) == 0)
                times.bWaitOver = true, times.waitOver = now;
            if (text.rfind("first paint", 0) == 0) {
                times.bFirstPaint = true, times.firstPaint = now;
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

struct ChildFigures {
    double firstPaintMs = -1;
    double afterWaitMs = -1;       // from the trace line that ends the start-up wait
    double afterFirstLineMs = -1;  // from the first trace line, whatever it is
    long memoryStartKb = 0, memoryStreamKb = 0;
    MemoryBreakdown breakdownStart, breakdownStream;
    double cpuMs = 0, benchCpuMs = 0, wireSeconds = 0;
    double idleCpuMs = 0, idleSeconds = 0;
    int frames = 0;
    long startPeakAnonKb = 0;  // the largest RssAnon sampled until a second after the paint
    long peakResidentKb = 0;   // VmHWM at the end
    // Each thread's share of a core and times scheduled per second while streaming, the
    // largest share first.
    std::vector<std::pair<double, double>> threads;
};

long StatusKb(pid_t pid, const std::string& key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string word;
    long value = 0;
    while (in >> word)
        if (word == key && in >> value) return value;
    return 0;
}

// The largest anonymous resident size of a process (RssAnon of /proc/<pid>/status), sampled
// every millisecond from construction to Stop: the start-up's peak as seen from outside. A
// peak shorter than a sample can slip through, and the kernel updates the figure in batches.
class AnonPeakSampler {
public:
    explicit AnonPeakSampler(pid_t pid)
        : m_thread([this, pid] {
              while (!m_bStop) {
                  m_nPeakKb = std::max(m_nPeakKb.load(), StatusKb(pid, "RssAnon:"));
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          }) {}
    ~AnonPeakSampler() { Stop(); }
    long Stop() {
        m_bStop = true;
        if (m_thread.joinable()) m_thread.join();
        return m_nPeakKb;
    }

private:
    std::atomic<bool> m_bStop{false};
    std::atomic<long> m_nPeakKb{0};
    std::thread m_thread;
};

bool RunChild(const Setup& setup, double streamSeconds, double idleSeconds, ChildFigures& out) {
    Line line;
    if (!line.Open()) return false;
    const std::string program = std::string(TRIP_BINARY_DIR) + "/app/trip";
    FlushProgramFile(program);
    const std::string log = setup.root + "/trace.log";
    std::vector<std::string> args = {program,
                                     "--device-root",
                                     setup.root,
                                     "--runtime-dir",
                                     setup.root + "/run",
                                     "--port-map",
                                     std::to_string(kPort) + "=" + line.SlavePath(),
                                     "--headless",
                                     "--screen-size",
                                     "1024x600",
                                     "--log",
                                     log};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);  // traces: the log
    const auto start = Clock::now();
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    AnonPeakSampler sampler(pid);
    TraceTimes times;
    bool ok = WaitForFirstPaint(log, std::chrono::seconds(30), times);
    if (ok) out.firstPaintMs = Ms(times.firstPaint - start);
    if (times.bWaitOver) out.afterWaitMs = Ms(times.firstPaint - times.waitOver);
    if (times.bAny) out.afterFirstLineMs = Ms(times.firstPaint - times.firstLine);
    if (ok) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        out.startPeakAnonKb = sampler.Stop();
        out.memoryStartKb = PrivateDirtyKb(pid);
        out.breakdownStart = BreakDownMemory(pid);
        // The line idle: nothing is written, the reader waits in its reads.
        const double idleBefore = CpuMs(pid);
        const auto idleStart = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(idleSeconds));
        out.idleSeconds = std::chrono::duration<double>(Clock::now() - idleStart).count();
        out.idleCpuMs = CpuMs(pid) - idleBefore;
        const double cpuBefore = CpuMs(pid), benchBefore = ThreadCpuMs();
        const auto threadsBefore = bench::CpuByThread(pid);
        const auto streamStart = Clock::now();
        ok = Stream(line, streamSeconds, [&](int, Clock::time_point, size_t) { ++out.frames; });
        out.wireSeconds = std::chrono::duration<double>(Clock::now() - streamStart).count();
        out.cpuMs = CpuMs(pid) - cpuBefore;
        for (const auto& [tid, after] : bench::CpuByThread(pid)) {
            const auto was = threadsBefore.find(tid);
            const bench::ThreadCpu before =
                was == threadsBefore.end() ? bench::ThreadCpu{} : was->second;
            out.threads.emplace_back((after.ns - before.ns) / 1e7 / out.wireSeconds,
                                     (after.slices - before.slices) / out.wireSeconds);
        }
        std::sort(out.threads.rbegin(), out.threads.rend());
        out.benchCpuMs = ThreadCpuMs() - benchBefore;
        out.memoryStreamKb = PrivateDirtyKb(pid);
        out.breakdownStream = BreakDownMemory(pid);
        out.peakResidentKb = StatusKb(pid, "VmHWM:");
    }
    sampler.Stop();
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return ok;
}

// --- latency, with the window in this process ----------------------------------------------

struct Latency {
    double medianMs = -1, p99Ms = -1, frameWireMs = 0;
    int frames = 0, missed = 0;
};

// The program's device root, port and screen for a run inside this process, on `line`.
bool StartInProcess(const Setup& setup, Line& line, plat::HostScreen& screen) {
    if (!line.Open()) return false;
    plat::ConfigureTrace({false, ""});  // the window's traces would only clutter the table
    plat::SetDeviceRoot(setup.root);
    plat::SetModuleFileName(u"\\Trip\\TRIP.exe");
    plat::SetSerialOverride(kPort, line.SlavePath());
    plat::ScreenOptions options;
    options.width = kScreenWidth;
    options.height = kScreenHeight;
    return screen.Start(options);
}

bool RunLatency(const Setup& setup, int frameCount, Latency& out) {
    Line line;
    plat::HostScreen screen;
    if (!StartInProcess(setup, line, screen)) return false;
    auto dlg = std::make_unique<CTripDlg>();
    if (!dlg->CreateModeless(plat::Hwnd{})) return false;
    for (int i = 0; i < 200; ++i) plat::PumpMessages(), screen.Idle();

    std::mutex lock;
    std::vector<Clock::time_point> ends;
    std::atomic<bool> done{false};
    const double seconds =
        (frameCount + 1) * double(ScreenFrameOnWire(5, 0).size()) / kWireBytesPerSecond;
    out.frameWireMs = 1000.0 * double(ScreenFrameOnWire(5, 0).size()) / kWireBytesPerSecond;
    std::thread mcu([&] {
        Stream(line, seconds, [&](int, Clock::time_point at, size_t) {
            std::lock_guard guard(lock);
            ends.push_back(at);
        });
        done = true;
    });
    // The program's message loop: messages, then the screen's idle work (it composes at most
    // every few ms); a change of the composed picture is the frame's pixels arriving.
    std::vector<Clock::time_point> changes;
    std::vector<uint32_t> previous;
    while (!done) {
        const int handled = plat::PumpMessages();
        screen.Idle();
        const plat::Surface& picture = screen.Picture();
        const size_t pixels = size_t(picture.Width()) * size_t(picture.Height());
        const uint32_t* now = picture.Row(0);
        if (previous.size() != pixels || std::memcmp(previous.data(), now, pixels * 4) != 0) {
            changes.push_back(Clock::now());
            previous.assign(now, now + pixels);
        }
        if (handled == 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    mcu.join();
    dlg.reset();
    screen.Stop();
    plat::SetSerialOverride(kPort, "");

    std::vector<double> latencies;
    for (size_t k = 1; k + 1 < ends.size(); ++k) {  // the first frame meets a fresh screen
        auto it = std::lower_bound(changes.begin(), changes.end(), ends[k]);
        if (it == changes.end() || *it >= ends[k + 1]) {
            ++out.missed;
            continue;
        }
        latencies.push_back(Ms(*it - ends[k]));
    }
    out.frames = int(latencies.size());
    if (latencies.empty()) return false;
    std::sort(latencies.begin(), latencies.end());
    out.medianMs = latencies[latencies.size() / 2];
    out.p99Ms = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
    return true;
}

// --- copies per frame and the start-up heap, with the window in this process ---------------

struct Counting {
    double bytesPerFrame = -1, copiedPerFrame = -1, comparedPerFrame = -1;
    int64_t startHeapPeak = -1;  // operator new's peak from the window's creation to its finish
    int frames = 0;
};

// The program's window as RunLatency runs it, with the screen unobserved as in the child (it
// composes nothing), counting the bytes copied and compared from the tenth frame on.
bool RunCounting(const Setup& setup, int frameCount, Counting& out) {
    Line line;
    plat::HostScreen screen;
    if (!StartInProcess(setup, line, screen)) return false;
    const int64_t heapBefore = budget::HeapBytes();
    budget::ResetHeapPeak();
    auto dlg = std::make_unique<CTripDlg>();
    if (!dlg->CreateModeless(plat::Hwnd{})) return false;
    // Until the rest of skin set-up has run (a timer shortly after the window is up).
    const auto settle = Clock::now() + std::chrono::milliseconds(500);
    while (Clock::now() < settle || dlg->m_skin.m_bFinishPending) {
        if (plat::PumpMessages() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        screen.Idle();
        if (Clock::now() > settle + std::chrono::seconds(5)) break;
    }
    out.startHeapPeak = budget::HeapPeakBytes() - heapBefore;

    constexpr int kWarmFrames = 10;
    std::atomic<bool> done{false};
    std::atomic<int> counted{0};
    budget::CopyCount first, last;
    const double seconds =
        (frameCount + kWarmFrames + 1) * double(FrameOnWire(0).size()) / kWireBytesPerSecond;
    std::thread mcu([&] {
        Stream(line, seconds, [&](int k, Clock::time_point, size_t) {
            if (k == kWarmFrames) first = budget::CopiedBytes();
            if (k > kWarmFrames) last = budget::CopiedBytes(), counted = k - kWarmFrames;
        });
        done = true;
    });
    while (!done) {
        const int handled = plat::PumpMessages();
        screen.Idle();
        if (handled == 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    mcu.join();
    dlg.reset();
    screen.Stop();
    plat::SetSerialOverride(kPort, "");
    out.frames = counted;
    if (out.frames <= 0) return false;
    out.copiedPerFrame = double(last.copied - first.copied) / out.frames;
    out.comparedPerFrame = double(last.compared - first.compared) / out.frames;
    out.bytesPerFrame = out.copiedPerFrame + out.comparedPerFrame;
    return true;
}

}  // namespace

// --- the table -------------------------------------------------------------------------------

// One row of the budget's aims: the figure, its baseline from the same run, the aim, and
// whether it is met (a figure not measured meets nothing).
struct AimRow {
    std::string figure;
    double value = -1;
    std::string unit;
    std::string baseline;
    std::string aim;
    bool bMet = false;
};

void PrintAims(const std::vector<AimRow>& rows) {
    std::printf("\n%-40s %14s  %-34s %-22s %s\n", "the budget's aims", "value", "baseline", "aim",
                "met");
    int met = 0;
    for (const AimRow& r : rows) {
        char value[32];
        if (r.value < 0)
            std::snprintf(value, sizeof value, "-");
        else
            std::snprintf(value, sizeof value, "%.3f %s", r.value, r.unit.c_str());
        std::printf("%-40s %14s  %-34s %-22s %s\n", r.figure.c_str(), value, r.baseline.c_str(),
                    r.aim.c_str(), r.bMet ? "yes" : "NO");
        met += r.bMet;
    }
    std::printf("%d of %zu aims met\n", met, rows.size());
}

void AddKernelAims(const std::vector<budget::KernelRow>& kernels, std::vector<AimRow>& aims) {
    std::printf("\n%-40s %10s %10s %8s  %s\n", "kernel (best of 7 rounds)", "us", "baseline",
                "ratio", "baseline, note");
    for (const budget::KernelRow& k : kernels) {
        const bool measured = k.valueUs > 0 && k.baselineUs > 0;
        const double ratio = measured ? k.valueUs / k.baselineUs : -1;
        std::printf("%-40s %10.2f %10.2f %8.3f  %s; %s\n", k.name.c_str(), k.valueUs, k.baselineUs,
                    ratio, k.baselineName.c_str(), k.note.c_str());
        char aim[48];
        if (k.bFaster)
            std::snprintf(aim, sizeof aim, ">= %.1fx faster", k.minSpeedup);
        else
            std::snprintf(aim, sizeof aim, "<= %.2fx", k.maxRatio);
        const bool met =
            measured && (k.bFaster ? 1.0 / ratio >= k.minSpeedup : ratio <= k.maxRatio);
        aims.push_back({k.name, measured ? (k.bFaster ? 1.0 / ratio : ratio) : -1,
                        k.bFaster ? "x faster" : "x", k.baselineName, aim, met});
    }
}

int main(int argc, char** argv) {
    double streamSeconds = 60, idleSeconds = 10;
    int latencyFrames = 300, countFrames = 100;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::printf(
                "usage: HeadUnitBudget [--stream-seconds S] [--idle-seconds S]\n"
                "                      [--latency-frames N] [--count-frames N]\n"
                "Start-up, memory, CPU (streaming and idle), latency, copies per frame and the\n"
                "paint, blend and decode kernels of the trip window at 1024x600 with the\n"
                "largest skin, frames at the full wire rate (defaults 60 s, 10 s, 300 and\n"
                "100 frames), each beside its baseline, then the budget's aims and which are\n"
                "met. Exit status 0, 1 when a run failed, 2 on bad options.\n");
            return 0;
        }
        const bool hasValue = i + 1 < argc;
        if (arg == "--stream-seconds" && hasValue) {
            streamSeconds = std::atof(argv[++i]);
        } else if (arg == "--idle-seconds" && hasValue) {
            idleSeconds = std::atof(argv[++i]);
        } else if (arg == "--latency-frames" && hasValue) {
            latencyFrames = std::atoi(argv[++i]);
        } else if (arg == "--count-frames" && hasValue) {
            countFrames = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "HeadUnitBudget: unknown option '%s' (see --help)\n", argv[i]);
            return 2;
        }
    }
    if (streamSeconds <= 0 || idleSeconds < 0 || latencyFrames <= 0 || countFrames <= 0) {
        std::fprintf(stderr, "HeadUnitBudget: durations and frame counts must be positive\n");
        return 2;
    }
    Setup setup;
    if (!MakeDeviceRoot(setup)) {
        std::fprintf(stderr, "HeadUnitBudget: no generated skins in the build\n");
        return 1;
    }
    std::printf("car type %d, skin %s, 1024x600, frames of %zu bytes at %.0f bytes/s\n",
                setup.carType, setup.skinFile.c_str(), ScreenFrameOnWire(5, 0).size(),
                kWireBytesPerSecond);
    std::fflush(stdout);
    const double decodeMs = DecodeImage0Ms(setup);
    ChildFigures child;
    std::printf("idle for %.0f s, then streaming for %.0f s against the program...\n", idleSeconds,
                streamSeconds);
    std::fflush(stdout);
    const bool childOk = RunChild(setup, streamSeconds, idleSeconds, child);
    Latency latency;
    std::printf("latency over %d frames in-process...\n", latencyFrames);
    std::fflush(stdout);
    const bool latencyOk = RunLatency(setup, latencyFrames, latency);
    Counting counting;
    std::printf("copies over %d frames in-process...\n", countFrames);
    std::fflush(stdout);
    const bool countingOk = RunCounting(setup, countFrames, counting);
    std::printf("kernels...\n");
    std::fflush(stdout);
    std::string skinBytes;
    {
        std::ifstream in(setup.root + "/Trip/" + setup.skinFile, std::ios::binary);
        skinBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::vector<budget::KernelRow> kernels =
        budget::MeasureKernels(std::string(benchsupport::SkinImage0(skinBytes)));
    std::error_code error;
    fs::remove_all(setup.root, error);

    const double surfacesKb = 2.0 * kScreenWidth * kScreenHeight * 4 / 1024;
    std::printf("\n%-34s %12s %14s %8s  %s\n", "figure", "value", "baseline", "ratio", "aim");
    std::printf("%-34s %9.1f ms %11.1f ms %8.2f  %s\n", "start to first paint", child.firstPaintMs,
                decodeMs, child.firstPaintMs / decodeMs,
                "(with the program's own 1000 ms wait before its window)");
    std::printf("%-34s %9.1f ms %11.1f ms %8.2f  %s\n", "  of it after the start-up wait",
                child.afterWaitMs, decodeMs, child.afterWaitMs / decodeMs,
                "< 2 (decode of image 0), from the wait's end");
    std::printf("%-34s %9.1f ms %11.1f ms %8.2f  %s\n", "  of it after the first trace line",
                child.afterFirstLineMs, decodeMs, child.afterFirstLineMs / decodeMs,
                "(how it was counted before the wait's end was traced)");
    std::printf("%-34s %9ld kB %11.0f kB %8.2f  %s\n", "private dirty after start-up",
                child.memoryStartKb, surfacesKb, child.memoryStartKb / surfacesKb,
                "(two screen surfaces as the baseline)");
    std::printf("%-34s %9ld kB %11.0f kB %8.2f  %s\n", "private dirty after streaming",
                child.memoryStreamKb, surfacesKb, child.memoryStreamKb / surfacesKb, "<= 6144 kB");
    const double heapPeakKb = counting.startHeapPeak / 1024.0;
    std::printf("%-34s %9.0f kB %11.0f kB %8.2f  %s\n", "start-up heap peak (operator new)",
                heapPeakKb, surfacesKb, heapPeakKb / surfacesKb, "<= 8192 kB, in-process");
    std::printf("%-34s %9ld kB %11.0f kB %8.2f  %s\n", "  from outside: RssAnon peak",
                child.startPeakAnonKb, surfacesKb, child.startPeakAnonKb / surfacesKb,
                "(/proc/<pid>/status every ms, the child's start-up)");
    std::printf("%-34s %9ld kB %11.0f kB %8.2f  %s\n", "  peak resident set (VmHWM)",
                child.peakResidentKb, surfacesKb, child.peakResidentKb / surfacesKb,
                "(libraries' shared pages included)");
    const double benchShare =
        child.wireSeconds > 0 ? child.benchCpuMs / (child.wireSeconds * 10) : -1;
    const double cpuShare = child.wireSeconds > 0 ? child.cpuMs / (child.wireSeconds * 10) : -1;
    std::printf("%-34s %9.3f %% %11.3f %%  %8.2f  %s\n", "CPU per second of wire traffic", cpuShare,
                benchShare, cpuShare / std::max(1e-9, benchShare),
                "<= 0.10 % of a core (bench's own writing)");
    std::printf("  per thread, %% of a core / times scheduled a second:");
    for (const auto& [share, slices] : child.threads) std::printf("  %.3f / %.0f", share, slices);
    std::printf("\n");
    const double idleShare =
        child.idleSeconds > 0 ? child.idleCpuMs / (child.idleSeconds * 10) : -1;
    std::printf("%-34s %9.3f %% %11.3f %%  %8.2f  %s\n", "CPU with the line idle", idleShare,
                cpuShare, idleShare / std::max(1e-9, cpuShare), "<= 0.02 % of a core (streaming)");
    std::printf("%-34s %9.2f ms %11.1f ms %8.3f  %s\n", "latency, median", latency.medianMs,
                latency.frameWireMs, latency.medianMs / latency.frameWireMs, "");
    std::printf("%-34s %9.2f ms %11.1f ms %8.3f  %s\n", "latency, 99th percentile", latency.p99Ms,
                latency.frameWireMs, latency.p99Ms / latency.frameWireMs,
                "< 0.1 (frame's wire time)");
    std::printf("(%d frames timed, %d without a change before the next frame ended)\n",
                latency.frames, latency.missed);
    constexpr double kBoxBytes = 350.0 * 140 * 4;
    std::printf("%-34s %9.1f kB %11.1f kB %8.3f  %s\n", "bytes copied or compared a frame",
                counting.bytesPerFrame / 1024, kBoxBytes / 1024, counting.bytesPerFrame / kBoxBytes,
                "<= 40 kB (one copy of the PIP box)");
    std::printf("  of it copied %.1f kB, compared %.1f kB, over %d frames\n",
                counting.copiedPerFrame / 1024, counting.comparedPerFrame / 1024, counting.frames);
    PrintBreakdown(child.breakdownStart, child.breakdownStream);

    std::vector<AimRow> aims = {
        {"CPU while frames stream", cpuShare, "%", "bench's own writing", "<= 0.10 % of a core",
         cpuShare >= 0 && cpuShare <= 0.10},
        {"CPU with the line idle", idleShare, "%", "streaming", "<= 0.02 % of a core",
         idleShare >= 0 && idleShare <= 0.02},
        {"bytes copied or compared a frame", counting.bytesPerFrame / 1024, "kB",
         "one copy of the PIP box", "<= 40 kB", countingOk && counting.bytesPerFrame <= 40 * 1024},
        {"private dirty after streaming", double(child.memoryStreamKb), "kB", "two surfaces",
         "<= 6144 kB", childOk && child.memoryStreamKb <= 6144},
        {"start-up heap peak", heapPeakKb, "kB", "two surfaces", "<= 8192 kB",
         countingOk && heapPeakKb <= 8192},
        {"latency, 99th percentile", latency.p99Ms / latency.frameWireMs, "x", "frame's wire time",
         "< 0.1", latencyOk && latency.p99Ms / latency.frameWireMs < 0.1},
    };
    AddKernelAims(kernels, aims);
    PrintAims(aims);
    return childOk && latencyOk && countingOk ? 0 : 1;
}
