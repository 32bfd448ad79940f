#include "firmware/HexScan.h"

namespace firmware {

namespace {

struct FaultText {
    ImageFault fault;
    const char* pszText;
};
constexpr FaultText kFaultTexts[] = {
    {ImageFault::None, "no fault"},
    {ImageFault::BadLine, "a line is not a valid record"},
    {ImageFault::NoEndRecord, "the image ends without its end record"},
    {ImageFault::AfterEndRecord, "a line follows the end record"},
    {ImageFault::NoData, "the image holds no data"},
    {ImageFault::Unreadable, "the image file cannot be read"},
    {ImageFault::OutsideFlash, "data outside the MCU's flash"},
    {ImageFault::NoVerifyRange, "no data the MCU's CRC check could confirm"},
};

template <typename Char>
bool IsBlank(std::basic_string_view<Char> line) {
    for (Char ch : line)
        if (ch != Char('\r') && ch != Char('\n') && ch != Char(' ') && ch != Char('\t'))
            return false;
    return true;
}

}  // namespace

const char* ImageFaultText(ImageFault fault) {
    for (const FaultText& entry : kFaultTexts)
        if (entry.fault == fault) return entry.pszText;
    return "unknown fault";
}

bool IsAddressRecord(const HexRecordView& record) {
    return record.Type() == uint8_t(HexRecordType::ExtendedLinearAddress) ||
           record.Type() == uint8_t(HexRecordType::ExtendedSegmentAddress);
}

uint32_t ApplyAddressRecord(const HexRecordView& record, uint32_t nBase) {
    const uint32_t nValue = uint32_t(record.Data()[0]) << 8 | record.Data()[1];
    if (record.Type() == uint8_t(HexRecordType::ExtendedLinearAddress)) return nValue << 16;
    if (record.Type() == uint8_t(HexRecordType::ExtendedSegmentAddress)) return nValue << 8;
    return nBase;
}

void CHexScan::AddLine(std::u16string_view line) {
    Add(line);
}
void CHexScan::AddLine(std::string_view line) {
    Add(line);
}

template <typename Char>
void CHexScan::Add(std::basic_string_view<Char> line) {
    ++m_nLines;
    if (m_fault != ImageFault::None) return;
    if (m_bEnded) {
        if (!IsBlank(line)) SetFault(ImageFault::AfterEndRecord);
        return;
    }
    uint8_t bytes[kHexRecordMaxBytes];
    const size_t nSize = ParseHexLine(line, bytes, sizeof bytes, m_lineError);
    if (nSize == 0) {
        SetFault(ImageFault::BadLine);
        return;
    }
    ++m_nRecords;
    OnRecord(HexRecordView{bytes, nSize});
}

void CHexScan::OnRecord(const HexRecordView& record) {
    switch (HexRecordType(record.Type())) {
        case HexRecordType::Data: {
            if (record.ByteCount() == 0) break;
            // The base is at most 0xFFFF0000 and the offset 0xFFFF: the sum cannot wrap.
            const uint32_t nStart = m_nBase + record.Address();
            if (!InMcuFlash(m_family, nStart, record.ByteCount())) {
                SetFault(ImageFault::OutsideFlash);
                break;
            }
            AddRange(nStart, record.ByteCount());
            break;
        }
        case HexRecordType::EndOfFile:
            m_bEnded = true;
            break;
        default:
            m_nBase = ApplyAddressRecord(record, m_nBase);
            break;
    }
}

// Ranges in image order; a record that continues the last range extends it.
void CHexScan::AddRange(uint32_t nStart, uint32_t nCount) {
    m_nDataBytes += nCount;
    const uint32_t nEnd = nStart + nCount;  // wraps only for data past 4 GiB, shown as is
    if (!m_ranges.empty() && m_ranges.back().nEnd == nStart) {
        m_ranges.back().nEnd = nEnd;
        return;
    }
    m_ranges.push_back({nStart, nEnd});
}

void CHexScan::SetFault(ImageFault fault) {
    if (m_fault != ImageFault::None) return;
    m_fault = fault;
    m_nFaultLine = m_nLines;
}

void CHexScan::Fail(ImageFault fault) {
    SetFault(fault);
}

bool CHexScan::Finish() {
    m_bFinished = true;
    if (m_fault == ImageFault::None && !m_bEnded) SetFault(ImageFault::NoEndRecord);
    if (m_fault == ImageFault::None && m_nDataBytes == 0) SetFault(ImageFault::NoData);
    return Accepted();
}

CHexScan ScanHexText(std::string_view text) {
    CHexScan scan;
    while (!text.empty()) {
        const size_t nEnd = text.find('\n');
        const size_t nTake = nEnd == std::string_view::npos ? text.size() : nEnd + 1;
        scan.AddLine(text.substr(0, nTake));
        text.remove_prefix(nTake);
    }
    scan.Finish();
    return scan;
}

}  // namespace firmware
