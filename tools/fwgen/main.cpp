// fwgen: makes the stand-in firmware images, as HEX files to look at or as the C++ source the
// build compiles into the program as its "FIRMWARE" resources.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "ResourceSource.h"
#include "StandInImages.h"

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
    "place of the resource and deleted after the update.\n";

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

int List() {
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

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) return List();
    if (argc == 3 && std::strcmp(argv[1], "--hex-dir") == 0) return WriteHexFiles(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--rc") == 0) return WriteResourceScript(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--source") == 0) {
        if (!WriteIfChanged(argv[2], fwgen::MakeResourceSource())) {
            std::fprintf(stderr, "fwgen: cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    std::fputs(kUsage, stderr);
    return 2;
}
