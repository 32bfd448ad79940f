// fwgen: makes the stand-in firmware images, as HEX files to look at or as the C++ source the
// build compiles into the program as its "FIRMWARE" resources.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ResourceSource.h"
#include "StandInImages.h"
#include "cmdline/CommandLine.h"

namespace {

const char kUsage[] =
    "usage: fwgen --source FILE     write the images as a C++ source of firmware resources\n"
    "       fwgen --hex-dir FOLDER  write each image as FOLDER/<name>.hex\n"
    "       fwgen --rc FOLDER       the HEX files and FOLDER/FirmwareImages.rc, the resource\n"
    "                               script lines that make them \"FIRMWARE\" resources\n"
    "       fwgen --list            list the images (resource id, file, version, bytes)\n"
    "       fwgen --help\n"
    "The images are stand-ins made from a fixed table: valid Intel HEX with CR LF line ends,\n"
    "the same bytes on every run. The first 16 bytes of program flash are the version block:\n"
    "\"TRFW\", version and resource id (16-bit little-endian each), then 0xFF.\n"
    "Do not put the HEX files beside the program in a device root: a file there is used in\n"
    "place of the resource and deleted after the update.\n"
    "exit status: 0 done, 1 when a file cannot be written, 2 on bad options.\n";

// Writes only when the content differs, so the build does not recompile an unchanged source.
bool WriteIfChanged(const std::string& path, const std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (old == text) return true;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out.flush());
}

// The argument is unused: every job takes a path.
int List(const std::string&) {
    for (const fwgen::StandInImage& image : fwgen::StandInImages()) {
        std::printf("%d %s %u %zu\n", image.nResourceId, image.pszFileName,
                    unsigned(image.nVersion), fwgen::MakeHexText(image).size());
    }
    return 0;
}

int WriteHexFiles(const std::string& folder) {
    for (const fwgen::StandInImage& image : fwgen::StandInImages()) {
        std::string path = folder + "/" + image.pszFileName;
        if (!WriteIfChanged(path, fwgen::MakeHexText(image))) {
            std::fprintf(stderr, "fwgen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

// One line per image: "<id> FIRMWARE \"<file>\"", for a resource script to include.
int WriteResourceScript(const std::string& folder) {
    if (int rc = WriteHexFiles(folder)) return rc;
    std::string text = "// Made by fwgen: the stand-in images as \"FIRMWARE\" resources.\r\n";
    for (const fwgen::StandInImage& image : fwgen::StandInImages())
        text += std::to_string(image.nResourceId) + " FIRMWARE \"" + image.pszFileName + "\"\r\n";
    const std::string path = folder + "/FirmwareImages.rc";
    if (!WriteIfChanged(path, text)) {
        std::fprintf(stderr, "fwgen: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}

int WriteSource(const std::string& path) {
    if (WriteIfChanged(path, fwgen::MakeResourceSource())) return 0;
    std::fprintf(stderr, "fwgen: cannot write %s\n", path.c_str());
    return 1;
}

// The one thing to do, and where.
struct Job {
    int (*run)(const std::string&) = nullptr;
    std::string where;
    int nGiven = 0;
};

cmdline::Option JobOption(const char* name, const char* accepts, int (*run)(const std::string&),
                          Job& job) {
    return cmdline::Text(name, accepts, [&job, run](const std::string& v) {
        job = {run, v, job.nGiven + 1};
    });
}

// One row per option, with what its value may be.
std::vector<cmdline::Option> OptionTable(Job& job) {
    return {
        JobOption("--source", "a file", WriteSource, job),
        JobOption("--hex-dir", "a folder", WriteHexFiles, job),
        JobOption("--rc", "a folder", WriteResourceScript, job),
        cmdline::Flag("--list",
                      [&job] {
                          job = {List, "", job.nGiven + 1};
                      }),
    };
}

}  // namespace

int main(int argc, char** argv) {
    Job job;
    const cmdline::Parsed parsed = cmdline::Parse(OptionTable(job), argc, argv);
    if (parsed.outcome == cmdline::Parsed::kHelp) return std::fputs(kUsage, stdout), 0;
    if (parsed.outcome == cmdline::Parsed::kBad)
        return cmdline::Refuse(stderr, "fwgen", parsed.error);
    if (job.nGiven != 1)
        return cmdline::Refuse(stderr, "fwgen", "give one of --source, --hex-dir, --rc and --list");
    return job.run(job.where);
}
