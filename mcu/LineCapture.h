// CLineCapture: a recording of the serial line to the MCU, both directions with their times,
// for an installer to take a car's fault to a desk (`trip --capture FILE`). The format is
// docs/capture-format.md: a header, then records of a kind, a time in ms since the capture
// started (the platform's tick count) and their bytes: the start of each file, every open and
// close of the port, every chunk the program read and every write the device took.
//
// Bounded: once a record would take the file past the limit, the file is renamed to FILE.1
// (replacing the previous one) and a new FILE begins with its own header and a start record
// of the next part, so the capture never holds more than about twice the limit on disk. Bytes
// waiting for the disk are bounded too: while more than kMaxPendingBytes wait, records are
// dropped and counted, and a "lost" record tells how many once the writer catches up.
//
// Threads: Open and Close from one controlling thread; Record from any thread (the serial
// reader, the window thread, the bootloader link), beside Open and Close too. Record never
// waits for the disk: it copies the bytes into memory under a lock, and a writer thread of
// the capture's own writes them out. Close writes what is pending and joins the writer.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CLineCapture {
public:
    enum class Kind : uint8_t { Start = 1, Open = 2, Read = 3, Write = 4, Close = 5, Lost = 6 };

    static constexpr char kMagic[8] = {'T', 'R', 'I', 'P', 'L', 'I', 'N', 'E'};
    static constexpr uint16_t kVersion = 1;
    static constexpr size_t kHeaderSize = 16;
    static constexpr size_t kRecordHeaderSize = 10;
    static constexpr uint64_t kDefaultLimit = 32ull << 20;
    static constexpr uint64_t kMinLimit = 64ull << 10;
    static constexpr size_t kMaxPendingBytes = 4u << 20;
    static constexpr size_t kInitialPending = 64u << 10;

    CLineCapture() = default;
    ~CLineCapture() { Close(); }
    CLineCapture(const CLineCapture&) = delete;
    CLineCapture& operator=(const CLineCapture&) = delete;

    // Creates (or empties) the host file `path` and writes the header and the first start
    // record. `limitBytes` below kMinLimit counts as kMinLimit. False with a reason on failure.
    bool Open(const std::string& path, uint64_t limitBytes, std::string& error);
    void Close();
    bool IsOpen() const;

    // One record, timed now. Nothing while the capture is closed.
    void Record(Kind kind, const uint8_t* data, size_t count);
    void RecordText(Kind kind, const std::string& text) {
        Record(kind, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }

    // For tests: the parts begun so far (1 after Open) and the records dropped.
    uint32_t Parts() const;
    uint64_t Dropped() const;

private:
    void WriterLoop();
    bool WriteRecords(const std::vector<uint8_t>& records);
    bool BeginFile(uint32_t ms);
    void AppendRecord(std::vector<uint8_t>& out, Kind kind, uint32_t ms, const uint8_t* data,
                      size_t count) const;

    mutable std::mutex m_mutex;  // guards everything below but the writer's own file state
    std::condition_variable m_cv;
    std::vector<uint8_t> m_pending;
    uint64_t m_nDropped = 0;     // records dropped since the last lost record
    uint64_t m_nDroppedAll = 0;  // records dropped in all
    bool m_bOpen = false;
    bool m_bStopping = false;
    uint32_t m_nStartTick = 0;
    std::thread m_writer;

    // The writer thread's (and Open's, before the thread runs).
    std::string m_strPath;
    uint64_t m_nLimit = kDefaultLimit;
    std::FILE* m_pFile = nullptr;
    uint64_t m_nFileBytes = 0;
    std::atomic<uint32_t> m_nPart{0};
    bool m_bFailed = false;  // the disk refused a write: the capture ends, traced once
};
