// Reading a text file line by line as UTF-16, the way the target's wide text streams read a
// file opened in text mode: UTF-8, or UTF-16 of either byte order after its byte-order mark.
#include "platform/Files.h"

namespace plat {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr size_t kMaxSequence = 4;  // longest UTF-8 sequence
constexpr size_t kChunk = 4096;

// Decodes one UTF-8 sequence at the start of `bytes` and sets `length` to the bytes it
// takes. An invalid or cut-off sequence yields U+FFFD for one byte, as plat::FromUtf8 does.
char32_t DecodeOne(std::string_view bytes, size_t& length) {
    length = 1;
    const auto b0 = uint8_t(bytes[0]);
    if (b0 < 0x80) return b0;
    const int extra = b0 >= 0xF0 && b0 < 0xF5   ? 3
                      : b0 >= 0xE0 && b0 < 0xF0 ? 2
                      : b0 >= 0xC2 && b0 < 0xE0 ? 1
                                                : -1;
    if (extra < 0 || size_t(extra) >= bytes.size()) return kReplacement;
    char32_t c = b0 & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const auto b = uint8_t(bytes[size_t(k)]);
        if ((b & 0xC0) != 0x80) return kReplacement;
        c = (c << 6) | (b & 0x3F);
    }
    constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (c < kMinimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return kReplacement;
    length = size_t(extra) + 1;
    return c;
}

// Decodes one UTF-16 character at the start of `bytes` (little-endian unless `bigEndian`) and
// sets `length` to the bytes it takes. A lone half of a pair, or an odd last byte, reads as
// U+FFFD.
char32_t DecodeOneUtf16(std::string_view bytes, bool bigEndian, size_t& length) {
    auto unit = [&](size_t at) {
        const auto a = uint8_t(bytes[at]), b = uint8_t(bytes[at + 1]);
        return char32_t(bigEndian ? (a << 8 | b) : (b << 8 | a));
    };
    length = bytes.size() < 2 ? 1 : 2;
    if (bytes.size() < 2) return kReplacement;
    const char32_t first = unit(0);
    if (first < 0xD800 || first >= 0xE000) return first;
    if (first >= 0xDC00 || bytes.size() < 4) return kReplacement;
    const char32_t second = unit(2);
    if (second < 0xDC00 || second >= 0xE000) return kReplacement;
    length = 4;
    return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
}

}  // namespace

// The byte-order mark tells the encoding; without one the text is UTF-8.
void TextReader::TakeByteOrderMark() {
    m_encoding = Encoding::kUtf8;
    if (m_pending.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        m_nPos = 3;
    } else if (m_pending.compare(0, 2, "\xFF\xFE") == 0) {
        m_encoding = Encoding::kUtf16Le;
        m_nPos = 2;
    } else if (m_pending.compare(0, 2, "\xFE\xFF") == 0) {
        m_encoding = Encoding::kUtf16Be;
        m_nPos = 2;
    }
}

bool TextReader::Open(WStringView path) {
    Close();
    if (!m_file.Open(path, File::Mode::Read)) return false;
    Fill(3);
    TakeByteOrderMark();
    return true;
}

void TextReader::OpenBytes(std::string bytes) {
    Close();
    m_pending = std::move(bytes);
    m_bEnd = true;
    m_bInMemory = true;
    TakeByteOrderMark();
}

char32_t TextReader::DecodeAt(size_t pos, size_t& length) const {
    const std::string_view bytes = std::string_view(m_pending).substr(pos);
    if (m_encoding == Encoding::kUtf8) return DecodeOne(bytes, length);
    return DecodeOneUtf16(bytes, m_encoding == Encoding::kUtf16Be, length);
}

void TextReader::Close() {
    m_file.Close();
    m_pending.clear();
    m_nPos = 0;
    m_chLowHalf = 0;
    m_bEnd = false;
    m_bInMemory = false;
    m_encoding = Encoding::kUtf8;
}

bool TextReader::Eof() const {
    return m_bEnd && m_nPos == m_pending.size() && m_chLowHalf == 0;
}

// Makes at least `count` bytes available unless the file ends first.
void TextReader::Fill(size_t count) {
    while (m_pending.size() - m_nPos < count && !m_bEnd) {
        m_pending.erase(0, m_nPos);
        m_nPos = 0;
        char buffer[kChunk];
        const size_t n = m_file.Read(buffer, sizeof buffer);
        m_pending.append(buffer, n);
        if (n < sizeof buffer) m_bEnd = true;  // end of file or a read error
    }
}

bool TextReader::ReadLine(WString& line, size_t maxChars) {
    line.clear();
    if ((!m_file.IsOpen() && !m_bInMemory) || maxChars < 2) return false;
    const size_t limit = maxChars - 1;
    if (m_chLowHalf != 0) {
        line += m_chLowHalf;
        m_chLowHalf = 0;
    }
    while (line.size() < limit && (line.empty() || line.back() != u'\n')) {
        Fill(kMaxSequence);
        if (m_nPos == m_pending.size()) break;
        size_t length = 0;
        char32_t c = DecodeAt(m_nPos, length);
        // Text mode: CR LF reads as LF.
        if (c == u'\r' && m_nPos + length < m_pending.size()) {
            size_t next = 0;
            if (DecodeAt(m_nPos + length, next) == u'\n') {
                m_nPos += length;
                c = DecodeAt(m_nPos, length);
            }
        }
        if (c < 0x10000) {
            line += char16_t(c);
        } else if (line.size() + 2 <= limit || line.empty()) {
            const char32_t v = c - 0x10000;
            line += char16_t(0xD800 + (v >> 10));
            const char16_t low = char16_t(0xDC00 + (v & 0x3FF));
            if (line.size() < limit)
                line += low;
            else
                m_chLowHalf = low;  // only a 1-character read splits a pair
        } else {
            break;  // the pair comes whole with the next read
        }
        m_nPos += length;
    }
    return !line.empty();
}

}  // namespace plat
