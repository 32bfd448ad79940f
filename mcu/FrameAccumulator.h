// CFrameAccumulator: the receive side of the MCU frame protocol. Received chunks are appended
// to one fixed buffer of 163,840 bytes; after each chunk the newest complete frame (start
// marker CB CB CB CB, payload, end marker BC BC BC BC) is cut out and its payload handed to the
// host, and everything up to its end marker is dropped. Older frames held before the newest
// one are dropped unread; bytes without a complete frame wait for more data until a chunk
// would fill the buffer, which empties it first.
//
// The buffer is allocated once (Allocate, in skin set-up) and freed once (Free, at window
// destruction); appending and consuming move bytes in place and allocate nothing.
//
// Threads: OnSerialData, FindFrame and ConsumeFrame run on the serial reader thread only, so
// the buffer has no lock. Allocate and Free run on the window thread while no reader runs.
// The flags shared with the window thread are std::atomic: the two of FrameLinkFlags live
// with their owners, the first-data flag lives here. Nothing here blocks; the host's calls
// must not block for long either (the reader is waiting for the next read).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace mcu {

constexpr int32_t kFrameBufSize = 0x28000;  // 163,840 bytes
constexpr int32_t kStatusPayloadLength = 10;

// What the accumulator needs from the trip window. Every call comes from the reader thread.
class IFrameHost {
public:
    // One cut-out payload, its two length bytes included; `length` may be below 10 (the
    // message handling rejects such frames). The bytes are valid only during the call.
    virtual void DispatchFrame(const uint8_t* payload, int32_t length) = 0;
    // The FORNAVI setting and whether the trip window is shown (m_bShown).
    virtual int32_t ForNavi() = 0;
    virtual bool IsShown() = 0;
    // The first bytes arrived in navigation mode 1 while the window is hidden: start timer 6
    // with 80 ms and invalidate the whole window without erasing. The window posts this to
    // its own thread.
    virtual void OnFirstData() = 0;

protected:
    ~IFrameHost() = default;
};

// Flags the accumulator shares with the window thread, owned elsewhere.
struct FrameLinkFlags {
    // Set here once a frame of 10 or more payload bytes was seen (and by the port check when
    // it gives up); read by the port check.
    std::atomic<bool>& m_bPortChecked;
    // Status frames may act: cleared when a status event is accepted and by timer 6, set
    // again by timer 100. While it is clear, 10-byte frames are dropped here unhandled.
    std::atomic<bool>& m_bStatusArmed;
};

// Result of FindFrame. `found` is false only while 8 bytes or fewer are held. `start` is the
// index of the first payload byte and `end` that of the last; -1 where a marker was not found.
struct FrameSpan {
    bool found = false;
    int32_t start = -1;
    int32_t end = -1;
};

class CFrameAccumulator {
public:
    CFrameAccumulator(IFrameHost& host, const FrameLinkFlags& flags)
        : m_host(host), m_flags(flags) {}
    CFrameAccumulator(const CFrameAccumulator&) = delete;
    CFrameAccumulator& operator=(const CFrameAccumulator&) = delete;

    // Allocates the buffer (once; a second call only empties it). False when out of memory.
    bool Allocate();
    void Free();
    bool IsAllocated() const { return m_pFrameBuf != nullptr; }

    // Appends a chunk and hands on the newest complete frame. Ignored before Allocate.
    void OnSerialData(const uint8_t* bytes, int32_t count);
    FrameSpan FindFrame() const;
    // Drops `count` bytes from the front and moves the rest to the start of the buffer.
    void ConsumeFrame(int32_t count);
    // How many bytes the next read should ask for, 1 to `bufferSize`: the rest of the frame
    // in progress as its length field tells, the rest of a start marker and length between
    // frames, or the whole `bufferSize` when the held bytes cannot tell (the length ends
    // before the bytes held, or no buffer). Asking no further than the frame's end lets a
    // read that waits for its whole count return as the frame's last byte arrives. Only
    // the timing depends on it: every byte read is handled the same whatever was asked.
    int32_t WantedCount(int32_t bufferSize);

    // 1 until the first bytes in navigation mode 1 asked the hidden window to route a status
    // event; window initialisation sets it to 1 (before the reader starts).
    std::atomic<bool> m_bFirstData{true};

    // The bytes held, for tests and diagnostics.
    const uint8_t* Data() const { return m_pFrameBuf.get(); }
    int32_t Length() const { return m_nFrameLen; }

private:
    void NoteFirstData();
    void Append(const uint8_t* bytes, int32_t count);
    void NotePortCheck(const FrameSpan& span);
    FrameSpan SearchNewBytes();
    FrameSpan SpanEndingAt(int32_t endMarker) const;
    int32_t FindMarkerBackwards(int32_t from, int32_t lowest, uint8_t markerByte) const;
    int32_t LastStartMarker();
    int32_t WantedBetweenFrames() const;
    void Empty();
    void ForgetStartMarker();

    IFrameHost& m_host;
    FrameLinkFlags m_flags;
    std::unique_ptr<uint8_t[]> m_pFrameBuf;
    int32_t m_nFrameWritePos = 0;  // always equal to m_nFrameLen
    int32_t m_nFrameLen = 0;
    // No end marker starts below this index: the bytes held there were searched and found
    // without one, and held bytes do not change until consumed. Lets the search after each
    // chunk look at the new bytes only, while a long frame arrives piece by piece.
    int32_t m_nNoEndMarkerBelow = 0;
    // The same for start markers, for WantedCount: every start position below this index was
    // searched, and the last start marker found there is at m_nLastStartMarker (-1: none).
    int32_t m_nStartSearchedBelow = 0;
    int32_t m_nLastStartMarker = -1;
};

}  // namespace mcu
