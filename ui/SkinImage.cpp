#include "ui/SkinImage.h"

#include <algorithm>
#include <cstring>

#include "platform/Files.h"
#include "platform/Imaging.h"
#include "ui/Blend.h"

bool CSkinImage::Decode(const uint8_t* bytes, size_t length) {
    Release();
    if (bytes == nullptr || length == 0) return false;
    plat::DecodedImage image;
    if (!plat::DecodeImage(bytes, length, image)) return false;
    m_nWidth = image.width;
    m_nHeight = image.height;
    m_pixels = std::move(image.pixels);
    m_bLoaded = true;
    return true;
}

void CSkinImage::Release() {
    m_bLoaded = false;
    m_nWidth = m_nHeight = 0;
    m_pixels.clear();
    m_pixels.shrink_to_fit();
}

void CSkinImage::Draw(plat::Surface* surface, int x, int y) const {
    if (surface == nullptr || !surface->IsValid() || !m_bLoaded) return;
    // The visible part in surface coordinates; 64 bits so that far-off positions cannot wrap.
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(int64_t(x) + m_nWidth, surface->Width());
    const int64_t bottom = std::min<int64_t>(int64_t(y) + m_nHeight, surface->Height());
    if (left >= right || top >= bottom) return;
    const int count = int(right - left);
    for (int64_t row = top; row < bottom; ++row) {
        const uint32_t* src = m_pixels.data() + size_t(row - y) * size_t(m_nWidth) + (left - x);
        BlendRow(surface->Row(int(row)) + left, src, count);
    }
}

namespace {

uint32_t ReadLe(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

}  // namespace

void CSkinImageSet::Clear() {
    for (int i = 0; i < m_nImageCount; ++i) m_images[size_t(i)].Release();
    m_nImageCount = 0;
}

namespace {

// A skin file's bytes already in memory, read as the file is.
class MemorySource {
public:
    MemorySource(const uint8_t* bytes, size_t size) : m_pBytes(bytes), m_nSize(size) {}
    size_t Read(void* out, size_t count) {
        const size_t n = count < m_nSize - m_nAt ? count : m_nSize - m_nAt;
        if (n > 0) std::memcpy(out, m_pBytes + m_nAt, n);
        m_nAt += n;
        return n;
    }

private:
    const uint8_t* m_pBytes;
    size_t m_nSize;
    size_t m_nAt = 0;
};

}  // namespace

bool CSkinImageSet::Load(plat::WStringView fileName) {
    Clear();
    m_strPath = plat::GetModuleFolder() + u"\\" + plat::WString(fileName);
    const auto status = plat::GetFileStatus(m_strPath);
    plat::File file;
    if (!status || status->isDirectory || !file.Open(m_strPath, plat::File::Mode::Read))
        return false;
    return LoadFrom(file, status->size);
}

bool CSkinImageSet::LoadBytes(const uint8_t* bytes, size_t size) {
    Clear();
    m_strPath.clear();
    MemorySource source(bytes, bytes ? size : 0);
    return LoadFrom(source, bytes ? size : 0);
}

template <class Source>
bool CSkinImageSet::LoadFrom(Source& source, uint64_t size) {
    uint8_t field[4];
    if (source.Read(field, 2) != 2) return false;
    const uint32_t count = ReadLe(field, 2);
    uint64_t left = size > 2 ? size - 2 : 0;  // bytes not read yet
    bool firstLarge = false;
    std::vector<uint8_t> bytes;
    for (uint32_t entry = 0; entry < count && m_nImageCount < kMaxImages; ++entry) {
        if (left < 4 || source.Read(field, 4) != 4) break;
        left -= 4;
        const uint32_t entrySize = ReadLe(field, 4);
        // A size beyond the end of the file is never allocated: this entry and the rest are
        // missing.
        if (entrySize > left) break;
        bytes.resize(entrySize);
        if (entrySize > 0 && source.Read(bytes.data(), entrySize) != entrySize) break;
        left -= entrySize;
        if (entry == 0) firstLarge = entrySize > kMinFirstImageSize;
        Decode(bytes.data(), entrySize, int(entry));
    }
    return firstLarge;
}

bool CSkinImageSet::Decode(const uint8_t* bytes, size_t length, int position) {
    if (position < 0 || m_nImageCount >= kMaxImages) return false;
    CSkinImage& slot = m_images[size_t(m_nImageCount)];
    if (!slot.Decode(bytes, length)) return false;
    m_positions[size_t(m_nImageCount)] = position;
    ++m_nImageCount;
    return true;
}

void CSkinImageSet::ReleasePictures(const std::function<bool(int position)>& unused) {
    for (int i = 0; i < m_nImageCount; ++i)
        if (unused(m_positions[size_t(i)])) m_images[size_t(i)].Release();
}

const CSkinImage* CSkinImageSet::Find(int position) const {
    // Newest first: a position decoded twice maps to its latest picture.
    for (int i = m_nImageCount - 1; i >= 0; --i)
        if (m_positions[size_t(i)] == position) return &m_images[size_t(i)];
    return nullptr;
}

void DrawImage(const CSkinImageSet& images, plat::Surface* surface, int position, int x, int y) {
    if (const CSkinImage* image = images.Find(position)) image->Draw(surface, x, y);
}
