// The byte-mode file's reads and writes, on the stdio stream that each backend's File::Open
// and File::Flush deal with. A stream switched between reading and writing is positioned
// first, as stdio requires.
#include <cstdio>

#include "platform/Files.h"

namespace plat {

void File::Close() {
    if (m_pFile) std::fclose(m_pFile);
    m_pFile = nullptr;
}

size_t File::Read(void* data, size_t size) {
    if (!m_pFile) return 0;
    if (m_lastOp == LastOp::Write) std::fseek(m_pFile, 0, SEEK_CUR);
    m_lastOp = LastOp::Read;
    return std::fread(data, 1, size, m_pFile);
}

size_t File::Write(const void* data, size_t size) {
    if (!m_pFile) return 0;
    if (m_lastOp == LastOp::Read) std::fseek(m_pFile, 0, SEEK_CUR);
    m_lastOp = LastOp::Write;
    return std::fwrite(data, 1, size, m_pFile);
}

bool File::Eof() const {
    return !m_pFile || std::feof(m_pFile);
}

bool File::Error() const {
    return m_pFile && std::ferror(m_pFile);
}

}  // namespace plat
