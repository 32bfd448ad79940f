// skingen: writes the trip window's skin files (NAME_800.bin, NAME_1024.bin) from the skin and
// layout tables of ui/, so every button is drawn where its touch rectangle is.
#include <cstdlib>
#include <iostream>
#include <string_view>

#include "Generate.h"

namespace {

constexpr const char* kUsage =
    "usage: skingen [--out DIR] [--skin NAME]... [--contact-sheet FILE] [--png-dir DIR]\n"
    "               [--jobs N] [--quiet] [--help]\n"
    "\n"
    "Writes the trip window's skin files NAME_800.bin and NAME_1024.bin.\n"
    "  --out DIR            folder for the skin files (default: the current folder,\n"
    "                       or none when only --contact-sheet or --png-dir is given)\n"
    "  --skin NAME          make only this skin (repeatable); default: every skin\n"
    "  --contact-sheet FILE write a PNG with every generated skin, scaled down and labelled\n"
    "  --png-dir DIR        also write every image of every skin as a PNG of its own\n"
    "  --jobs N             worker threads (default: one per hardware thread)\n"
    "  --quiet              no progress lines\n"
    "Exit codes: 0 done, 1 a skin could not be made or written, 2 bad arguments.\n";

int BadUsage(std::string_view message) {
    std::cerr << "skingen: " << message << "\n" << kUsage;
    return skingen::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    skingen::GenerateOptions options;
    bool bOut = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return skingen::kExitOk;
        } else if (arg == "--quiet") {
            options.bQuiet = true;
        } else if (arg == "--out" || arg == "--skin" || arg == "--contact-sheet" ||
                   arg == "--png-dir" || arg == "--jobs") {
            const char* v = value();
            if (!v || !*v) return BadUsage(std::string(arg) + " needs a value");
            if (arg == "--out") {
                options.strOutDir = v;
                bOut = true;
            } else if (arg == "--skin") {
                auto skin = ui::SkinByName(v);
                if (!skin) return BadUsage(std::string("unknown skin ") + v);
                options.skins.push_back(*skin);
            } else if (arg == "--contact-sheet") {
                options.strContactSheet = v;
            } else if (arg == "--png-dir") {
                options.strPngDir = v;
            } else {
                char* end = nullptr;
                long n = std::strtol(v, &end, 10);
                if (*end || n < 1 || n > 256) return BadUsage("--jobs needs a number 1..256");
                options.nJobs = int(n);
            }
        } else {
            return BadUsage(std::string("unknown argument ") + std::string(arg));
        }
    }
    if (!bOut && options.strContactSheet.empty() && options.strPngDir.empty())
        options.strOutDir = ".";
    return skingen::Generate(options, std::cout, std::cerr);
}
