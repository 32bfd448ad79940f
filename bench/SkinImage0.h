// Benchmark support: image 0 of a skin file's bytes (a count, then each image's 32-bit size
// and bytes, little-endian), the full-screen background whose decode is the start-up baseline.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace benchsupport {

// The bytes of image 0, or empty when the file is too short to hold it.
inline std::string_view SkinImage0(const std::string& file) {
    constexpr size_t kCountBytes = 2, kSizeBytes = 4;
    if (file.size() < kCountBytes + kSizeBytes) return {};
    uint32_t size = 0;
    for (size_t i = 0; i < kSizeBytes; ++i)
        size |= uint32_t(uint8_t(file[kCountBytes + i])) << (8 * i);
    const size_t at = kCountBytes + kSizeBytes;
    if (uint64_t(size) > file.size() - at) return {};
    return std::string_view(file).substr(at, size);
}

}  // namespace benchsupport
