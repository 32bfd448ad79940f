// CHexImage: the firmware image being installed, read from its Intel HEX file beside the
// executable record by record for the bootloader's program frames, with the record total for
// the progress display and the address range and CRC the MCU is asked to confirm.
//
// Load uses a file of the image's name already beside the executable unchanged; otherwise it
// writes the "FIRMWARE" resource out to that file. Close deletes the file either way.
//
// Every record is checked (see HexRecord.h) before it is handed out. The first line that is
// not an acceptable record ends the image, as does the end-of-file record: nothing after it is
// handed out until Rewind, so a damaged line can never be skipped over and the records behind
// it programmed at the wrong place. The record total counts exactly the records that will be
// handed out, so the progress reaches its total when the last one has been sent.
//
// Threads: one at a time. Load, Close and GetVerifyRange run on the window thread, ReadRecord
// on the bootloader link thread too; the update sequence keeps them apart. The verification
// buffer is one process-wide buffer. All calls block on the file system.
#pragma once

#include <cstddef>
#include <cstdint>

#include "firmware/HexRecord.h"
#include "platform/Files.h"
#include "platform/Types.h"

namespace firmware {

// The verification buffer stands for this address window (bit 31 set, as the MCU sees it).
inline constexpr uint32_t kVerifyBase = 0x9D000000;
inline constexpr uint32_t kVerifyBytes = 0x500000;
// Data at or above this address (boot flash, configuration words) is not verified.
inline constexpr uint32_t kVerifyBootFlash = 0x9FC00000;

class CHexImage {
public:
    CHexImage() = default;
    ~CHexImage();
    CHexImage(const CHexImage&) = delete;
    CHexImage& operator=(const CHexImage&) = delete;

    // Opens the image `fileName` beside the executable, extracting resource `nResourceId` when
    // no such file is there, and counts its records. False when the resource is missing or
    // the file cannot be written or opened. A loaded image is closed first.
    bool Load(plat::WStringView fileName, int nResourceId);
    // Back to the first record; false when no image is open.
    bool Rewind();
    // The next record in binary form into `pDest` (room for `capacity` bytes): the number of
    // bytes written, or 0 at the end of the image, on a refused line (see LastError) or when
    // the record does not fit.
    size_t ReadRecord(uint8_t* pDest, size_t capacity);
    // Start address (multiple of 4), length and CRC-16/XMODEM of the program-flash data the
    // image puts in the verification window. Reads the whole image again. False, with all
    // three 0, when no image is open or it has no data in the window (Cortex-M images).
    bool GetVerifyRange(uint32_t& nAddress, uint32_t& nLength, uint16_t& nCrc);
    // Closes the stream and deletes the image file.
    void Close();

    bool IsOpen() const { return m_bOpen; }
    const plat::WString& Path() const { return m_strPath; }
    uint32_t LineCount() const { return m_nLineCount; }      // records in the image
    uint32_t RecordsRead() const { return m_nRecordsRead; }  // since the last rewind
    HexError LastError() const { return m_lastError; }       // why the reading ended

private:
    bool OpenStream();

    plat::WString m_strPath;
    plat::TextReader m_file;
    bool m_bOpen = false;
    bool m_bEnded = false;  // end record seen or a line refused: no more records
    uint32_t m_nLineCount = 0;
    uint32_t m_nRecordsRead = 0;
    HexError m_lastError = HexError::None;
};

}  // namespace firmware
