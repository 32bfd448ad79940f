#include "firmware/BootFrame.h"

#include "firmware/Crc16.h"

namespace firmware {

namespace {

bool NeedsEscape(uint8_t b) {
    return b == kSoh || b == kEot || b == kDle;
}

// Appends one body byte, escaped; false when it does not fit.
bool PutEscaped(uint8_t b, uint8_t* pOut, size_t capacity, size_t& nLen) {
    size_t nNeed = NeedsEscape(b) ? 2 : 1;
    if (capacity - nLen < nNeed) return false;
    if (nNeed == 2) pOut[nLen++] = kDle;
    pOut[nLen++] = b;
    return true;
}

}  // namespace

size_t BuildBootFrame(const uint8_t* pBody, size_t size, uint8_t* pOut, size_t capacity) {
    if (capacity < 2) return 0;
    uint16_t crc = Crc16Xmodem(pBody, size);
    size_t nLen = 0;
    pOut[nLen++] = kSoh;
    for (size_t i = 0; i < size; ++i)
        if (!PutEscaped(pBody[i], pOut, capacity - 1, nLen)) return 0;
    if (!PutEscaped(uint8_t(crc & 0xFF), pOut, capacity - 1, nLen)) return 0;
    if (!PutEscaped(uint8_t(crc >> 8), pOut, capacity - 1, nLen)) return 0;
    pOut[nLen++] = kEot;
    return nLen;
}

void CBootFrameReceiver::Reset() {
    m_nRxPos = 0;
    m_bEscape = false;
    m_bFrameReceived = false;
}

bool CBootFrameReceiver::Feed(const uint8_t* pData, size_t size) {
    Take(pData, size);
    return m_bFrameReceived;
}

size_t CBootFrameReceiver::Take(const uint8_t* pData, size_t size) {
    size_t i = 0;
    for (; i < size && !m_bFrameReceived; ++i) {
        uint8_t b = pData[i];
        // An over-long body wraps to the start and so fails its check.
        if (m_nRxPos >= kBodyCapacity) m_nRxPos = 0;
        if (m_bEscape) {
            m_rxBuf[m_nRxPos++] = b;
            m_bEscape = false;
        } else if (b == kSoh) {
            m_nRxPos = 0;
        } else if (b == kDle) {
            m_bEscape = true;
        } else if (b == kEot) {
            OnEot();
        } else {
            m_rxBuf[m_nRxPos++] = b;
        }
    }
    return i;
}

void CBootFrameReceiver::OnEot() {
    if (m_nRxPos < 2) return;
    // A frame needs its command byte besides the CRC, checked or not.
    bool bAccept = m_nRxPos > 2;
    if (bAccept && !m_bUnchecked) {
        uint16_t received = uint16_t(m_rxBuf[m_nRxPos - 2] | (m_rxBuf[m_nRxPos - 1] << 8));
        bAccept = Crc16Xmodem(m_rxBuf, m_nRxPos - 2u) == received;
    }
    // A dropped frame keeps its position until the next SOH; the sender's retry covers it.
    if (bAccept)
        m_bFrameReceived = true;
    else
        m_nDropped.fetch_add(1);
}

}  // namespace firmware
