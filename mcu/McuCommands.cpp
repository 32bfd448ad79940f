#include "mcu/McuCommands.h"

#include "platform/Clock.h"

namespace mcu {

namespace {

constexpr int kCommandAttempts = 3;
constexpr uint32_t kCommandRetryMs = 50;
constexpr uint32_t kConfirmPauseMs = 100;
constexpr int32_t kCommandFrameLength = 4;

// Value of the first direction key by car type (ranges include both ends); the second key
// sends the other value.
struct DirectionRow {
    int32_t firstCarType;
    int32_t lastCarType;
    uint8_t firstKeyValue;
};
constexpr DirectionRow kDirectionTable[] = {
    {2, 3, 3}, {5, 8, 3}, {11, 11, 3}, {13, 16, 3}, {19, 19, 3}, {21, 22, 3}, {64, 64, 3},
};
constexpr uint8_t kDirectionOtherCarTypes = 4;
constexpr uint8_t kDirectionValueSum = 3 + 4;

// The command, then the complemented command with the complemented value; a pause after each.
void SendConfirmed(IByteWriter& writer, int32_t command, int32_t value) {
    const uint8_t c = uint8_t(command);
    const uint8_t v = uint8_t(value);
    SendCommand(writer, c, v);
    plat::Sleep(kConfirmPauseMs);
    SendCommand(writer, uint8_t(~c), uint8_t(~v));
    plat::Sleep(kConfirmPauseMs);
}

}  // namespace

bool SendCommand(IByteWriter& writer, int32_t command, int32_t value) {
    const uint8_t frame[kCommandFrameLength] = {kCommandStart, uint8_t(command), uint8_t(value),
                                                kCommandEnd};
    for (int attempt = 0; attempt < kCommandAttempts; ++attempt) {
        if (writer.Write(frame, kCommandFrameLength) == kCommandFrameLength) return true;
        plat::Sleep(kCommandRetryMs);
    }
    return false;
}

bool SendStart(IByteWriter& writer) {
    return SendCommand(writer, kCmdStart, 0);
}

void SendSettings(IByteWriter& writer, int32_t centerKeyType, int32_t selectedCarType) {
    SendConfirmed(writer, kCmdCenterKeyType, centerKeyType);
    SendConfirmed(writer, kCmdCarType, selectedCarType);
}

void EnterBootloader(IByteWriter& writer) {
    SendConfirmed(writer, kCmdEnterBootloader, kEnterBootloaderValue);
}

uint8_t DirectionValue(int32_t carType, DirectionKey key) {
    uint8_t first = kDirectionOtherCarTypes;
    for (const DirectionRow& row : kDirectionTable) {
        if (carType >= row.firstCarType && carType <= row.lastCarType) {
            first = row.firstKeyValue;
            break;
        }
    }
    return key == DirectionKey::First ? first : uint8_t(kDirectionValueSum - first);
}

bool SendDirection(IByteWriter& writer, int32_t carType, DirectionKey key) {
    return SendCommand(writer, kCmdKey3, DirectionValue(carType, key));
}

}  // namespace mcu
