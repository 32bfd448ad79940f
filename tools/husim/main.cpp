// husim: the simulated head unit, beside the trip program on the same desktop.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "cmdline/CommandLine.h"
#include "husim/HeadUnit.h"
#include "husim/Vocabulary.h"
#include "platform/Host.h"
#include "platform/Text.h"
#include "platform/Window.h"

namespace {

constexpr const char* kUsage =
    "usage: husim [options] [--command LINE]...\n"
    "\n"
    "The simulated head unit: its process manager, \"GiNi\", \"RunApp\" and the media\n"
    "players as windows of this process, on the desktop of the trip program. Logs every\n"
    "message they receive (time in ms, window, number, name or meaning, parameters) and\n"
    "sends the head unit's requests from commands.\n"
    "\n"
    "the head unit:\n"
    "  --vendor N          vendor code 0-7 (default 0)\n"
    "  --model N           model code 0-9 (default 0); picks the process manager's title\n"
    "  --series N          series code 0-9 (default 0): the message set\n"
    "  --detect settings|registry\n"
    "                      tell the trip program through PRODUCT_TYPE in Q9info.txt (default)\n"
    "                      or through the maker's registry markers (PRODUCT_TYPE=0)\n"
    "  --fornavi N         the trip program's FORNAVI, for the request forms of 10 and 50\n"
    "  --windows LIST      which windows exist, comma-separated, of procmgr, GiNi, RunApp\n"
    "                      and the players TDmbPlayer, AudioPlayer, MusicPlayer, DmbApp,\n"
    "                      MA_DMB, MA_MP3, DMBAPP (default: all)\n"
    "  --screen-size WxH   the screen a player in front covers (default 800x480)\n"
    "\n"
    "the desktop:\n"
    "  --device-root DIR   the trip program's device root, where the profile is written\n"
    "                      (default $TRIP_DEVICE_ROOT, else ./device)\n"
    "  --runtime-dir DIR   the desktop's runtime folder (default $TRIP_RUNTIME_DIR, else\n"
    "                      $XDG_RUNTIME_DIR/trip-desktop)\n"
    "  --log FILE          the message log (default: stdout)\n"
    "  --trace FILE        the platform's trace lines (default: none)\n"
    "\n"
    "commands (see tools/husim/README.md):\n"
    "  --command LINE      run LINE after start-up (repeatable, in order)\n"
    "  --script FILE       run the lines of FILE after the --command lines\n"
    "  --follow FILE       run lines appended to FILE while running\n"
    "  --stdin             run lines read from stdin\n"
    "  toggle | show | hide | pip | allow-pip 0|1 | second-start | post TITLE MSG W L |\n"
    "  broadcast MSG W L | forge TITLE|all MSG W L | copydata TITLE ID DATA |\n"
    "  flood FIRST LAST [W L] | front TITLE | back TITLE | wait MS | quit\n"
    "  tap X Y | hold X Y MS | drag X1 Y1 X2 Y2 [MS] | touch down|move|up X Y\n"
    "                      a finger on the desktop's screen at screen coordinates (0-4095):\n"
    "                      the trip program's screen delivers it to the window under it\n"
    "\n"
    "  --profile-only      write the profile into the device root and end\n"
    "  -h, --help          show this help\n"
    "\n"
    "exit status: 0 after quit or a signal, 2 on bad options, 3 when the desktop cannot be\n"
    "joined or the profile cannot be written.\n";

int Fail(const std::string& message) {
    std::fprintf(stderr, "husim: %s\n", message.c_str());
    return cmdline::kExitBadOptions;
}

bool ParseWindows(const std::string& list, husim::HeadUnitOptions& o) {
    o.processManager = o.gini = o.runApp = false;
    o.players.clear();
    size_t start = 0;
    while (start <= list.size()) {
        const size_t comma = std::min(list.find(',', start), list.size());
        const std::string name = list.substr(start, comma - start);
        start = comma + 1;
        if (name.empty()) continue;
        if (name == "procmgr")
            o.processManager = true;
        else if (name == "GiNi")
            o.gini = true;
        else if (name == "RunApp")
            o.runApp = true;
        else {
            const std::u16string title = plat::FromUtf8(name);
            bool known = false;
            for (const auto& p : husim::PlayerTitles()) known = known || p == title;
            if (!known) return false;
            o.players.push_back(title);
        }
    }
    return true;
}

// What the command line asks for.
struct CommandLine {
    plat::HostOptions host = plat::DefaultHostOptions();
    husim::HeadUnitOptions unit;
    std::vector<std::string> commands;
    std::string script, follow, logPath;
    bool useStdin = false, profileOnly = false;
};

// One row per option, with what its value may be.
std::vector<cmdline::Option> OptionTable(CommandLine& c) {
    husim::HeadUnitOptions& o = c.unit;
    return {
        cmdline::Number("--vendor", 0, 7, o.profile.vendor),
        cmdline::Number("--model", 0, 9, o.profile.model),
        cmdline::Number("--series", 0, 9, o.profile.series),
        cmdline::Number("--fornavi", -1000000, 1000000, o.forNavi),
        cmdline::Choice("--detect", {"settings", "registry"},
                        [&o](size_t i) {
                            o.profile.detection =
                                i == 0 ? husim::Detection::kSettings : husim::Detection::kRegistry;
                        }),
        cmdline::Custom("--windows", "a comma-separated list of the windows in --help",
                        [&o](const std::string& v) { return ParseWindows(v, o); }),
        cmdline::Choice("--screen-size", {"800x480", "1024x600"},
                        [&o](size_t i) {
                            o.screenWidth = i == 0 ? 800 : 1024;
                            o.screenHeight = i == 0 ? 480 : 600;
                        }),
        cmdline::Text("--device-root", "a folder", c.host.deviceRoot),
        cmdline::Text("--runtime-dir", "a folder", c.host.runtimeDir),
        cmdline::Text("--log", "a file", c.logPath),
        cmdline::Text("--trace", "a file", c.host.logFile),
        cmdline::Custom("--command", "a command line",
                        [&c](const std::string& v) { return c.commands.push_back(v), true; }),
        cmdline::Text("--script", "a file", c.script),
        cmdline::Text("--follow", "a file", c.follow),
        cmdline::Flag("--stdin", c.useStdin),
        cmdline::Flag("--profile-only", c.profileOnly),
    };
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine c;
    c.host.headless = true;
    c.unit.players = husim::PlayerTitles();
    const cmdline::Parsed parsed = cmdline::Parse(OptionTable(c), argc, argv);
    if (parsed.outcome == cmdline::Parsed::kHelp) return std::fputs(kUsage, stdout), 0;
    if (parsed.outcome == cmdline::Parsed::kBad)
        return cmdline::Refuse(stderr, "husim", parsed.error);
    plat::HostOptions& host = c.host;
    husim::HeadUnitOptions& options = c.unit;
    std::vector<std::string>& commands = c.commands;
    const std::string &script = c.script, &follow = c.follow, &logPath = c.logPath;
    const bool useStdin = c.useStdin, profileOnly = c.profileOnly;
    if (const std::string why = husim::CheckProfile(options.profile); !why.empty())
        return cmdline::Refuse(stderr, "husim", "profile: " + why);
    if (!script.empty()) {
        std::ifstream in(script);
        if (!in) return Fail("cannot read the script " + script);
        for (std::string line; std::getline(in, line);) commands.push_back(line);
    }
    std::FILE* logFile = logPath.empty() ? stdout : std::fopen(logPath.c_str(), "a");
    if (!logFile) return std::fprintf(stderr, "husim: cannot write %s\n", logPath.c_str()), 3;

    if (!plat::InitHost(host)) return std::fprintf(stderr, "husim: cannot join the desktop\n"), 3;
    std::string error;
    if (!husim::ApplyProfile(options.profile, host.deviceRoot, error)) {
        std::fprintf(stderr, "husim: %s\n", error.c_str());
        plat::ShutdownHost();
        return 3;
    }
    husim::MessageLog log(logFile);
    if (profileOnly) {
        log.Remark("profile written, PRODUCT_TYPE=" +
                   std::to_string(husim::ProductType(options.profile)));
        plat::ShutdownHost();
        return 0;
    }
    husim::CHeadUnit unit(log, options);
    if (!unit.Start()) return std::fprintf(stderr, "husim: cannot create its windows\n"), 3;
    unit.Queue(commands);
    if (!follow.empty()) unit.Follow(follow);
    if (useStdin) {
        std::thread([&unit] {
            for (std::string line; std::getline(std::cin, line);) unit.Queue({line});
        }).detach();
    }
    plat::Msg msg;
    while (plat::GetMessage(msg)) plat::DispatchMessage(msg);
    log.Remark("head unit down");
    plat::ShutdownHost();
    return 0;
}
