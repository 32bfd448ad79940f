// CWireOutput: the MCU's transmit side. Frames are queued here as pieces with the tick at
// which each may go out; the program drains the queue into the line with Flush. This is also
// where the faults a test run asks for are put in:
//
//   split        every frame is cut at 1 to 3 random points, the pieces 1 to 4 ms apart;
//   garbage      1 to 16 random bytes go before every frame (never four marker bytes in a row,
//                so they cannot pass for a marker);
//   bad length   every Nth frame carries a length field 1 to 3 off;
//   bad rect     every Nth screen frame names a rectangle reaching outside the display (its
//                runs still fill that rectangle exactly, so only the position is wrong);
//   cut short    every Nth frame stops part-way, before its end marker is complete;
//   pace         the bytes leave no faster than the wire's 11,520 bytes per second.
//
// Bursts (several frames in one write, faster than the wire could carry them) go through
// SendBurst, unpaced and unfaulted. Re-sends pass `faultable` false so a faulted frame is
// followed by a clean copy. Random choices come from one generator seeded by the options.
//
// One instance per line, used by one thread; nothing blocks.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <vector>

#include "mcusim/McuFrames.h"

namespace mcusim {

constexpr uint32_t kWireBytesPerSecond = 11520;  // 115,200 baud, 8N1: 10 bits a byte

struct FaultOptions {
    bool split = false;
    bool garbage = false;
    int badLengthEvery = 0;  // 0: never
    int badRectEvery = 0;
    int cutShortEvery = 0;
    bool pace = false;
    uint32_t seed = 1;
};

enum class FrameKind { kStatus, kScreen };

struct FaultCounts {
    uint64_t split = 0, garbage = 0, badLength = 0, badRect = 0, cutShort = 0, bursts = 0;
};

class CWireOutput {
public:
    // (bytes, count) -> bytes taken (0 when the line cannot take more now), or -1 on error.
    using WriteFn = std::function<long(const uint8_t*, size_t)>;

    explicit CWireOutput(const FaultOptions& options);

    // Queues one frame built from `payload`; returns true when a fault changed its content
    // (length, rectangle or a cut), so the receiver may not have what the payload says.
    bool SendFrame(const Bytes& payload, FrameKind kind, bool faultable, uint32_t now);
    // Queues several frames as one write.
    void SendBurst(const std::vector<Bytes>& payloads, uint32_t now);
    // Queues bytes as they are (the bootloader's answers, which pace themselves): never
    // faulted or paced here, not before `dueAt`.
    void SendRaw(Bytes bytes, uint32_t dueAt) { Queue(std::move(bytes), dueAt, false); }

    // Writes what is due at `now`. False when the write function reported an error.
    bool Flush(uint32_t now, const WriteFn& write);
    // Whether bytes are still waiting to go out.
    bool Busy() const { return !m_pieces.empty(); }
    // Milliseconds from `now` until Flush has something to write (0: now; UINT32_MAX: none).
    uint32_t NextDueIn(uint32_t now) const;
    // Tick of the last write that emptied the queue.
    uint32_t LastWriteAt() const { return m_nLastWriteAt; }
    const FaultCounts& Counts() const { return m_counts; }

private:
    struct Piece {
        Bytes bytes;
        size_t done = 0;
        uint32_t dueAt = 0;
        bool paced = true;  // false for bursts
    };

    void Queue(Bytes bytes, uint32_t dueAt, bool paced);
    Bytes Garbage();
    void BreakLength(Bytes& payload);
    void MoveRectOutside(Bytes& payload);
    uint32_t Random(uint32_t below);
    bool Due(int every, uint64_t count) const { return every > 0 && count % uint64_t(every) == 0; }
    void ChargeWire(size_t bytes, uint32_t now);

    FaultOptions m_options;
    std::mt19937 m_rng;
    std::deque<Piece> m_pieces;
    uint64_t m_nFrames = 0;
    uint64_t m_nScreenFrames = 0;
    uint32_t m_nLastWriteAt = 0;
    uint32_t m_nWireFreeAt = 0;    // pacing: tick from which the wire is free again
    uint32_t m_nWireFreeRest = 0;  // and the part of a millisecond past it, in 1/11,520 ms
    bool m_bWireUsed = false;
    FaultCounts m_counts;
};

}  // namespace mcusim
