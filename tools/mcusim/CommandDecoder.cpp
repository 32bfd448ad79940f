#include "mcusim/CommandDecoder.h"

namespace mcusim {

void CCommandDecoder::Feed(const uint8_t* data, size_t count, std::vector<Command>& out) {
    for (size_t i = 0; i < count; ++i) {
        const uint8_t b = data[i];
        if (m_nHeld == 0 && b != kCommandStart) {
            ++m_nSkipped;
            continue;
        }
        m_held[m_nHeld++] = b;
        if (m_nHeld < 4) continue;
        if (m_held[3] == kCommandEnd) {
            out.push_back({m_held[1], m_held[2]});
            m_nHeld = 0;
        } else {
            Resync();
        }
    }
}

// Drops the held start byte and restarts at the next held 0xCA, if any.
void CCommandDecoder::Resync() {
    int from = 1;
    while (from < m_nHeld && m_held[from] != kCommandStart) ++from;
    m_nSkipped += uint64_t(from);
    for (int i = from; i < m_nHeld; ++i) m_held[i - from] = m_held[i];
    m_nHeld -= from;
}

}  // namespace mcusim
