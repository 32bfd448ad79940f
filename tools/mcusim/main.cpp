// mcusim: the simulated MCU on a pty or a serial device. Reads the options, opens the line,
// then runs the simulator, the script and the interactive keys in one poll loop until quit,
// the duration, SIGINT or SIGTERM.
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cmdline/CommandLine.h"
#include "mcusim/CaptureReplay.h"
#include "mcusim/CarNames.h"
#include "mcusim/CommandDecoder.h"
#include "mcusim/CommandNames.h"
#include "mcusim/McuSim.h"
#include "mcusim/SimLine.h"
#include "mcusim/SimScript.h"
#include "platform/Clock.h"

namespace {

using namespace mcusim;

enum ExitCode { kExitOk = 0, kExitLine = 1, kExitUsage = 2, kExitScript = 3 };

constexpr const char* kUsage =
    "usage: mcusim (--pty | --device PATH) [options]\n"
    "\n"
    "The simulated MCU of the trip computer: mirrors a car's 320x120 trip-computer display as\n"
    "screen frames, sends key events as status frames and logs every command it receives\n"
    "(time, command, value, meaning) on stderr.\n"
    "\n"
    "line:\n"
    "  --pty               create a pseudo-terminal and print the path of its other end on\n"
    "                      stdout (one line); the head unit opens that path\n"
    "  --pty-link PATH     with --pty, also make PATH a symlink to it (removed at exit)\n"
    "  --device PATH       use an existing serial device, raw 8N1 at 115,200 baud\n"
    "\n"
    "the car:\n"
    "  --car-type N        car type reported, 0-70 (default 2); with the year it decides where\n"
    "                      the pop-up, media-screen, AUX and idle marks appear\n"
    "  --car-year N        model-year variant of the car type (default 0)\n"
    "  --mcu-type N        MCU type (car type 7 has two pop-up layouts; default 0)\n"
    "  --version N         firmware version reported, 0-255 (default 10)\n"
    "  --autostart         send at once instead of waiting for the start command (6, 0)\n"
    "  --parked            the car stands still: the display's values hold\n"
    "\n"
    "scenario:\n"
    "  --script FILE       run a scenario script (below)\n"
    "  --duration S        end after S seconds (default: run until quit or a signal)\n"
    "  --verbose           also log every frame sent\n"
    "  --replay FILE       play the MCU's side of a capture (trip --capture FILE) into the\n"
    "                      program at its recorded pace, from the program's first bytes on,\n"
    "                      and send nothing else (the car and scenario options do nothing)\n"
    "  --speed N           with --replay: N times as fast, 0.01 to 1000 (default 1)\n"
    "\n"
    "faults (each on its own):\n"
    "  --split             cut every frame into pieces at random points, 1-4 ms apart\n"
    "  --garbage           put 1-16 random bytes before every frame\n"
    "  --bad-length N      every Nth frame has a wrong length field\n"
    "  --bad-rect N        every Nth screen frame names a rectangle outside the display\n"
    "  --cut-short N       every Nth frame stops before its end marker\n"
    "  --burst N           every Nth display update goes out as several frames in one write,\n"
    "                      faster than the wire could carry them, the whole display last\n"
    "  --pace              send no faster than the wire's 11,520 bytes per second\n"
    "  --seed N            seed of the random choices (default 1)\n"
    "  --ack-timeout MS    wait for a screen frame's acknowledgement (default 300)\n"
    "  --max-rects N       rectangles a display change may be sent as (default 4)\n"
    "\n"
    "bootloader:\n"
    "  --bootloader        the MCU has its serial bootloader: the confirmed request (47, 34)\n"
    "                      then (208, 221) starts it; it answers boot info, erase, program\n"
    "                      and read-CRC over a flash model until the jump command\n"
    "  --boot-version M.N  bootloader version answered to boot info (default 3.1)\n"
    "  --new-version N     firmware version reported after the jump (default: unchanged)\n"
    "  --flash-out FILE    write the flash as Intel HEX to FILE at exit\n"
    "  --no-boot-info      never answer boot info\n"
    "  --drop-answer C:N   drop the answer to the Nth request of command C (1-4)\n"
    "  --corrupt-answer C:N  send that answer with a bad CRC\n"
    "  --late-answer C:N:MS  send that answer MS milliseconds late\n"
    "  --dup-answer C:N    send that answer twice\n"
    "  --overtaken-answer C:N:MS  send that answer MS milliseconds late, the answers after\n"
    "                      it not waiting for it\n"
    "  --lose-request C:N  the Nth request of command C is lost on the line: not applied,\n"
    "                      not answered\n"
    "  --wrong-crc         answer read-CRC with a CRC that differs from the flash's\n"
    "  --slow-erase MS     acknowledge the erase MS milliseconds late\n"
    "  --busy N:MS         every Nth program frame the device answers at once, then loses\n"
    "                      whatever arrives in the next MS milliseconds while it writes\n"
    "  (--pace also paces what the bootloader receives)\n"
    "\n"
    "script: one command a line, '#' starts a comment; it runs from the start command (or\n"
    "at once with --autostart); see tools/mcusim/README.md:\n"
    "  wait MS | status CODE [STATE] | report | page fuel|range|time|speed|next|prev |\n"
    "  car TYPE [YEAR] | mcu-type N | version N | flag on|off | popup on|off |\n"
    "  media on|off | aux on|off | idle on|off | drive on|off | quit\n"
    "\n"
    "keys, when stdin is a terminal: 0-9 send status event 0-9, n/p next/previous page,\n"
    "  u pop-up, m media screen, a AUX, i idle, f status flag (each toggles), r status\n"
    "  report, q quit, h this list\n"
    "\n"
    "exit status: 0 after quit, the duration or SIGINT/SIGTERM; 1 when the line fails or\n"
    "the flash file cannot be written;\n"
    "2 on bad options; 3 when the script cannot be read or parsed, or the capture to replay\n"
    "cannot be read or is damaged (its byte offset is named).\n";

volatile std::sig_atomic_t g_nStopSignal = 0;

void OnSignal(int signal) {
    g_nStopSignal = signal;
}

struct Options {
    bool pty = false;
    std::string ptyLink, device, script, flashOut, replay;
    double speed = 1;
    bool badFault = false;  // a fault option did not parse
    double durationS = 0;
    SimOptions sim;
    FaultOptions faults;
};

void AddFault(Options& o, const char* text, AnswerFaultKind kind) {
    AnswerFault fault;
    if (!ParseAnswerFault(text, kind, fault)) {
        cmdline::Refuse(stderr, "mcusim",
                        std::string("an answer fault takes C:N, a command C from 1 to 4 ") +
                            "(C:N:MS for --late-answer and --overtaken-answer), not '" + text +
                            "'");
        o.badFault = true;
        return;
    }
    o.sim.bootloader.faults.push_back(fault);
}

void SetBootVersion(Options& o, const char* text) {
    unsigned major = 0, minor = 0;
    char rest = 0;
    if (std::sscanf(text, "%u.%u%c", &major, &minor, &rest) != 2 || major > 255 || minor > 255) {
        cmdline::Refuse(stderr, "mcusim",
                        std::string("--boot-version takes MAJOR.MINOR, not '") + text + "'");
        o.badFault = true;
        return;
    }
    o.sim.bootloader.major = uint8_t(major);
    o.sim.bootloader.minor = uint8_t(minor);
}

void SetSpeed(Options& o, const char* text) {
    char* end = nullptr;
    const double speed = std::strtod(text, &end);
    if (end == text || *end || !(speed >= 0.01 && speed <= 1000)) {
        cmdline::Refuse(
            stderr, "mcusim",
            std::string("--speed takes a number from 0.01 to 1000, not '") + text + "'");
        o.badFault = true;
        return;
    }
    o.speed = speed;
}

void SetBusy(Options& o, const char* text) {
    unsigned every = 0, ms = 0;
    char rest = 0;
    if (std::sscanf(text, "%u:%u%c", &every, &ms, &rest) != 2 || every < 1 || ms > 600000) {
        cmdline::Refuse(stderr, "mcusim", std::string("--busy takes N:MS, not '") + text + "'");
        o.badFault = true;
        return;
    }
    o.sim.bootloader.busyEvery = int(every);
    o.sim.bootloader.busyMs = ms;
}

// One row per option: its name, whether it takes a value, the number range, what it sets and,
// for a text value, what the value may be.
struct OptionRow {
    const char* name;
    bool hasValue;
    long min, max;  // for numbers; min > max: the value is text
    void (*apply)(Options&, long, const char*);
    const char* accepts = "a value";
};

const OptionRow kOptions[] = {
    {"--pty", false, 0, 0, [](Options& o, long, const char*) { o.pty = true; }},
    {"--pty-link", true, 1, 0, [](Options& o, long, const char* s) { o.ptyLink = s; }, "a path"},
    {"--device", true, 1, 0, [](Options& o, long, const char* s) { o.device = s; },
     "a serial device path"},
    {"--script", true, 1, 0, [](Options& o, long, const char* s) { o.script = s; },
     "a script file"},
    {"--car-type", true, 0, 70,
     [](Options& o, long n, const char*) { o.sim.car.carType = int(n); }},
    {"--car-year", true, 0, 255,
     [](Options& o, long n, const char*) { o.sim.car.carYear = int(n); }},
    {"--mcu-type", true, 0, 255,
     [](Options& o, long n, const char*) { o.sim.car.mcuType = int(n); }},
    {"--version", true, 0, 255,
     [](Options& o, long n, const char*) { o.sim.version = uint8_t(n); }},
    {"--parked", false, 0, 0, [](Options& o, long, const char*) { o.sim.parked = true; }},
    {"--autostart", false, 0, 0, [](Options& o, long, const char*) { o.sim.autoStart = true; }},
    {"--duration", true, 0, 86400 * 365,
     [](Options& o, long n, const char*) { o.durationS = double(n); }},
    {"--verbose", false, 0, 0, [](Options& o, long, const char*) { o.sim.verbose = true; }},
    {"--split", false, 0, 0, [](Options& o, long, const char*) { o.faults.split = true; }},
    {"--garbage", false, 0, 0, [](Options& o, long, const char*) { o.faults.garbage = true; }},
    {"--bad-length", true, 1, 1000000,
     [](Options& o, long n, const char*) { o.faults.badLengthEvery = int(n); }},
    {"--bad-rect", true, 1, 1000000,
     [](Options& o, long n, const char*) { o.faults.badRectEvery = int(n); }},
    {"--cut-short", true, 1, 1000000,
     [](Options& o, long n, const char*) { o.faults.cutShortEvery = int(n); }},
    {"--burst", true, 1, 1000000,
     [](Options& o, long n, const char*) { o.sim.burstEvery = int(n); }},
    {"--pace", false, 0, 0, [](Options& o, long, const char*) { o.faults.pace = true; }},
    {"--seed", true, 0, 0xFFFFFFFFL,
     [](Options& o, long n, const char*) { o.faults.seed = uint32_t(n); }},
    {"--ack-timeout", true, 1, 60000,
     [](Options& o, long n, const char*) { o.sim.ackTimeoutMs = uint32_t(n); }},
    {"--max-rects", true, 1, 15, [](Options& o, long n, const char*) { o.sim.maxRects = int(n); }},
    {"--bootloader", false, 0, 0,
     [](Options& o, long, const char*) { o.sim.bootloader.enabled = true; }},
    {"--boot-version", true, 1, 0, [](Options& o, long, const char* s) { SetBootVersion(o, s); },
     "MAJOR.MINOR"},
    {"--new-version", true, 0, 255,
     [](Options& o, long n, const char*) { o.sim.bootloader.newVersion = int(n); }},
    {"--flash-out", true, 1, 0, [](Options& o, long, const char* s) { o.flashOut = s; }, "a file"},
    {"--no-boot-info", false, 0, 0,
     [](Options& o, long, const char*) { o.sim.bootloader.answerBootInfo = false; }},
    {"--drop-answer", true, 1, 0,
     [](Options& o, long, const char* s) { AddFault(o, s, AnswerFaultKind::kDrop); }, "C:N"},
    {"--corrupt-answer", true, 1, 0,
     [](Options& o, long, const char* s) { AddFault(o, s, AnswerFaultKind::kCorrupt); }, "C:N"},
    {"--late-answer", true, 1, 0,
     [](Options& o, long, const char* s) { AddFault(o, s, AnswerFaultKind::kLate); }, "C:N:MS"},
    {"--dup-answer", true, 1, 0,
     [](Options& o, long, const char* s) { AddFault(o, s, AnswerFaultKind::kDuplicate); }, "C:N"},
    {"--overtaken-answer", true, 1, 0,
     [](Options& o, long, const char* s) { AddFault(o, s, AnswerFaultKind::kOvertaken); },
     "C:N:MS"},
    {"--lose-request", true, 1, 0,
     [](Options& o, long, const char* s) { AddFault(o, s, AnswerFaultKind::kLoseRequest); }, "C:N"},
    {"--wrong-crc", false, 0, 0,
     [](Options& o, long, const char*) { o.sim.bootloader.wrongCrc = true; }},
    {"--slow-erase", true, 0, 600000,
     [](Options& o, long n, const char*) { o.sim.bootloader.eraseMs = uint32_t(n); }},
    {"--busy", true, 1, 0, [](Options& o, long, const char* s) { SetBusy(o, s); }, "N:MS"},
    {"--replay", true, 1, 0, [](Options& o, long, const char* s) { o.replay = s; },
     "a capture FILE"},
    {"--speed", true, 1, 0, [](Options& o, long, const char* s) { SetSpeed(o, s); },
     "a factor from 0.01 to 1000"},
};

// The rows above as the command line's table.
std::vector<cmdline::Option> OptionTable(Options& o) {
    std::vector<cmdline::Option> table;
    for (const OptionRow& r : kOptions) {
        const auto apply = r.apply;
        if (!r.hasValue)
            table.push_back(cmdline::Flag(r.name, [&o, apply] { apply(o, 0, nullptr); }));
        else if (r.min <= r.max)
            table.push_back(
                cmdline::Number(r.name, r.min, r.max, [&o, apply](long n) { apply(o, n, ""); }));
        else
            table.push_back(cmdline::Text(
                r.name, r.accepts, [&o, apply](const std::string& v) { apply(o, 0, v.c_str()); }));
    }
    return table;
}

// Returns -1 to go on, or the exit code to end with.
int ParseOptions(int argc, char** argv, Options& o) {
    const cmdline::Parsed parsed = cmdline::Parse(OptionTable(o), argc, argv);
    if (o.badFault) return kExitUsage;  // said by the option's own check, before any --help
    if (parsed.outcome == cmdline::Parsed::kHelp) return std::fputs(kUsage, stdout), kExitOk;
    if (parsed.outcome == cmdline::Parsed::kBad)
        return cmdline::Refuse(stderr, "mcusim", parsed.error);
    o.sim.bootloader.pace = o.faults.pace;
    if (o.pty == !o.device.empty())
        return cmdline::Refuse(stderr, "mcusim", "give exactly one of --pty and --device");
    if (!o.ptyLink.empty() && !o.pty)
        return cmdline::Refuse(stderr, "mcusim", "--pty-link needs --pty");
    return -1;
}

// Keys without Enter and without echo while the simulator runs; restored at exit.
class CRawKeys {
public:
    bool Start() {
        if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &m_saved) != 0) return false;
        termios raw = m_saved;
        raw.c_lflag &= ~tcflag_t(ICANON | ECHO);  // signals (Ctrl-C) stay on
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        m_bActive = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
        return m_bActive;
    }
    ~CRawKeys() {
        if (m_bActive) tcsetattr(STDIN_FILENO, TCSANOW, &m_saved);
    }
    bool Active() const { return m_bActive; }

