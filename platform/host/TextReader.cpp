// Reading a UTF-8 text file line by line as UTF-16, the way the target's wide text streams
// read a file opened in text mode.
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

}  // namespace

bool TextReader::Open(WStringView path) {
    Close();
    if (!m_file.Open(path, File::Mode::Read)) return false;
    Fill(3);
    if (m_pending.compare(0, 3, "\xEF\xBB\xBF") == 0) m_nPos = 3;
    return true;
}

void TextReader::OpenBytes(std::string bytes) {
    Close();
    m_pending = std::move(bytes);
    m_bEnd = true;
    m_bInMemory = true;
    if (m_pending.compare(0, 3, "\xEF\xBB\xBF") == 0) m_nPos = 3;
}

void TextReader::Close() {
    m_file.Close();
    m_pending.clear();
    m_nPos = 0;
    m_chLowHalf = 0;
    m_bEnd = false;
    m_bInMemory = false;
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
        // Text mode: CR LF reads as LF.
        if (m_pending[m_nPos] == '\r' && m_nPos + 1 < m_pending.size() &&
            m_pending[m_nPos + 1] == '\n')
            ++m_nPos;
        size_t length = 0;
        const char32_t c = DecodeOne(std::string_view(m_pending).substr(m_nPos), length);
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
