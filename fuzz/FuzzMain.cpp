// A driver for the fuzz targets when no fuzzer links its own main: runs the target over every
// file named on the command line (a folder stands for the files in it, such as a target's
// seed corpus), and over `--random N` pseudo-random inputs (fixed seed, so a failure
// repeats). Exits non-zero only when a target crashes, which a sanitizer build reports.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void RunFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Returns the number of files run.
size_t RunPath(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) {
        RunFile(path);
        return 1;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(path, error))
        if (entry.is_regular_file(error)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) RunFile(file);
    return files.size();
}

void RunRandom(long count) {
    std::mt19937 random(12345);
    std::vector<uint8_t> input;
    for (long i = 0; i < count; ++i) {
        input.resize(random() % 2048);
        // Mostly small values so markers, digits and separators turn up often.
        for (uint8_t& b : input)
            b = uint8_t(random() % 4 == 0 ? random() : "\xCB\xBC=:0159AF\n\r"[random() % 12]);
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
}

}  // namespace

int main(int argc, char** argv) {
    long random = 0;
    size_t files = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf(
                "usage: %s [--random N] [FILE or FOLDER]...\n"
                "Runs the fuzz target over the files and N pseudo-random inputs.\n"
                "Exit status 0; a crash ends the program as the sanitizers report.\n",
                argv[0]);
            return 0;
        }
        if (std::strcmp(argv[i], "--random") == 0 && i + 1 < argc) {
            random = std::strtol(argv[++i], nullptr, 10);
            continue;
        }
        files += RunPath(argv[i]);
    }
    RunRandom(random);
    std::printf("%zu files and %ld pseudo-random inputs run\n", files, random);
    return 0;
}