private:
    termios m_saved{};
    bool m_bActive = false;
};

constexpr const char* kKeyHelp =
    "keys: 0-9 status event, n/p page, u pop-up, m media, a AUX, i idle, f flag, r report, "
    "q quit";

// Returns false when the key asks to quit.
bool OnKey(char key, CMcuSim& sim) {
    if (key >= '0' && key <= '9') {
        sim.QueueStatusEvent(uint8_t(key - '0'));
        return true;
    }
    const struct {
        char key;
        Mark mark;
    } toggles[] = {{'u', Mark::kPopup}, {'m', Mark::kMedia}, {'a', Mark::kAux}, {'i', Mark::kIdle}};
    for (const auto& t : toggles) {
        if (key != t.key) continue;
        sim.SetMark(t.mark, !sim.MarkOn(t.mark));
        std::fprintf(stderr, "%s mark %s\n", MarkName(t.mark), sim.MarkOn(t.mark) ? "on" : "off");
        return true;
    }
    switch (key) {
        case 'n':
            sim.StepPage(1);
            break;
        case 'p':
            sim.StepPage(-1);
            break;
        case 'r':
            sim.QueueStatusReport();
            break;
        case 'f': {
            static bool flag = false;
            flag = !flag;
            sim.SetStatusFlag(flag);
            std::fprintf(stderr, "status flag %s\n", flag ? "on" : "off");
            break;
        }
        case 'q':
            return false;
        case 'h':
        case '?':
            std::fprintf(stderr, "%s\n", kKeyHelp);
            break;
        default:
            break;
    }
    return true;
}

