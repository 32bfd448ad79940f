#include "mcu/LineCapture.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/Clock.h"
#include "platform/Trace.h"

namespace {

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(v >> shift));
}

uint32_t GetU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

bool CLineCapture::Open(const std::string& path, uint64_t limitBytes, std::string& error) {
    Close();
    m_strPath = path;
    m_nLimit = std::max(limitBytes, kMinLimit);
    m_nPart = 0;
    m_bFailed = false;
    m_nStartTick = plat::GetTickCount();
    if (!BeginFile(0)) {
        error = "cannot write " + path;  // the target's C library keeps no errno
        return false;
    }
    {
        std::lock_guard lock(m_mutex);
        m_pending.clear();
        m_pending.reserve(kInitialPending);
        m_nDropped = m_nDroppedAll = 0;
        m_bStopping = false;
        m_bOpen = true;
    }
    try {
        m_writer = std::thread([this] { WriterLoop(); });
    } catch (const std::system_error&) {
        std::lock_guard lock(m_mutex);
        m_bOpen = false;
        std::fclose(m_pFile);
        m_pFile = nullptr;
        error = "cannot start the capture's writer";
        return false;
    }
    return true;
}

void CLineCapture::Close() {
    {
        std::lock_guard lock(m_mutex);
        if (!m_bOpen) return;
        m_bStopping = true;
    }
    m_cv.notify_all();
    if (m_writer.joinable()) m_writer.join();
    std::lock_guard lock(m_mutex);
    m_bOpen = false;
}

bool CLineCapture::IsOpen() const {
    std::lock_guard lock(m_mutex);
    return m_bOpen && !m_bStopping;
}

uint32_t CLineCapture::Parts() const {
    return m_nPart;
}

uint64_t CLineCapture::Dropped() const {
    std::lock_guard lock(m_mutex);
    return m_nDroppedAll;
}

void CLineCapture::AppendRecord(std::vector<uint8_t>& out, Kind kind, uint32_t ms,
                                const uint8_t* data, size_t count) const {
    const size_t at = out.size();
    out.resize(at + kRecordHeaderSize + count);
    uint8_t* p = out.data() + at;
    p[0] = uint8_t(kind);
    p[1] = 0;  // flags
    for (int i = 0; i < 4; ++i) {
        p[2 + i] = uint8_t(ms >> (8 * i));
        p[6 + i] = uint8_t(uint32_t(count) >> (8 * i));
    }
    if (count) std::memcpy(p + kRecordHeaderSize, data, count);
}

// The reader thread's cost: one copy into memory under the lock, and a wake-up of the writer
// only when it had nothing to do.
void CLineCapture::Record(Kind kind, const uint8_t* data, size_t count) {
    if (!data) count = 0;
    std::lock_guard lock(m_mutex);
    if (!m_bOpen || m_bStopping) return;
    if (count > kMaxPendingBytes ||
        m_pending.size() + kRecordHeaderSize + count > kMaxPendingBytes) {
        ++m_nDropped;
        ++m_nDroppedAll;
        return;
    }
    const bool wake = m_pending.empty();
    AppendRecord(m_pending, kind, plat::TicksSince(plat::GetTickCount(), m_nStartTick), data,
                 count);
    if (wake) m_cv.notify_one();
}

// A new file: the one before (if any) becomes FILE.1. Its start record takes the time of the
// record that made it begin, so times never go back within a file.
bool CLineCapture::BeginFile(uint32_t ms) {
    if (m_pFile) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
        std::error_code ec;
        std::filesystem::rename(m_strPath, m_strPath + ".1", ec);
        if (ec)
            plat::TraceF("capture: cannot keep %s.1: %s", m_strPath.c_str(), ec.message().c_str());
    }
    m_pFile = std::fopen(m_strPath.c_str(), "wb");
    if (!m_pFile) return false;
    std::vector<uint8_t> head(kMagic, kMagic + sizeof kMagic);
    PutU16(head, kVersion);
    PutU16(head, uint16_t(kHeaderSize));
    PutU32(head, 0);
    std::vector<uint8_t> part;
    PutU32(part, ++m_nPart);
    AppendRecord(head, Kind::Start, ms, part.data(), part.size());
    m_nFileBytes = head.size();
    return std::fwrite(head.data(), 1, head.size(), m_pFile) == head.size() &&
           std::fflush(m_pFile) == 0;
}

bool CLineCapture::WriteRecords(const std::vector<uint8_t>& records) {
    const uint64_t firstFile = kHeaderSize + kRecordHeaderSize + 4;
    for (size_t at = 0; at + kRecordHeaderSize <= records.size();) {
        const uint8_t* record = records.data() + at;
        const size_t size = kRecordHeaderSize + GetU32(record + 6);
        if (m_nFileBytes + size > m_nLimit && m_nFileBytes > firstFile &&
            !BeginFile(GetU32(record + 2)))
            return false;
        if (std::fwrite(record, 1, size, m_pFile) != size) return false;
        m_nFileBytes += size;
        at += size;
    }
    return std::fflush(m_pFile) == 0;
}

// The two buffers trade places: the one just written goes back to Record emptied but with its
// capacity, so recording allocates only while the bytes waiting grow beyond what they were.
void CLineCapture::WriterLoop() {
    std::vector<uint8_t> batch;
    batch.reserve(kInitialPending);
    for (;;) {
        batch.clear();
        bool stopping = false;
        {
            std::unique_lock lock(m_mutex);
            m_cv.wait(lock, [&] { return m_bStopping || !m_pending.empty() || m_nDropped; });
            if (m_nDropped) {
                std::vector<uint8_t> lost;
                PutU32(lost, uint32_t(std::min<uint64_t>(m_nDropped, UINT32_MAX)));
                AppendRecord(m_pending, Kind::Lost,
                             plat::TicksSince(plat::GetTickCount(), m_nStartTick), lost.data(),
                             lost.size());
                m_nDropped = 0;
            }
            batch.swap(m_pending);
            stopping = m_bStopping;
        }
        if (!m_bFailed && !batch.empty() && !WriteRecords(batch)) {
            m_bFailed = true;
            plat::TraceF("capture: cannot write %s; the capture ends here", m_strPath.c_str());
        }
        if (stopping) break;
    }
    if (m_pFile) std::fclose(m_pFile);
    m_pFile = nullptr;
}
