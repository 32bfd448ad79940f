// CHexImage: the firmware image being installed, read from its Intel HEX file beside the
// executable record by record for the bootloader's program frames, with the record total for
// the progress display and the address range and CRC the MCU is asked to confirm.
//
// Load uses a file of the image's name already beside the executable unchanged; otherwise it
// writes the "FIRMWARE" resource out to that file. Close deletes the file either way.
//
// Load checks the whole image first (see HexScan.h): an image with a damaged line, without its
// end record, without data, with data outside the flash of its MCU family or, when it will be
// verified, without a read-CRC request is not loaded at all, so nothing of it ever reaches the
// MCU, and Scan tells why. Every record is checked again before it is handed out: should the file
// change under the reader, the first bad line ends the image there, never skipped over. The
// record total counts exactly the records that will be handed out, so the progress reaches
// its total when the last one has been sent.
//
// The file is deleted only by Close, the installer's finishing step: an update that stalls
// leaves it in place, also when the program ends.
//
// Threads: one at a time. Load, Close and GetVerifyRange run on the window thread, ReadRecord
// on the bootloader link thread too; the update sequence keeps them apart. The verification
// buffer is one process-wide buffer. All calls block on the file system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "firmware/HexRecord.h"
#include "firmware/HexScan.h"
#include "platform/Files.h"
#include "platform/Types.h"

namespace firmware {

// What an image must hold beyond being a whole Intel HEX image: data only in the flash of the
// MCU family it is for and, when the update will confirm it by the read-CRC request, data
// that request covers (the request is built once as part of the check).
struct ImageCheck {
    McuFamily family = McuFamily::kAny;
    bool bVerified = false;
};

// The verification buffer stands for this address window (bit 31 set, as the MCU sees it).
inline constexpr uint32_t kVerifyBase = 0x9D000000;
inline constexpr uint32_t kVerifyBytes = 0x500000;
// Data at or above this address (boot flash, configuration words) is not verified.
inline constexpr uint32_t kVerifyBootFlash = 0x9FC00000;

// The read-CRC request of an image: the program-flash data it puts in the verification window
// (data at or above boot flash left out), fed one record at a time.
class CVerifyWindow {
public:
    // Clears the process-wide verification buffer; call before the first record.
    void Reset();
    void Add(const HexRecordView& record);
    // Start (multiple of 4), length and CRC-16/XMODEM; false, all 0, without data in the window.
    bool Result(uint32_t& nAddress, uint32_t& nLength, uint16_t& nCrc) const;

private:
    uint32_t m_nLinear = 0;
    uint32_t m_nSegment = 0;
    uint32_t m_nMin = 0xFFFFFFFF;
    uint32_t m_nMaxEnd = 0;
};

class CHexImage {
public:
    CHexImage() = default;
    ~CHexImage();
    CHexImage(const CHexImage&) = delete;
    CHexImage& operator=(const CHexImage&) = delete;

    // Opens the image `fileName` beside the executable, extracting resource `nResourceId` when
    // no such file is there, checks it whole (with `check`) and counts its records. False when
    // the resource is missing, the file cannot be written or opened, or the image fails its
    // check (Scan says why; nothing stays open, a file extracted for it is removed). A loaded
    // image is closed first.
    bool Load(plat::WStringView fileName, int nResourceId, const ImageCheck& check = {});
    // The same for an image held in memory: checked and read exactly as a file of these bytes
    // would be, with no file behind it, so Close deletes nothing.
    bool LoadBytes(std::string bytes, const ImageCheck& check = {});
    // Checks the loaded image whole once more, as Load did (the file may have changed since);
    // false, with Scan saying why, when it no longer passes or no image is open.
    bool Recheck();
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
    // Closes the stream and deletes the image file (an image in memory is dropped).
    void Close();

    bool IsOpen() const { return m_bOpen; }
    const plat::WString& Path() const { return m_strPath; }
    uint32_t LineCount() const { return m_nLineCount; }      // records in the image
    uint32_t RecordsRead() const { return m_nRecordsRead; }  // since the last rewind
    HexError LastError() const { return m_lastError; }       // why the reading ended
    const CHexScan& Scan() const { return m_scan; }          // the last Load's check

private:
    bool OpenStream();
    bool CheckWhole();

    plat::WString m_strPath;
    plat::TextReader m_file;
    std::string m_bytes;  // the image, when it was loaded from memory
    bool m_bInMemory = false;
    bool m_bOpen = false;
    bool m_bEnded = false;  // end record seen or a line refused: no more records
    uint32_t m_nLineCount = 0;
    uint32_t m_nRecordsRead = 0;
    HexError m_lastError = HexError::None;
    CHexScan m_scan;
    ImageCheck m_check;
};

}  // namespace firmware
