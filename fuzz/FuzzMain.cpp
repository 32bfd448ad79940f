// A driver for the fuzz targets when no fuzzer links its own main: runs the target over every
// file named on the command line, or over `--random N` pseudo-random inputs (fixed seed, so a
// failure repeats). Exits non-zero only when a target crashes, which a sanitizer build reports.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--random") == 0) {
        const long count = std::strtol(argv[2], nullptr, 10);
        std::mt19937 random(12345);
        std::vector<uint8_t> input;
        for (long i = 0; i < count; ++i) {
            input.resize(random() % 2048);
            // Mostly small values so markers, digits and separators turn up often.
            for (uint8_t& b : input)
                b = uint8_t(random() % 4 == 0 ? random() : "\xCB\xBC=:0159AF\n\r"[random() % 12]);
            LLVMFuzzerTestOneInput(input.data(), input.size());
        }
        std::printf("%ld inputs run\n", count);
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    return 0;
}
