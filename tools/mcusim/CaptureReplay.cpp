#include "mcusim/CaptureReplay.h"

#include <algorithm>
#include <cstring>

namespace mcusim {

namespace {

constexpr char kMagic[] = "TRIPLINE";
constexpr size_t kHeaderSize = 16;
constexpr size_t kRecordSize = 10;

enum RecordKind : uint8_t { kStart = 1, kOpen = 2, kRead = 3, kWrite = 4, kClose = 5, kLost = 6 };

uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool Refuse(size_t at, const std::string& why, size_t& offset, std::string& error) {
    offset = at;
    error = why;
    return false;
}

// The payload size a kind must have; -1 for any.
long FixedPayload(uint8_t kind) {
    switch (kind) {
        case kStart:
        case kLost:
            return 4;
        case kClose:
            return 0;
        default:
            return -1;
    }
}

struct RawRead {
    uint32_t time;
    size_t at, length;
};

}  // namespace

bool ParseCapture(const std::vector<uint8_t>& file, LoadedCapture& out, size_t& offset,
                  std::string& error) {
    out = LoadedCapture{};
    if (file.size() < kHeaderSize) return Refuse(0, "no whole header", offset, error);
    if (std::memcmp(file.data(), kMagic, 8) != 0)
        return Refuse(0, "not a capture (no TRIPLINE magic)", offset, error);
    if (const uint16_t version = U16(&file[8]); version != 1)
        return Refuse(8, "version " + std::to_string(version) + " is not known", offset, error);
    const size_t headerSize = U16(&file[10]);
    if (headerSize < kHeaderSize || headerSize > file.size())
        return Refuse(10, "header size " + std::to_string(headerSize), offset, error);
    std::vector<RawRead> reads;
    uint32_t lastTime = 0;
    bool haveWrite = false;
    uint32_t firstWrite = 0;
    for (size_t at = headerSize; at < file.size();) {
        if (file.size() - at < kRecordSize) return Refuse(at, "record cut short", offset, error);
        const uint8_t* r = &file[at];
        const uint8_t kind = r[0];
        const uint32_t time = U32(r + 2), length = U32(r + 6);
        if (kind < kStart || kind > kLost)
            return Refuse(at, "unknown record kind " + std::to_string(kind), offset, error);
        if (r[1] != 0) return Refuse(at + 1, "flags not 0", offset, error);
        if (out.records == 0 && kind != kStart)
            return Refuse(at, "the first record is not a start record", offset, error);
        if (length > kCaptureMaxPayload || length > file.size() - at - kRecordSize)
            return Refuse(at + 6, "payload of " + std::to_string(length) + " bytes", offset, error);
        if (const long fixed = FixedPayload(kind); fixed >= 0 && long(length) != fixed)
            return Refuse(at + 6, "payload of " + std::to_string(length) + " bytes for its kind",
                          offset, error);
        if (out.records > 0 && time < lastTime)
            return Refuse(at + 2, "time goes back", offset, error);
        if (out.records == 0) out.firstPart = U32(r + kRecordSize);
        if (kind == kRead) reads.push_back({time, at + kRecordSize, length});
        if (kind == kWrite && !haveWrite) haveWrite = true, firstWrite = time;
        out.writes += kind == kWrite;
        lastTime = time;
        ++out.records;
        at += kRecordSize + length;
    }
    const uint32_t zero = haveWrite ? firstWrite : (reads.empty() ? 0 : reads.front().time);
    for (const RawRead& read : reads) {
        ReplayChunk chunk;
        chunk.atMs = read.time > zero ? read.time - zero : 0;
        chunk.bytes.assign(file.begin() + long(read.at),
                           file.begin() + long(read.at + read.length));
        out.chunks.push_back(std::move(chunk));
    }
    return true;
}

CCaptureReplay::CCaptureReplay(std::vector<ReplayChunk> chunks, double speed)
    : m_chunks(std::move(chunks)), m_speed(std::clamp(speed, 0.01, 1000.0)) {}

void CCaptureReplay::Arm(uint32_t now) {
    if (m_bArmed) return;
    m_bArmed = true;
    m_nArmTick = now;
}

uint32_t CCaptureReplay::DueTick(const ReplayChunk& chunk) const {
    return m_nArmTick + uint32_t(double(chunk.atMs) / m_speed);
}

const uint8_t* CCaptureReplay::Due(uint32_t now, size_t& count) const {
    count = 0;
    if (!m_bArmed || Finished()) return nullptr;
    const ReplayChunk& chunk = m_chunks[m_nNext];
    if (int32_t(now - DueTick(chunk)) < 0) return nullptr;
    count = chunk.bytes.size() - m_nSentOfNext;
    return chunk.bytes.data() + m_nSentOfNext;
}

void CCaptureReplay::Sent(size_t count) {
    if (Finished()) return;
    m_nSentOfNext += count;
    if (m_nSentOfNext < m_chunks[m_nNext].bytes.size()) return;
    ++m_nNext;
    m_nSentOfNext = 0;
}

uint32_t CCaptureReplay::NextDueIn(uint32_t now) const {
    if (!m_bArmed || Finished()) return UINT32_MAX;
    const int32_t left = int32_t(DueTick(m_chunks[m_nNext]) - now);
    return left > 0 ? uint32_t(left) : 0;
}

}  // namespace mcusim
