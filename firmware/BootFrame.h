// The bootloader's frame format: SOH, a body of command byte, payload and CRC-16/XMODEM (low
// byte first), EOT; every body byte equal to SOH, EOT or DLE goes out behind a DLE. The CRC
// covers command and payload and is taken before escaping.
//
// BuildBootFrame turns a body without CRC into the bytes on the wire; CBootFrameReceiver
// takes bytes off the wire and keeps the unescaped body of the last checked frame. A frame
// whose CRC does not match, or that has no byte besides its CRC, is dropped and counted; a
// body longer than the receive buffer wraps to its start and so fails its check. Nothing
// read from the line can write outside the buffer.
//
// Threads: BuildBootFrame any; a receiver belongs to one thread (the link thread). Nothing
// blocks.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace firmware {

inline constexpr uint8_t kSoh = 0x01;
inline constexpr uint8_t kEot = 0x04;
inline constexpr uint8_t kDle = 0x10;

// Writes the frame for `pBody` (command and payload, `size` bytes) into `pOut`: the CRC is
// appended, the body escaped and framed. Returns the frame length, or 0 when it would not fit
// in `capacity` bytes (nothing usable is left in `pOut` then).
size_t BuildBootFrame(const uint8_t* pBody, size_t size, uint8_t* pOut, size_t capacity);

class CBootFrameReceiver {
public:
    static constexpr size_t kBodyCapacity = 253;

    // Feeds bytes from the line until they are used up or a frame is complete; bytes after a
    // complete frame are dropped until Consume. Returns true when a checked frame is held.
    bool Feed(const uint8_t* pData, size_t size);
    // As Feed, but stops right behind a complete frame and returns the bytes it used, so the
    // caller can go on with the rest after Consume.
    size_t Take(const uint8_t* pData, size_t size);
    bool HasFrame() const { return m_bFrameReceived; }
    // Lets the next frame in; the body stays readable until the next one arrives.
    void Consume() { m_bFrameReceived = false; }
    // Forgets a frame in progress (the escape state too).
    void Reset();

    // On head units whose bootloader link sends no usable CRC, frames are taken unchecked.
    void SetAcceptUnchecked(bool bUnchecked) { m_bUnchecked = bUnchecked; }

    // The body of the held frame: command byte at index 0, then the payload and the CRC.
    const uint8_t* Body() const { return m_rxBuf; }
    size_t BodyLength() const { return m_nRxPos; }
    // Frames ended by EOT that failed their check (any thread may read).
    uint32_t DroppedFrames() const { return m_nDropped.load(); }

private:
    void OnEot();

    uint8_t m_rxBuf[kBodyCapacity] = {};
    uint16_t m_nRxPos = 0;
    bool m_bEscape = false;  // the previous byte was DLE; survives from one read to the next
    bool m_bFrameReceived = false;
    bool m_bUnchecked = false;
    std::atomic<uint32_t> m_nDropped{0};
};

}  // namespace firmware
