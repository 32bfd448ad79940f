#include "ui/SkinImage.h"

#include <algorithm>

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
    ForgetFile();
}

bool CSkinImageSet::Load(plat::WStringView fileName) {
    const bool bLoaded = Read(fileName);
    DecodeRead([](int) { return true; });
    ForgetFile();
    return bLoaded;
}

bool CSkinImageSet::LoadBytes(const uint8_t* bytes, size_t size) {
    const bool bLoaded = ReadBytes(bytes, size);
    DecodeRead([](int) { return true; });
    ForgetFile();
    return bLoaded;
}

bool CSkinImageSet::Read(plat::WStringView fileName) {
    Clear();
    m_strPath = plat::GetModuleFolder() + u"\\" + plat::WString(fileName);
    const auto status = plat::GetFileStatus(m_strPath);
    plat::File file;
    if (!status || status->isDirectory || !file.Open(m_strPath, plat::File::Mode::Read))
        return false;
    // A file that shrank since its size was asked is read as far as it goes.
    m_file.resize(size_t(status->size));
    m_file.resize(file.Read(m_file.data(), m_file.size()));
    return Index();
}

bool CSkinImageSet::ReadBytes(const uint8_t* bytes, size_t size) {
    Clear();
    m_strPath.clear();
    if (bytes != nullptr) m_file.assign(bytes, bytes + size);
    return Index();
}

// The entries of m_file in file order. A size beyond the end of the file is never trusted:
// that entry and the rest are missing.
bool CSkinImageSet::Index() {
    const size_t size = m_file.size();
    if (size < 2) return false;
    const uint32_t count = ReadLe(m_file.data(), 2);
    size_t at = 2;
    for (uint32_t entry = 0; entry < count; ++entry) {
        if (size - at < 4) break;
        const uint32_t entrySize = ReadLe(m_file.data() + at, 4);
        at += 4;
        if (entrySize > size - at) break;
        m_entries.push_back({at, entrySize, false});
        at += entrySize;
    }
    return !m_entries.empty() && m_entries[0].size > kMinFirstImageSize;
}

void CSkinImageSet::DecodeRead(const std::function<bool(int position)>& wanted) {
    // Beyond kMaxImages entries, which pictures the set holds depends on all before them.
    const bool bWhole = m_entries.size() > size_t(kMaxImages);
    for (size_t position = 0; position < m_entries.size(); ++position) {
        Entry& entry = m_entries[position];
        if (entry.bTried || (!bWhole && !wanted(int(position)))) continue;
        entry.bTried = true;
        Decode(m_file.data() + entry.offset, entry.size, int(position));
    }
}

void CSkinImageSet::ForgetFile() {
    m_file.clear();
    m_file.shrink_to_fit();
    m_entries.clear();
    m_entries.shrink_to_fit();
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
