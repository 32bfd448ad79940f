// CCommandDecoder: finds the head unit's 4-byte command frames (0xCA, command, value, 0xCF) in
// the bytes the MCU receives, however they are split into chunks and whatever arrives between
// them (line noise, a bootloader frame, a frame cut short). A candidate that does not end in
// 0xCF is given up one byte at a time, so a real frame that starts inside it is still found.
//
// One instance per line; not thread-safe; nothing blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mcusim {

constexpr uint8_t kCommandStart = 0xCA;
constexpr uint8_t kCommandEnd = 0xCF;

struct Command {
    uint8_t command = 0;
    uint8_t value = 0;
    bool operator==(const Command&) const = default;
};

class CCommandDecoder {
public:
    // Feeds received bytes; appends every complete command frame to `out` in arrival order.
    void Feed(const uint8_t* data, size_t count, std::vector<Command>& out);
    // Bytes skipped because they did not belong to a command frame.
    uint64_t SkippedBytes() const { return m_nSkipped; }
    void Reset() { m_nHeld = 0; }

private:
    void Resync();

    uint8_t m_held[4] = {};
    int m_nHeld = 0;
    uint64_t m_nSkipped = 0;
};

}  // namespace mcusim