void InstallSignals() {
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

void LogLine(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
}

struct Loop {
    CSimLine& line;
    CMcuSim& sim;
    CWireOutput& output;
    CScriptRunner* script;
    CRawKeys& keys;
    uint32_t startTick;
    uint32_t durationMs;  // 0: no limit
};

uint32_t WaitFor(const Loop& l, uint32_t now) {
    uint32_t wait = std::min<uint32_t>(20, l.sim.NextWakeIn());
    wait = std::min(wait, l.output.NextDueIn(now));
    if (l.script && l.sim.Started()) wait = std::min(wait, l.script->NextWakeIn());
    return wait;
}

// While the line cannot move bytes (nobody reads the pty, or its far end is hung up and reads
// give EIO), it is looked at again this often instead of in a tight loop.
constexpr uint32_t kStuckLineRetryMs = 20;

// Runs until quit, the duration or a signal; returns the exit code.
int Run(Loop& l) {
    uint8_t buffer[4096];
    bool full = false;  // the last write found no room on the line
    const auto write = [&l, &full](const uint8_t* data, size_t n) {
        const long written = l.line.Write(data, n);
        full = written == 0;
        return written;
    };
    bool hungUp = false;  // the line reported ready but gave nothing
    while (!g_nStopSignal) {
        const uint32_t now = plat::GetTickCount();
        if (l.durationMs && plat::TicksSince(now, l.startTick) >= l.durationMs) {
            LogLine("duration reached");
            return kExitOk;
        }
        if (l.script && l.sim.Started() && l.script->Run(l.sim)) {
            LogLine("script: quit");
            return kExitOk;
        }
        l.sim.Tick();
        full = false;
        if (!l.output.Flush(now, write)) {
            std::fprintf(stderr, "mcusim: write failed: %s\n", std::strerror(errno));
            return kExitLine;
        }
        uint32_t wait = WaitFor(l, now);
        // A due piece that did not fit waits for room (POLLOUT) rather than spinning; a hung-up
        // line stays ready for ever, so it is left out of the wait and tried again later. The
        // pty itself is kept: the next program to open it finds the line as before.
        if (full || hungUp) wait = std::max(wait, kStuckLineRetryMs);
        const short events = short(POLLIN | (full ? POLLOUT : 0));
        pollfd fds[2] = {{hungUp ? -1 : l.line.Fd(), events, 0}, {STDIN_FILENO, POLLIN, 0}};
        const int n = poll(fds, l.keys.Active() ? 2 : 1, int(wait));
        if (n < 0 && errno != EINTR) return kExitLine;
        hungUp = false;
        if (n <= 0) continue;
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const long got = l.line.Read(buffer, sizeof buffer);
            if (got < 0) {
                std::fprintf(stderr, "mcusim: read failed: %s\n", std::strerror(errno));
                return kExitLine;
            }
            hungUp = got == 0;
            l.sim.OnReceived(buffer, size_t(got));
        }
        if (l.keys.Active() && (fds[1].revents & POLLIN)) {
            char key = 0;
            if (read(STDIN_FILENO, &key, 1) == 1 && !OnKey(key, l.sim)) return kExitOk;
        }
    }
    LogLine(g_nStopSignal == SIGINT ? "SIGINT: ending" : "SIGTERM: ending");
    return kExitOk;
}

