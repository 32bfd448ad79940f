#include "SkinFile.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Png.h"

namespace skingen {
namespace {

constexpr int kPngLevel = 6;

void PutLe(std::string& out, uint32_t v, int nBytes) {
    for (int i = 0; i < nBytes; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

}  // namespace

std::string PackContainer(const std::vector<std::string>& images) {
    std::string out;
    PutLe(out, uint32_t(images.size()), 2);
    for (const std::string& image : images) {
        PutLe(out, uint32_t(image.size()), 4);
        out += image;
    }
    return out;
}

bool EncodeSkinFile(const RenderedSkin& rendered, std::string& out, std::string& error) {
    if (rendered.images.empty() || rendered.images.size() > 0xFFFF) {
        error = "no images";
        return false;
    }
    std::vector<std::string> encoded(rendered.images.size());
    for (size_t i = 0; i < rendered.images.size(); ++i) {
        if (!EncodePng(rendered.images[i], kPngLevel, encoded[i])) {
            error = "PNG encoding failed for image " + std::to_string(i);
            return false;
        }
    }
    // A small first image (the glyph strip of some skins) is stored uncompressed to stay
    // above the size the program requires of it.
    if (encoded[0].size() < kMinFirstImageBytes) EncodePng(rendered.images[0], 0, encoded[0]);
    if (encoded[0].size() < kMinFirstImageBytes) {
        error = "first image too small (" + std::to_string(encoded[0].size()) + " bytes)";
        return false;
    }
    out = PackContainer(encoded);
    return true;
}

bool WriteFileAtomic(const std::string& path, const std::string& bytes, std::string& error) {
    std::string temp = path + ".tmp" + std::to_string(getpid());
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        if (!file.write(bytes.data(), std::streamsize(bytes.size())) || !file.flush()) {
            error = "cannot write " + temp;
            std::remove(temp.c_str());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        error = "cannot rename " + temp + ": " + ec.message();
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace skingen
