// CHexScan: the whole-image check a firmware image passes before anything is sent to the MCU.
// An image is accepted only when every line is a record that parses and holds its checksum,
// an end record closes it, nothing but blank lines follows that record, it holds data, and,
// when the MCU family is given, every data record lies in that family's flash.
// Lines are fed one at a time (the installer streams its file; ScanHexText splits a buffer
// the same way), so the check never needs the image as text in memory.
//
// Besides the verdict the scan keeps what an installer wants to see: records, data bytes and
// the address ranges the data covers (the address records applied as the bootloader applies
// them), and the first fault with its line number.
//
// Threads: one scan belongs to one thread. Nothing blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "firmware/HexRecord.h"
#include "firmware/McuFlash.h"

namespace firmware {

enum class ImageFault {
    None,
    BadLine,         // a line that is not an acceptable record (see LineError)
    NoEndRecord,     // the image ends without its end record
    AfterEndRecord,  // a non-blank line behind the end record
    NoData,          // no data record at all: nothing to program
    Unreadable,      // the image file could not be opened or read
    OutsideFlash,    // a data record outside the flash of the MCU family the image is for
    NoVerifyRange,   // verified after programming, but nothing the read-CRC request covers
};

// An English sentence for traces, the installer's check and test messages.
const char* ImageFaultText(ImageFault fault);

struct HexRange {
    uint32_t nStart;
    uint32_t nEnd;  // one past the last byte
};

class CHexScan {
public:
    // The MCU family whose flash every data record must lie in (before the first line; by
    // default any address is taken).
    void SetFlash(McuFamily family) { m_family = family; }
    // One line of the image, with or without its line end. Lines after a fault are ignored.
    void AddLine(std::u16string_view line);
    void AddLine(std::string_view line);
    // After the last line: refuses an image without end record or data. True when accepted.
    bool Finish();
    // Marks the image unreadable (the file could not be opened or read to its end).
    void Fail(ImageFault fault);

    bool Accepted() const { return m_bFinished && m_fault == ImageFault::None; }
    ImageFault Fault() const { return m_fault; }
    HexError LineError() const { return m_lineError; }
    uint32_t FaultLine() const { return m_nFaultLine; }  // 1-based; 0 when none
    uint32_t Lines() const { return m_nLines; }
    uint32_t Records() const { return m_nRecords; }  // the end record included
    uint64_t DataBytes() const { return m_nDataBytes; }
    const std::vector<HexRange>& Ranges() const { return m_ranges; }

private:
    template <typename Char>
    void Add(std::basic_string_view<Char> line);
    void OnRecord(const HexRecordView& record);
    void AddRange(uint32_t nStart, uint32_t nCount);
    void SetFault(ImageFault fault);

    uint32_t m_nLines = 0;
    uint32_t m_nRecords = 0;
    uint64_t m_nDataBytes = 0;
    uint32_t m_nBase = 0;  // from the last address record
    McuFamily m_family = McuFamily::kAny;
    bool m_bEnded = false;
    bool m_bFinished = false;
    ImageFault m_fault = ImageFault::None;
    HexError m_lineError = HexError::None;
    uint32_t m_nFaultLine = 0;
    std::vector<HexRange> m_ranges;
};

// The address base an address record sets, as the MCU's bootloader applies it: a linear
// record gives its value << 16, a segment record its value << 8. Other records leave `nBase`.
uint32_t ApplyAddressRecord(const HexRecordView& record, uint32_t nBase);
bool IsAddressRecord(const HexRecordView& record);

// Splits `text` into lines as the image file is read (LF ends a line, a CR before it is part
// of the line end) and scans them.
CHexScan ScanHexText(std::string_view text);

}  // namespace firmware
