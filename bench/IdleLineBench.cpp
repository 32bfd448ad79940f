// The program's CPU while its serial line is idle, measured from outside: build/<preset>/app/trip
// runs as a child on a pty that carries nothing (what the program writes is drained), and its
// threads' CPU time is read from /proc/PID/task/*/schedstat and /proc/PID/stat over the run.
//
// Baseline, in the same run and on the same kind of line: a thread of this program that does
// the least an idle reader with the program's 100 ms read time-out can do, one wait of 100 ms
// on an idle pty after another. The ratio says how many times that the program costs.
//
//   IdleLineBench [--seconds N]     N seconds of idle line (default 20, 1 to 600)
// Exit status: 0 measured, 1 the program or the line could not be started, 2 bad options.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ProcCpu.h"

using bench::CpuByThread;
using bench::ThreadCpu;
using bench::ThreadCpuNs;

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPort = 41;
constexpr int kCarType = 13;

// A pty whose far end reads and drops what the program writes, and writes nothing.
class IdleLine {
public:
    bool Open() {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) return false;
        m_slave = ::ptsname(m_master);
        m_drain = std::thread([this] {
            char buffer[256];
            while (!m_bStop) {
                pollfd fd{m_master, POLLIN, 0};
                if (::poll(&fd, 1, 200) > 0 && ::read(m_master, buffer, sizeof buffer) <= 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
        return true;
    }
    ~IdleLine() {
        m_bStop = true;
        if (m_drain.joinable()) m_drain.join();
        if (m_master >= 0) ::close(m_master);
    }
    const std::string& SlavePath() const { return m_slave; }

private:
    int m_master = -1;
    std::string m_slave;
    std::atomic<bool> m_bStop{false};
    std::thread m_drain;
};

// User and system time of the whole process from /proc/PID/stat, in seconds.
double StatCpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::vector<std::string> fields;
    size_t at = close + 2;
    while (at < text.size()) {
        const size_t end = text.find(' ', at);
        fields.push_back(text.substr(at, end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    if (fields.size() < 13) return 0;  // fields 14 and 15 of the file: utime, stime
    return (std::atof(fields[11].c_str()) + std::atof(fields[12].c_str())) /
           double(::sysconf(_SC_CLK_TCK));
}

// The baseline: waits of 100 ms on an idle pty, one after another, for `seconds`; its CPU in ns.
double BaselineIdleReaderNs(double seconds) {
    IdleLine line;
    if (!line.Open()) return -1;
    const int fd = ::open(line.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    const double before = ThreadCpuNs();
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        const timespec wait{0, 100 * 1000000};
        ::ppoll(&p, 1, &wait, nullptr);
    }
    const double ns = ThreadCpuNs() - before;
    ::close(fd);
    return ns;
}

bool MakeDeviceRoot(std::string& root) {
    root = (fs::temp_directory_path() / "trip-idle-XXXXXX").string();
    if (!mkdtemp(root.data())) return false;
    const fs::path built = fs::path(TRIP_BINARY_DIR) / "device" / "Trip";
    std::error_code error;
    fs::create_directories(root + "/Trip");
    for (const auto& entry : fs::directory_iterator(built, error))
        if (entry.path().extension() == ".bin")
            fs::copy_file(entry.path(), root + "/Trip/" + entry.path().filename().string(), error);
    std::ofstream(root + "/Trip/Q9info.txt")
        << "CAR_TYPE=" << kCarType << "\nPORT=" << kPort << "\nRESET=1\nRES_TYPE=1\n";
    return !error;
}

pid_t StartProgram(const std::string& root, const std::string& linePath) {
    const std::string program = std::string(TRIP_BINARY_DIR) + "/app/trip";
    std::vector<std::string> args = {program,
                                     "--device-root",
                                     root,
                                     "--runtime-dir",
                                     root + "/run",
                                     "--port-map",
                                     std::to_string(kPort) + "=" + linePath,
                                     "--headless"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

int Usage(FILE* out, int status) {
    std::fprintf(
        out,
        "usage: IdleLineBench [--seconds N]\n\n"
        "The trip program's CPU on an idle serial line (a pty that carries nothing),\n"
        "read from /proc, against an idle reader's least cost measured in the same run.\n\n"
        "  --seconds N   seconds of idle line measured (default 20, 1 to 600)\n"
        "  -h, --help    show this help\n\n"
        "exit status: 0 measured, 1 the program or the line could not be started,\n"
        "2 bad options.\n");
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 20;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") return Usage(stdout, 0);
        if (arg == "--seconds" && i + 1 < argc) {
            char* end = nullptr;
            seconds = std::strtod(argv[++i], &end);
            if (*end == '\0' && seconds >= 1 && seconds <= 600) continue;
        }
        std::fprintf(stderr, "IdleLineBench: bad option '%s'\n", arg.c_str());
        return Usage(stderr, 2);
    }
    std::string root;
    IdleLine line;
    if (!MakeDeviceRoot(root) || !line.Open()) {
        std::fprintf(stderr, "IdleLineBench: cannot make the device root or the line\n");
        return 1;
    }
    const pid_t pid = StartProgram(root, line.SlavePath());
    if (pid < 0) {
        std::fprintf(stderr, "IdleLineBench: cannot start the program\n");
        return 1;
    }
    // Past the start-up wait, the first paints and the finish of the skin set-up.
    std::this_thread::sleep_for(std::chrono::seconds(4));
    const auto before = CpuByThread(pid);
    const double statBefore = StatCpuSeconds(pid);
    const auto start = Clock::now();
    const double baselineNs = BaselineIdleReaderNs(seconds);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const auto after = CpuByThread(pid);
    const double statSeconds = StatCpuSeconds(pid) - statBefore;
    int status = 0;
    const bool alive = ::waitpid(pid, &status, WNOHANG) == 0;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, &status, 0);
    std::error_code error;
    fs::remove_all(root, error);
    if (!alive || baselineNs < 0) {
        std::fprintf(stderr, "IdleLineBench: the program ended early or the baseline failed\n");
        return 1;
    }

    double programNs = 0;
    std::printf("idle line, %.1f s; the program's threads (share of a core, wake-ups a second):\n",
                wall);
    for (const auto& [tid, t] : after) {
        const auto was = before.find(tid);
        const ThreadCpu b = was == before.end() ? ThreadCpu{} : was->second;
        programNs += t.ns - b.ns;
        std::printf("  thread %-8s %8.4f %%  %7.1f\n", tid.c_str(), (t.ns - b.ns) / 1e7 / wall,
                    (t.slices - b.slices) / wall);
    }
    const double programShare = programNs / 1e7 / wall;
    const double baselineShare = baselineNs / 1e7 / wall;
    std::printf("program, schedstat        %8.4f %% of a core\n", programShare);
    std::printf("program, /proc/PID/stat   %8.4f %% of a core (clock ticks)\n",
                statSeconds * 100 / wall);
    std::printf("baseline idle reader      %8.4f %% of a core\n", baselineShare);
    std::printf("program / baseline        %8.2f x\n",
                programShare / std::max(baselineShare, 1e-9));
    return 0;
}
