// Playing a capture of the serial line (docs/capture-format.md, written by `trip --capture`)
// back into a program: the MCU's side of it, at its recorded pace, and nothing of the
// simulator's own. Written from the format's description alone.
//
// ParseCapture checks a whole file first and refuses a damaged one with the offset of the
// first record (or header field) that breaks the format's rules. CCaptureReplay then hands out
// the read records' bytes when they are due: its clock starts when the program's first bytes
// arrive, which stand for the capture's first write record.
//
// Used by one thread; nothing blocks; time comes in as tick counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mcusim {

constexpr size_t kCaptureMaxPayload = 1u << 20;

// One read record: its bytes, due `atMs` after the replay's clock started (its time less the
// first write record's time; 0 for one recorded before it).
struct ReplayChunk {
    uint32_t atMs = 0;
    std::vector<uint8_t> bytes;
};

struct LoadedCapture {
    std::vector<ReplayChunk> chunks;
    uint32_t firstPart = 0;  // above 1: the file begins in the middle of a capture
    size_t records = 0;
    size_t writes = 0;  // the program's writes recorded (the replay does not send them)
};

// False with the reason and the byte offset where the file breaks the format.
bool ParseCapture(const std::vector<uint8_t>& file, LoadedCapture& out, size_t& offset,
                  std::string& error);

class CCaptureReplay {
public:
    // `speed` above 1 plays faster, below 1 slower (it is kept within 0.01 .. 1000).
    CCaptureReplay(std::vector<ReplayChunk> chunks, double speed);

    // The program's first bytes arrived at tick `now`: the recorded time begins.
    void Arm(uint32_t now);
    bool Armed() const { return m_bArmed; }
    // The rest of the chunk due at `now`, or null when none is.
    const uint8_t* Due(uint32_t now, size_t& count) const;
    // `count` bytes of the due chunk went out.
    void Sent(size_t count);
    // Milliseconds until the next chunk is due (0: now; UINT32_MAX: not armed, or finished).
    uint32_t NextDueIn(uint32_t now) const;
    bool Finished() const { return m_nNext >= m_chunks.size(); }
    size_t ChunksSent() const { return m_nNext; }

private:
    uint32_t DueTick(const ReplayChunk& chunk) const;

    std::vector<ReplayChunk> m_chunks;
    double m_speed;
    bool m_bArmed = false;
    uint32_t m_nArmTick = 0;
    size_t m_nNext = 0;
    size_t m_nSentOfNext = 0;
};

}  // namespace mcusim
