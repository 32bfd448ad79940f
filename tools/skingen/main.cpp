// skingen: writes the trip window's skin files (NAME_800.bin, NAME_1024.bin) from the skin and
// layout tables of ui/, so every button is drawn where its touch rectangle is.
#include <iostream>
#include <string>
#include <vector>

#include "Generate.h"
#include "cmdline/CommandLine.h"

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

std::vector<std::string> SkinNames() {
    std::vector<std::string> names;
    for (const ui::SkinRow& row : ui::AllSkins()) names.push_back(row.pszName);
    return names;
}

// One row per option, with what its value may be.
std::vector<cmdline::Option> OptionTable(skingen::GenerateOptions& o, bool& bOut) {
    return {
        cmdline::Text("--out", "a folder",
                      [&o, &bOut](const std::string& v) { o.strOutDir = v, bOut = true; }),
        cmdline::Choice("--skin", SkinNames(),
                        [&o](size_t i) { o.skins.push_back(ui::AllSkins()[i].id); }),
        cmdline::Text("--contact-sheet", "a file", o.strContactSheet),
        cmdline::Text("--png-dir", "a folder", o.strPngDir),
        cmdline::Number("--jobs", 1, 256, o.nJobs),
        cmdline::Flag("--quiet", o.bQuiet),
    };
}

}  // namespace

int main(int argc, char** argv) {
    skingen::GenerateOptions options;
    bool bOut = false;
    const cmdline::Parsed parsed = cmdline::Parse(OptionTable(options, bOut), argc, argv);
    if (parsed.outcome == cmdline::Parsed::kHelp) return std::cout << kUsage, skingen::kExitOk;
    if (parsed.outcome == cmdline::Parsed::kBad)
        return cmdline::Refuse(stderr, "skingen", parsed.error);
    if (!bOut && options.strContactSheet.empty() && options.strPngDir.empty())
        options.strOutDir.assign(1, '.');
    return skingen::Generate(options, std::cout, std::cerr);
}