// Reads and checks the capture to replay; the exit code when it cannot be used, else -1.
int LoadReplay(const std::string& path, LoadedCapture& capture) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::vector<uint8_t> bytes;
    if (f) {
        uint8_t chunk[65536];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
            bytes.insert(bytes.end(), chunk, chunk + n);
    }
    if (!f || std::ferror(f)) {
        std::fprintf(stderr, "mcusim: cannot read the capture %s: %s\n", path.c_str(),
                     std::strerror(errno));
        if (f) std::fclose(f);
        return kExitScript;
    }
    std::fclose(f);
    size_t offset = 0;
    std::string error;
    if (!ParseCapture(bytes, capture, offset, error)) {
        std::fprintf(stderr, "mcusim: %s: damaged capture at byte %zu: %s\n", path.c_str(), offset,
                     error.c_str());
        return kExitScript;
    }
    return -1;
}

// The replay's loop: the recorded reads go out when due, what arrives is only logged.
int RunReplay(CSimLine& line, CCaptureReplay& replay, uint32_t durationMs) {
    const uint32_t start = plat::GetTickCount();
    CCommandDecoder decoder;
    uint8_t buffer[4096];
    bool finishedLogged = false, full = false;
    while (!g_nStopSignal) {
        const uint32_t now = plat::GetTickCount();
        if (durationMs && plat::TicksSince(now, start) >= durationMs) {
            LogLine("duration reached");
            return kExitOk;
        }
        size_t count = 0;
        full = false;
        for (const uint8_t* due; (due = replay.Due(now, count)) != nullptr;) {
            const long written = count ? line.Write(due, count) : 0;
            if (written < 0) {
                std::fprintf(stderr, "mcusim: write failed: %s\n", std::strerror(errno));
                return kExitLine;
            }
            if (count && written == 0) {
                full = true;
                break;
            }
            replay.Sent(size_t(written));
        }
        if (replay.Finished() && !finishedLogged) {
            finishedLogged = true;
            LogLine("replay finished: " + std::to_string(replay.ChunksSent()) + " reads sent");
        }
        uint32_t wait = std::min<uint32_t>(20, replay.NextDueIn(now));
        if (full) wait = std::max(wait, kStuckLineRetryMs);
        pollfd fd{line.Fd(), short(POLLIN | (full ? POLLOUT : 0)), 0};
        const int n = poll(&fd, 1, int(wait));
        if (n < 0 && errno != EINTR) return kExitLine;
        if (n <= 0 || !(fd.revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const long got = line.Read(buffer, sizeof buffer);
        if (got < 0) {
            std::fprintf(stderr, "mcusim: read failed: %s\n", std::strerror(errno));
            return kExitLine;
        }
        if (got == 0) {
            poll(nullptr, 0, int(kStuckLineRetryMs));  // hung up: looked at again later
            continue;
        }
        if (!replay.Armed()) LogLine("replay: the program's first bytes; playing the capture");
        replay.Arm(plat::GetTickCount());
        std::vector<Command> commands;
        decoder.Feed(buffer, size_t(got), commands);
        const uint32_t ms = plat::TicksSince(plat::GetTickCount(), start);
        for (const Command& c : commands) {
            char text[160];
            std::snprintf(text, sizeof text, "[%6u.%03u] received command %3d value %3d: %s",
                          ms / 1000, ms % 1000, c.command, c.value,
                          CommandMeaning(c.command, c.value));
            LogLine(text);
        }
    }
    LogLine(g_nStopSignal == SIGINT ? "SIGINT: ending" : "SIGTERM: ending");
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    const int parsed = ParseOptions(argc, argv, o);
    if (parsed >= 0) return parsed;

    LoadedCapture capture;
    if (!o.replay.empty()) {
        if (const int code = LoadReplay(o.replay, capture); code >= 0) return code;
    }

    std::unique_ptr<CScriptRunner> script;
    if (!o.script.empty()) {
        std::vector<ScriptStep> steps;
        std::string error;
        if (!LoadScript(o.script, steps, error)) {
            std::fprintf(stderr, "mcusim: %s:%s\n", o.script.c_str(), error.c_str());
            return kExitScript;
        }
        script = std::make_unique<CScriptRunner>(std::move(steps));
    }

    CSimLine line;
    std::string error;
    if (o.pty ? !line.OpenPty(error) : !line.OpenDevice(o.device, error)) {
        std::fprintf(stderr, "mcusim: %s\n", error.c_str());
        return kExitLine;
    }
    if (o.pty) {
        std::printf("%s\n", line.PtyPath().c_str());
        std::fflush(stdout);
        if (!o.ptyLink.empty()) {
            unlink(o.ptyLink.c_str());
            if (symlink(line.PtyPath().c_str(), o.ptyLink.c_str()) != 0) {
                std::fprintf(stderr, "mcusim: cannot link %s: %s\n", o.ptyLink.c_str(),
                             std::strerror(errno));
                return kExitLine;
            }
        }
    }
    InstallSignals();

    if (!o.replay.empty()) {
        LogLine("mcusim: replaying " + o.replay + ": " + std::to_string(capture.chunks.size()) +
                " reads of " + std::to_string(capture.records) + " records" +
                (capture.firstPart > 1 ? ", from the middle of a capture" : "") +
                ", waiting for the program's first bytes");
        CCaptureReplay replay(std::move(capture.chunks), o.speed);
        const int code = RunReplay(line, replay, uint32_t(o.durationS * 1000));
        if (!o.ptyLink.empty()) unlink(o.ptyLink.c_str());
        return code;
    }

    CWireOutput output(o.faults);
    CMcuSim sim(o.sim, output, LogLine);
    const CarModel& car = o.sim.car;
    LogLine("mcusim: car type " + std::to_string(car.carType) + " year " +
            std::to_string(car.carYear) + " (" + CarName(car.carType, car.carYear) + "), version " +
            std::to_string(o.sim.version) +
            (o.sim.autoStart ? ", sending" : ", waiting for the start command"));
    CRawKeys keys;
    if (keys.Start()) LogLine(kKeyHelp);

    Loop loop{
        line, sim, output, script.get(), keys, plat::GetTickCount(), uint32_t(o.durationS * 1000)};
    const int code = Run(loop);
    if (!o.ptyLink.empty()) unlink(o.ptyLink.c_str());
    if (const CBootloaderSim* boot = sim.Bootloader()) {
        const BootStats& st = boot->Stats();
        LogLine("bootloader: requests info " + std::to_string(st.requests[1]) + ", erase " +
                std::to_string(st.requests[2]) + ", program " + std::to_string(st.requests[3]) +
                ", CRC " + std::to_string(st.requests[4]) + ", jump " +
                std::to_string(st.requests[5]) + "; bad " + std::to_string(st.badFrames) +
                ", lost while busy " + std::to_string(st.lostWhileBusy) + ", lost on the line " +
                std::to_string(st.lostRequests));
    }
    if (!o.flashOut.empty()) {
        const std::string hex = sim.Bootloader() ? sim.Bootloader()->FlashHex() : ":00000001FF\r\n";
        std::FILE* f = std::fopen(o.flashOut.c_str(), "wb");
        if (!f || std::fwrite(hex.data(), 1, hex.size(), f) != hex.size()) {
            std::fprintf(stderr, "mcusim: cannot write %s\n", o.flashOut.c_str());
            if (f) std::fclose(f);
            return kExitLine;
        }
        std::fclose(f);
    }
    return code;
}
