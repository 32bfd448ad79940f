// Command frames to the MCU: bytes, retries and pauses on the virtual clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "mcu/McuCommands.h"
#include "platform/Clock.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Records every write with the virtual time it was made at; the first `failures` writes
// take `failedCount` bytes instead of all of them.
class RecordingWriter : public mcu::IByteWriter {
public:
    explicit RecordingWriter(plat::VirtualClock& clock) : m_clock(clock) {}
    int32_t Write(const uint8_t* data, int32_t count) override {
        writes.push_back({Bytes(data, data + count), m_clock.TickCount()});
        if (failures > 0) {
            --failures;
            return failedCount;
        }
        return count;
    }

    struct Entry {
        Bytes bytes;
        uint32_t tick;
    };
    std::vector<Entry> writes;
    int failures = 0;
    int32_t failedCount = 0;

private:
    plat::VirtualClock& m_clock;
};

struct CommandsTest : ::testing::Test {
    plat::VirtualClock clock{1000};
    plat::ScopedClock scoped{clock};
    RecordingWriter writer{clock};

    // The (command, value) pairs written and when, relative to the start.
    std::vector<std::vector<uint32_t>> Sent() const {
        std::vector<std::vector<uint32_t>> out;
        for (const auto& w : writer.writes) {
            EXPECT_EQ(w.bytes.size(), 4u);
            EXPECT_EQ(w.bytes.front(), 0xCA);
            EXPECT_EQ(w.bytes.back(), 0xCF);
            out.push_back({w.bytes[1], w.bytes[2], w.tick - 1000});
        }
        return out;
    }
};

TEST_F(CommandsTest, WideValuesGoAsTheirLowByte) {
    struct Case {
        int32_t command, value;
        uint8_t wireCommand, wireValue;
    };
    const Case cases[] = {
        {5, 2, 5, 2},
        {31, 269, 31, 13},
        {7, -1, 7, 0xFF},
        {0x1FF, 0x12345678, 0xFF, 0x78},
        {6, std::numeric_limits<int32_t>::min(), 6, 0},
    };
    for (const Case& c : cases) {
        writer.writes.clear();
        EXPECT_TRUE(mcu::SendCommand(writer, c.command, c.value));
        ASSERT_EQ(writer.writes.size(), 1u);
        EXPECT_EQ(writer.writes[0].bytes, (Bytes{0xCA, c.wireCommand, c.wireValue, 0xCF}));
    }
}

TEST(CommandRetries, FailedWritesAreRetriedUpToThreeTimes50msApart) {
    struct Case {
        const char* name;
        int failures;
        int32_t failedCount;
        std::vector<uint32_t> attemptTicks;
        uint32_t sleptMs;
        bool result;
    };
    const Case cases[] = {
        {"first write goes out", 0, 0, {0}, 0, true},
        {"one failure", 1, 0, {0, 50}, 50, true},
        {"a short write counts as a failure", 2, 3, {0, 50, 100}, 100, true},
        {"the port never takes it: three attempts, then silence", 99, 0, {0, 50, 100}, 150, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::VirtualClock local{0};
        plat::ScopedClock use{local};
        RecordingWriter w{local};
        w.failures = c.failures;
        w.failedCount = c.failedCount;
        EXPECT_EQ(mcu::SendCommand(w, 5, 6), c.result);
        std::vector<uint32_t> ticks;
        for (const auto& e : w.writes) ticks.push_back(e.tick);
        EXPECT_EQ(ticks, c.attemptTicks);
        EXPECT_EQ(local.TotalSlept(), c.sleptMs);
    }
}

TEST_F(CommandsTest, SettingsSendBothConfirmationPairs100msApart) {
    mcu::SendSettings(writer, 0x102, 13);
    const std::vector<std::vector<uint32_t>> expected = {
        {30, 0x02, 0}, {225, 0xFD, 100}, {31, 13, 200}, {224, 242, 300}};
    EXPECT_EQ(Sent(), expected);
    EXPECT_EQ(clock.TickCount() - 1000, 400u);  // a pause follows the last frame too
}

TEST_F(CommandsTest, EnterBootloaderSendsItsConfirmationPair) {
    mcu::EnterBootloader(writer);
    const std::vector<std::vector<uint32_t>> expected = {{47, 34, 0}, {208, 221, 100}};
    EXPECT_EQ(Sent(), expected);
    EXPECT_EQ(clock.TickCount() - 1000, 200u);
}

TEST_F(CommandsTest, StartIsCommandSixWithZero) {
    EXPECT_TRUE(mcu::SendStart(writer));
    EXPECT_EQ(Sent(), (std::vector<std::vector<uint32_t>>{{6, 0, 0}}));
}

TEST_F(CommandsTest, DirectionKeysByCarType) {
    const std::vector<int32_t> firstSendsThree = {2,  3,  5,  6,  7,  8,  11, 13,
                                                  14, 15, 16, 19, 21, 22, 64};
    auto expectedFirst = [&](int32_t carType) {
        for (int32_t t : firstSendsThree)
            if (t == carType) return uint8_t(3);
        return uint8_t(4);
    };
    std::vector<int32_t> carTypes;
    for (int32_t t = -1; t <= 71; ++t) carTypes.push_back(t);
    for (int32_t t :
         {1000, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()})
        carTypes.push_back(t);
    for (int32_t t : carTypes) {
        SCOPED_TRACE(t);
        const uint8_t first = expectedFirst(t);
        EXPECT_EQ(mcu::DirectionValue(t, mcu::DirectionKey::First), first);
        EXPECT_EQ(mcu::DirectionValue(t, mcu::DirectionKey::Second), 7 - first);
    }
    writer.writes.clear();
    mcu::SendDirection(writer, 13, mcu::DirectionKey::Second);
    EXPECT_EQ(Sent(), (std::vector<std::vector<uint32_t>>{{3, 4, 0}}));
}

}  // namespace
