// One image format's decoder through the platform's decode entry point. The build names the
// format (TRIP_FUZZ_IMAGE_SIGNATURE): inputs are put behind its signature, so every one of
// them reaches that decoder and not only the format detection.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/Imaging.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static constexpr char kSignature[] = TRIP_FUZZ_IMAGE_SIGNATURE;
    constexpr size_t kSignatureBytes = sizeof kSignature - 1;
    static std::vector<uint8_t> input;
    // Seeds carry the signature already; others get it.
    const bool signed_ =
        size >= kSignatureBytes && std::memcmp(data, kSignature, kSignatureBytes) == 0;
    input.assign(kSignature, kSignature + (signed_ ? 0 : kSignatureBytes));
    input.insert(input.end(), data, data + size);
    plat::DecodedImage image;
    plat::DecodeImage(input.data(), input.size(), image);
    return 0;
}
