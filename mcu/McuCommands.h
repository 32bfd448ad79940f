// Command frames from the head unit to the MCU: always four bytes, 0xCA, command, value, 0xCF.
// Commands and values wider than a byte go as their low byte. A frame is written up to three
// times, 50 ms apart, until one write takes all four bytes; a frame that never goes out is
// dropped silently (the MCU link retries at a higher level).
//
// The confirmation pairs (centre-key type, car type, entering the bootloader) send the command
// and then the complemented command with the complemented value, 100 ms apart.
//
// Threads: any; the window thread and the serial reader thread both send, without a lock,
// because every frame is one 4-byte write. Every call blocks the caller while it waits:
// SendCommand up to 150 ms on a failing port, SendSettings about 400 ms, EnterBootloader about
// 200 ms. Waits go through plat::Sleep, so tests run them on the virtual clock.
#pragma once

#include <cstdint>

namespace mcu {

// Where the frames go: the trip window forwards to its serial port's Write, which returns the
// number of bytes the device took (0 on failure).
class IByteWriter {
public:
    virtual int32_t Write(const uint8_t* data, int32_t count) = 0;

protected:
    ~IByteWriter() = default;
};

// The command numbers the system sends.
enum McuCommand : int32_t {
    kCmdKey1 = 1,  // 1 to 4: keys of the car's control panel
    kCmdKey2 = 2,
    kCmdKey3 = 3,  // also the direction keys
    kCmdKey4 = 4,
    kCmdDisplay = 5,     // 2 window brought up or event accepted, 3 touch released, 6 ack
    kCmdStart = 6,       // 0 start, 17 the bootloader did not answer
    kCmdVisibility = 7,  // 1 shown, 2 hidden
    kCmdCenterKeyType = 30,
    kCmdCarType = 31,
    kCmdEnterBootloader = 47,
};

constexpr uint8_t kCommandStart = 0xCA;
constexpr uint8_t kCommandEnd = 0xCF;
constexpr uint8_t kEnterBootloaderValue = 34;

// One frame; true when a write took all four bytes.
bool SendCommand(IByteWriter& writer, int32_t command, int32_t value);
// Command 6 with value 0.
bool SendStart(IByteWriter& writer);
// Centre-key type, then car type, each with its confirmation, 100 ms after every frame.
void SendSettings(IByteWriter& writer, int32_t centerKeyType, int32_t selectedCarType);
// Command 47 with 34 and its confirmation, 100 ms after each frame.
void EnterBootloader(IByteWriter& writer);

enum class DirectionKey { First, Second };
// The value a direction key sends for a car type (3 or 4); a car type outside the table,
// negative or huge included, takes the value of every other car type.
uint8_t DirectionValue(int32_t carType, DirectionKey key);
bool SendDirection(IByteWriter& writer, int32_t carType, DirectionKey key);

}  // namespace mcu
