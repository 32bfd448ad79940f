#include "firmware/HexImage.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "firmware/Crc16.h"
#include "firmware/FirmwareResources.h"

namespace firmware {

namespace {

// Room for the longest record line (':' and 2 digits per byte of a 255-byte record, CR LF).
constexpr size_t kLineChars = 2 * kHexRecordMaxBytes + 8;

uint8_t s_verifyBuffer[kVerifyBytes];

}  // namespace

CHexImage::~CHexImage() {
    Close();
}

bool CHexImage::OpenStream() {
    m_bOpen = m_file.Open(m_strPath);
    m_bEnded = false;
    m_nRecordsRead = 0;
    m_lastError = HexError::None;
    return m_bOpen;
}

bool CHexImage::Load(plat::WStringView fileName, int nResourceId) {
    Close();
    m_strPath = plat::GetModuleFolder() + u"\\" + plat::WString(fileName);
    if (!OpenStream()) {
        std::string_view resource = FindFirmwareResource(nResourceId);
        if (resource.empty() || !plat::WriteFileAtomic(m_strPath, resource)) return false;
        if (!OpenStream()) {
            plat::DeleteFile(m_strPath);
            return false;
        }
    }
    uint8_t record[kHexRecordMaxBytes];
    m_nLineCount = 0;
    while (ReadRecord(record, sizeof record) > 0) ++m_nLineCount;
    m_nRecordsRead = 0;
    return true;
}

bool CHexImage::Rewind() {
    if (!m_bOpen) return false;
    m_file.Close();
    return OpenStream();
}

size_t CHexImage::ReadRecord(uint8_t* pDest, size_t capacity) {
    if (!m_bOpen || m_bEnded) return 0;
    plat::WString line;
    if (!m_file.ReadLine(line, kLineChars)) {
        m_bEnded = true;
        return 0;
    }
    size_t nBytes = ParseHexLine(line, pDest, capacity, m_lastError);
    if (nBytes == 0 || HexRecordView{pDest, nBytes}.Type() == uint8_t(HexRecordType::EndOfFile))
        m_bEnded = true;
    if (nBytes > 0) ++m_nRecordsRead;
    return nBytes;
}

bool CHexImage::GetVerifyRange(uint32_t& nAddress, uint32_t& nLength, uint16_t& nCrc) {
    nAddress = 0;
    nLength = 0;
    nCrc = 0;
    std::fill(std::begin(s_verifyBuffer), std::end(s_verifyBuffer), uint8_t(0xFF));
    if (!Rewind()) return false;
    uint32_t nLinear = 0;
    uint32_t nSegment = 0;
    uint32_t nMin = 0xFFFFFFFF;
    uint32_t nMaxEnd = 0;
    uint8_t bytes[kHexRecordMaxBytes];
    while (size_t nSize = ReadRecord(bytes, sizeof bytes)) {
        HexRecordView record{bytes, nSize};
        switch (HexRecordType(record.Type())) {
            case HexRecordType::Data: {
                uint32_t nAt = (record.Address() + nLinear + nSegment) | 0x80000000u;
                uint32_t nCount = record.ByteCount();
                // Only data that lies wholly in the window below boot flash is verified.
                if (nAt < kVerifyBase || nAt >= kVerifyBootFlash ||
                    nAt - kVerifyBase > kVerifyBytes - nCount)
                    break;
                std::copy(record.Data(), record.Data() + nCount,
                          s_verifyBuffer + (nAt - kVerifyBase));
                nMin = std::min(nMin, nAt);
                nMaxEnd = std::max(nMaxEnd, nAt + nCount);
                break;
            }
            case HexRecordType::ExtendedSegmentAddress:
                // The 16-bit value shifted by 8, not 4: the MCU's bootloader reads it the same way.
                nSegment = uint32_t(record.Data()[0]) << 16 | uint32_t(record.Data()[1]) << 8;
                nLinear = 0;
                break;
            case HexRecordType::ExtendedLinearAddress:
                nLinear = (uint32_t(record.Data()[0]) << 8 | record.Data()[1]) << 16;
                nSegment = 0;
                break;
            default:
                nLinear = 0;
                nSegment = 0;
                break;
        }
    }
    if (nMaxEnd == 0) return false;
    uint32_t nStart = nMin & ~3u;
    // The end moves on by (end mod 4), as the read-CRC request has always carried it, but
    // never past the window.
    uint32_t nEnd = std::min(nMaxEnd + nMaxEnd % 4, kVerifyBase + kVerifyBytes);
    nAddress = nStart;
    nLength = nEnd - nStart;
    nCrc = Crc16Xmodem(s_verifyBuffer + (nStart - kVerifyBase), nLength);
    return true;
}

void CHexImage::Close() {
    if (!m_bOpen) return;
    m_file.Close();
    m_bOpen = false;
    m_bEnded = false;
    plat::DeleteFile(m_strPath);
}

}  // namespace firmware
