#include "firmware/HexImage.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

#include "firmware/Crc16.h"
#include "firmware/FirmwareResources.h"

namespace firmware {

namespace {

// Room for the longest record line (':' and 2 digits per byte of a 255-byte record, CR LF).
constexpr size_t kLineChars = 2 * kHexRecordMaxBytes + 8;

uint8_t s_verifyBuffer[kVerifyBytes];
// The part of the buffer written since it was last cleared: clearing only that keeps a reset
// from touching all of the window for a small image.
size_t s_nDirtyFrom = 0;
size_t s_nDirtyTo = kVerifyBytes;

}  // namespace

// The file stays: only the installer's finishing step deletes it.
CHexImage::~CHexImage() {
    m_file.Close();
}

bool CHexImage::OpenStream() {
    if (m_bInMemory) {
        m_file.OpenBytes(m_bytes);
        m_bOpen = true;
    } else {
        m_bOpen = m_file.Open(m_strPath);
    }
    m_bEnded = false;
    m_nRecordsRead = 0;
    m_lastError = HexError::None;
    return m_bOpen;
}

bool CHexImage::Load(plat::WStringView fileName, int nResourceId, const ImageCheck& check) {
    Close();
    m_check = check;
    m_scan = CHexScan{};
    m_nLineCount = 0;
    m_strPath = plat::GetModuleFolder() + u"\\" + plat::WString(fileName);
    bool bExtracted = false;
    if (!OpenStream()) {
        std::string_view resource = FindFirmwareResource(nResourceId);
        if (resource.empty() || !plat::WriteFileAtomic(m_strPath, resource)) {
            m_scan.Fail(ImageFault::Unreadable);
            return false;
        }
        bExtracted = true;
        if (!OpenStream()) {
            m_scan.Fail(ImageFault::Unreadable);
            plat::DeleteFile(m_strPath);
            return false;
        }
    }
    if (CheckWhole()) return true;
    m_file.Close();
    m_bOpen = false;
    if (bExtracted) plat::DeleteFile(m_strPath);
    return false;
}

bool CHexImage::LoadBytes(std::string bytes, const ImageCheck& check) {
    Close();
    m_check = check;
    m_scan = CHexScan{};
    m_nLineCount = 0;
    m_strPath.clear();
    m_bytes = std::move(bytes);
    m_bInMemory = true;
    OpenStream();
    if (CheckWhole()) return true;
    m_file.Close();
    m_bOpen = false;
    m_bInMemory = false;
    m_bytes.clear();
    return false;
}

// Reads every line once, and once more for the read-CRC request of an image that will be
// verified; the stream is left at its end (the first program frame rewinds).
bool CHexImage::CheckWhole() {
    m_scan.SetFlash(m_check.family);
    plat::WString line;
    while (m_file.ReadLine(line, kLineChars)) m_scan.AddLine(line);
    if (m_file.Error()) m_scan.Fail(ImageFault::Unreadable);
    if (!m_scan.Finish()) return false;
    uint32_t nAddress = 0, nLength = 0;
    uint16_t nCrc = 0;
    if (m_check.bVerified && !GetVerifyRange(nAddress, nLength, nCrc)) {
        m_scan.Fail(ImageFault::NoVerifyRange);
        return false;
    }
    m_nLineCount = m_scan.Records();
    m_bEnded = true;
    return true;
}

bool CHexImage::Recheck() {
    m_scan = CHexScan{};
    if (!Rewind()) {
        m_scan.Fail(ImageFault::Unreadable);
        return false;
    }
    return CheckWhole();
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

void CVerifyWindow::Reset() {
    if (s_nDirtyFrom < s_nDirtyTo)
        std::fill(s_verifyBuffer + s_nDirtyFrom, s_verifyBuffer + s_nDirtyTo, uint8_t(0xFF));
    s_nDirtyFrom = kVerifyBytes;
    s_nDirtyTo = 0;
    *this = CVerifyWindow{};
}

void CVerifyWindow::Add(const HexRecordView& record) {
    switch (HexRecordType(record.Type())) {
        case HexRecordType::Data: {
            uint32_t nAt = (record.Address() + m_nLinear + m_nSegment) | 0x80000000u;
            uint32_t nCount = record.ByteCount();
            // Only data that lies wholly in the window below boot flash is verified.
            if (nAt < kVerifyBase || nAt >= kVerifyBootFlash ||
                nAt - kVerifyBase > kVerifyBytes - nCount)
                break;
            std::copy(record.Data(), record.Data() + nCount, s_verifyBuffer + (nAt - kVerifyBase));
            s_nDirtyFrom = std::min<size_t>(s_nDirtyFrom, nAt - kVerifyBase);
            s_nDirtyTo = std::max<size_t>(s_nDirtyTo, nAt - kVerifyBase + nCount);
            m_nMin = std::min(m_nMin, nAt);
            m_nMaxEnd = std::max(m_nMaxEnd, nAt + nCount);
            break;
        }
        case HexRecordType::ExtendedSegmentAddress:
            // The 16-bit value shifted by 8, not 4: the MCU's bootloader reads it the same way.
            m_nSegment = uint32_t(record.Data()[0]) << 16 | uint32_t(record.Data()[1]) << 8;
            m_nLinear = 0;
            break;
        case HexRecordType::ExtendedLinearAddress:
            m_nLinear = (uint32_t(record.Data()[0]) << 8 | record.Data()[1]) << 16;
            m_nSegment = 0;
            break;
        default:
            m_nLinear = 0;
            m_nSegment = 0;
            break;
    }
}

bool CVerifyWindow::Result(uint32_t& nAddress, uint32_t& nLength, uint16_t& nCrc) const {
    nAddress = 0;
    nLength = 0;
    nCrc = 0;
    if (m_nMaxEnd == 0) return false;
    uint32_t nStart = m_nMin & ~3u;
    // The end moves on by (end mod 4), as the read-CRC request has always carried it, but
    // never past the window.
    uint32_t nEnd = std::min(m_nMaxEnd + m_nMaxEnd % 4, kVerifyBase + kVerifyBytes);
    nAddress = nStart;
    nLength = nEnd - nStart;
    nCrc = Crc16Xmodem(s_verifyBuffer + (nStart - kVerifyBase), nLength);
    return true;
}

bool CHexImage::GetVerifyRange(uint32_t& nAddress, uint32_t& nLength, uint16_t& nCrc) {
    CVerifyWindow window;
    window.Reset();
    if (!Rewind()) {
        nAddress = nLength = 0;
        nCrc = 0;
        return false;
    }
    uint8_t bytes[kHexRecordMaxBytes];
    while (size_t nSize = ReadRecord(bytes, sizeof bytes)) window.Add(HexRecordView{bytes, nSize});
    return window.Result(nAddress, nLength, nCrc);
}

void CHexImage::Close() {
    if (!m_bOpen) return;
    m_file.Close();
    m_bOpen = false;
    m_bEnded = false;
    if (m_bInMemory) {
        m_bInMemory = false;
        m_bytes.clear();
        return;
    }
    plat::DeleteFile(m_strPath);
}

}  // namespace firmware
