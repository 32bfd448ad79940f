// husim: the simulated head unit, beside the trip program on the same desktop.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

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
    "\n"
    "  --profile-only      write the profile into the device root and end\n"
    "  -h, --help          show this help\n"
    "\n"
    "exit status: 0 after quit or a signal, 2 on bad options, 3 when the desktop cannot be\n"
    "joined or the profile cannot be written.\n";

int Fail(const std::string& message) {
    std::fprintf(stderr, "husim: %s\n\n%s", message.c_str(), kUsage);
    return 2;
}

bool ParseInt(const char* text, int lo, int hi, int& out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (*end || v < lo || v > hi) return false;
    out = int(v);
    return true;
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

}  // namespace

int main(int argc, char** argv) {
    plat::HostOptions host = plat::DefaultHostOptions();
    host.headless = true;
    husim::HeadUnitOptions options;
    options.players = husim::PlayerTitles();
    std::vector<std::string> commands;
    std::string script, follow, logPath;
    bool useStdin = false, profileOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        auto take = [&]() { return ++i, v; };
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--vendor") {
            if (!ParseInt(take(), 0, 7, options.profile.vendor)) return Fail("--vendor needs 0-7");
        } else if (arg == "--model") {
            if (!ParseInt(take(), 0, 9, options.profile.model)) return Fail("--model needs 0-9");
        } else if (arg == "--series") {
            if (!ParseInt(take(), 0, 9, options.profile.series)) return Fail("--series needs 0-9");
        } else if (arg == "--fornavi") {
            if (!ParseInt(take(), -1000000, 1000000, options.forNavi))
                return Fail("--fornavi needs a number");
        } else if (arg == "--detect") {
            const char* d = take();
            if (d && !std::strcmp(d, "settings"))
                options.profile.detection = husim::Detection::kSettings;
            else if (d && !std::strcmp(d, "registry"))
                options.profile.detection = husim::Detection::kRegistry;
            else
                return Fail("--detect needs settings or registry");
        } else if (arg == "--windows") {
            if (!v || !ParseWindows(take(), options)) return Fail("--windows: unknown window");
        } else if (arg == "--screen-size") {
            const char* s = take();
            if (!s || (std::strcmp(s, "800x480") && std::strcmp(s, "1024x600")))
                return Fail("--screen-size needs 800x480 or 1024x600");
            options.screenWidth = s[0] == '8' ? 800 : 1024;
            options.screenHeight = s[0] == '8' ? 480 : 600;
        } else if (arg == "--device-root" || arg == "--runtime-dir" || arg == "--log" ||
                   arg == "--trace" || arg == "--command" || arg == "--script" ||
                   arg == "--follow") {
            if (!v) return Fail(arg + " needs a value");
            const std::string value = take();
            if (arg == "--device-root") host.deviceRoot = value;
            if (arg == "--runtime-dir") host.runtimeDir = value;
            if (arg == "--log") logPath = value;
            if (arg == "--trace") host.logFile = value;
            if (arg == "--command") commands.push_back(value);
            if (arg == "--script") script = value;
            if (arg == "--follow") follow = value;
        } else if (arg == "--stdin") {
            useStdin = true;
        } else if (arg == "--profile-only") {
            profileOnly = true;
        } else {
            return Fail("unknown option " + arg);
        }
    }
    if (const std::string why = husim::CheckProfile(options.profile); !why.empty())
        return Fail("profile: " + why);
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
