#include "mcusim/PagePicture.h"

namespace mcusim {

namespace {

bool InPicture(int page, int column) {
    return page >= 0 && page < CPagePicture::kPages && column >= 0 && column < CPagePicture::kWidth;
}

}  // namespace

uint8_t CPagePicture::Byte(int page, int column) const {
    return InPicture(page, column) ? m_bytes[page * kWidth + column] : 0;
}

void CPagePicture::SetByte(int page, int column, uint8_t value) {
    if (InPicture(page, column)) m_bytes[page * kWidth + column] = value;
}

uint8_t CPagePicture::At(int offset) const {
    return offset >= 0 && offset < kSize ? m_bytes[offset] : 0;
}

void CPagePicture::SetAt(int offset, uint8_t value) {
    if (offset >= 0 && offset < kSize) m_bytes[offset] = value;
}

bool CPagePicture::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return false;
    return (m_bytes[(y / 8) * kWidth + x] >> (y % 8)) & 1;
}

void CPagePicture::SetPixel(int x, int y, bool lit) {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
    uint8_t& b = m_bytes[(y / 8) * kWidth + x];
    const uint8_t bit = uint8_t(1u << (y % 8));
    b = lit ? uint8_t(b | bit) : uint8_t(b & ~bit);
}

void CPagePicture::FillBox(int x0, int y0, int x1, int y1, bool lit) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) SetPixel(x, y, lit);
}

}  // namespace mcusim
