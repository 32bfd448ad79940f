#include "Generate.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>

#include "ContactSheet.h"
#include "Png.h"
#include "SkinFile.h"
#include "SkinRender.h"
#include "Text.h"

namespace skingen {
namespace {

struct Job {
    ui::SkinId skin;
    ui::Res res;
    // Results.
    bool bOk = false;
    std::string strError;
    std::vector<SheetTile> tiles;
};

std::string JoinPath(const std::string& dir, const std::string& name) {
    return (std::filesystem::path(dir) / name).string();
}

bool DumpPngs(const RenderedSkin& rendered, const std::string& dir, std::string& error) {
    std::string stem = ui::SkinFileName(rendered.skin, rendered.res);
    stem = stem.substr(0, stem.size() - 4);  // without ".bin"
    for (size_t i = 0; i < rendered.images.size(); ++i) {
        if (rendered.catalogue[i].role == ui::ImageRole::Unused) continue;
        std::string png;
        char name[32];
        std::snprintf(name, sizeof name, "_%02zu.png", i);
        if (!EncodePng(rendered.images[i], 6, png) ||
            !WriteFileAtomic(JoinPath(dir, stem + name), png, error))
            return false;
    }
    return true;
}

// Renders, encodes and writes one skin file.
void RunJob(Job& job, const GenerateOptions& options, TextPainter& text) {
    RenderedSkin rendered = RenderSkin(job.skin, job.res, text);
    if (!options.strOutDir.empty()) {
        std::string bytes;
        if (!EncodeSkinFile(rendered, bytes, job.strError)) return;
        std::string path = JoinPath(options.strOutDir, ui::SkinFileName(job.skin, job.res));
        if (!WriteFileAtomic(path, bytes, job.strError)) return;
    }
    if (!options.strPngDir.empty() && !DumpPngs(rendered, options.strPngDir, job.strError)) return;
    if (!options.strContactSheet.empty()) job.tiles = TilesOf(rendered);
    job.bOk = true;
}

bool MakeDir(const std::string& dir, std::ostream& err) {
    if (dir.empty()) return true;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) err << "skingen: cannot create " << dir << ": " << ec.message() << "\n";
    return !ec;
}

bool WriteSheet(std::vector<Job>& jobs, const FontFiles& fonts, const std::string& path,
                std::ostream& err) {
    std::vector<SheetRow> rows;
    for (Job& job : jobs) {
        if (rows.empty() || rows.back().strTitle != ui::SkinRowOf(job.skin).pszName)
            rows.push_back({ui::SkinRowOf(job.skin).pszName, {}});
        for (SheetTile& tile : job.tiles) rows.back().tiles.push_back(std::move(tile));
    }
    TextPainter text;
    std::string png, error;
    if (!text.Open(fonts) || !EncodePng(MakeContactSheet(rows, text), 6, png) ||
        !WriteFileAtomic(path, png, error)) {
        err << "skingen: cannot write the contact sheet " << path << " " << error << "\n";
        return false;
    }
    return true;
}

}  // namespace

int Generate(const GenerateOptions& options, std::ostream& out, std::ostream& err) {
    auto start = std::chrono::steady_clock::now();
    FontFiles fonts = FindKoreanFont();
    if (fonts.strBold.empty() || fonts.strRegular.empty()) {
        err << "skingen: fontconfig finds no font with Korean coverage (lang \"ko\")\n";
        return kExitFailed;
    }
    if (!MakeDir(options.strOutDir, err) || !MakeDir(options.strPngDir, err)) return kExitFailed;
    if (!options.strContactSheet.empty() &&
        !MakeDir(std::filesystem::path(options.strContactSheet).parent_path().string(), err))
        return kExitFailed;

    std::vector<Job> jobs;
    std::vector<ui::SkinId> skins = options.skins;
    if (skins.empty())
        for (const ui::SkinRow& row : ui::AllSkins()) skins.push_back(row.id);
    for (ui::SkinId skin : skins)
        for (ui::Res res : ui::kAllRes) jobs.push_back({skin, res});

    int nThreads = options.nJobs > 0 ? options.nJobs : int(std::thread::hardware_concurrency());
    nThreads = std::clamp(nThreads, 1, int(jobs.size()));
    std::atomic<size_t> nNext{0};
    std::atomic<int> nDone{0};
    std::mutex outMutex;
    auto worker = [&] {
        TextPainter text;
        bool bFont = text.Open(fonts);
        for (size_t i = nNext++; i < jobs.size(); i = nNext++) {
            Job& job = jobs[i];
            if (bFont)
                RunJob(job, options, text);
            else
                job.strError = "cannot open font " + fonts.strBold;
            std::lock_guard<std::mutex> lock(outMutex);
            int n = ++nDone;
            std::string name = ui::SkinFileName(job.skin, job.res);
            if (!job.bOk)
                err << "skingen: " << name << " failed: " << job.strError << "\n";
            else if (!options.bQuiet)
                out << "skingen: [" << n << "/" << jobs.size() << "] " << name << "\n";
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < nThreads; ++t) threads.emplace_back(worker);
    for (std::thread& t : threads) t.join();

    bool bOk = std::all_of(jobs.begin(), jobs.end(), [](const Job& j) { return j.bOk; });
    if (bOk && !options.strContactSheet.empty())
        bOk = WriteSheet(jobs, fonts, options.strContactSheet, err);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!options.bQuiet && bOk) {
        out << "skingen: " << jobs.size() << " skin files";
        if (!options.strOutDir.empty()) out << " in " << options.strOutDir;
        out << ", " << nThreads << " threads, " << int(seconds * 1000) << " ms\n";
    }
    return bOk ? kExitOk : kExitFailed;
}

}  // namespace skingen
