// Frames the MCU sends to the head unit: a start marker of four 0xCB bytes, the payload (its
// first two bytes are its own length, big-endian, counting the whole payload), and an end
// marker of four 0xBC bytes. There is no checksum and no escaping.
//
// Two payloads exist. A status frame is exactly 10 bytes (version, car type, event present,
// status code, status flag, state byte). A screen frame is an 18-byte header (version, car
// type, status flag, idle flag and the rectangle in columns and pages, big-endian) followed by
// run-length coded bytes of the rectangle, row of pages by row: pairs (value, count), a count
// byte of 255 followed by one more byte e meaning 255 + e. A run never crosses the rectangle's
// right edge; a run that ends on it moves on to the next page.
//
// Pure functions; callable from any thread; nothing blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mcusim/PagePicture.h"

namespace mcusim {

constexpr uint8_t kStartMarkerByte = 0xCB;
constexpr uint8_t kEndMarkerByte = 0xBC;
constexpr int kMarkerLength = 4;
constexpr int kStatusPayloadLength = 10;
constexpr int kScreenHeaderLength = 18;
// The largest payload the 16-bit length field can describe.
constexpr int kMaxPayloadLength = 0xFFFF;

using Bytes = std::vector<uint8_t>;

// Start marker, payload, end marker. The payload is taken as built (its length bytes included).
Bytes WrapFrame(const Bytes& payload);

// Writes the payload's size into its first two bytes (big-endian). False when it does not fit.
bool StoreLength(Bytes& payload);

struct StatusFields {
    uint8_t version = 0;
    uint8_t carType = 0;       // 0: none reported
    uint8_t eventPresent = 0;  // 0: no event, the status code is not acted on
    uint8_t statusCode = 0;
    uint8_t statusFlag = 0;
    uint8_t state = 0;  // idle flag with status code 10; the AUX state for some cars
};

Bytes BuildStatusPayload(const StatusFields& fields);

struct ScreenFields {
    uint8_t version = 0;  // also the AUX state for some car types (see Fingerprints.h)
    uint8_t carType = 0;
    uint8_t statusFlag = 0;
    uint8_t idle = 0;
    bool operator==(const ScreenFields&) const = default;
};

// Appends the runs of `rect` of the picture (bytes outside the display read as 0). Returns the
// number of display bytes the runs cover (the rectangle's byte count; 0 for an empty one).
int EncodeRuns(const CPagePicture& picture, const PageRect& rect, Bytes& out);

// The whole screen payload for `rect`, length included. Empty when the rectangle is empty or
// its runs would not fit the length field.
Bytes BuildScreenPayload(const ScreenFields& fields, const CPagePicture& picture,
                         const PageRect& rect);

// The rectangle a screen payload names (for logs and fault injection); empty if too short.
PageRect ScreenPayloadRect(const Bytes& payload);

}  // namespace mcusim
