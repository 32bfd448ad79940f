// The skin generator's run: renders the chosen skins at both resolutions on worker threads,
// writes NAME_800.bin and NAME_1024.bin into the output folder, optionally a contact sheet
// and every image as a PNG of its own, and reports one progress line per file. Blocks until
// everything is written; call from one thread at a time.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "ui/SkinTables.h"

namespace skingen {

struct GenerateOptions {
    std::string strOutDir;          // empty: write no skin files
    std::vector<ui::SkinId> skins;  // empty: every skin of the tables
    std::string strContactSheet;    // empty: none
    std::string strPngDir;          // empty: none; else every image as NAME_RES_NN.png
    int nJobs = 0;                  // 0: one per hardware thread
    bool bQuiet = false;            // no progress lines
};

enum ExitCode : int { kExitOk = 0, kExitFailed = 1, kExitUsage = 2 };

// Returns kExitOk or kExitFailed (a message on `err` says why).
int Generate(const GenerateOptions& options, std::ostream& out, std::ostream& err);

}  // namespace skingen
