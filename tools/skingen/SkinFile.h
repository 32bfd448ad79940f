// The skin file container: a 16-bit image count, then per image a 32-bit size and the image's
// bytes, all little-endian, with no header, magic or checksum. Encodes a rendered skin into it
// (PNG per image) and writes files atomically (temporary name, then rename), so a build that
// is interrupted never leaves half a skin behind. Any thread; file writes block.
#pragma once

#include <string>
#include <vector>

#include "SkinRender.h"

namespace skingen {

// The program refuses a skin file whose first image is 2000 bytes or smaller.
constexpr size_t kMinFirstImageBytes = 2001;

// Encodes every image and packs the container. False (with `error` set) when encoding fails
// or the first image cannot be made larger than 2000 bytes.
bool EncodeSkinFile(const RenderedSkin& rendered, std::string& out, std::string& error);

// Packs already encoded images.
std::string PackContainer(const std::vector<std::string>& images);

bool WriteFileAtomic(const std::string& path, const std::string& bytes, std::string& error);

}  // namespace skingen
