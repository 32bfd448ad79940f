// The simulated MCU's command decoder: it finds the head unit's 4-byte command frames in any
// stream, whatever the chunking and whatever lies between them, and names each command.
#include <gtest/gtest.h>

#include "mcusim/CommandDecoder.h"
#include "mcusim/CommandNames.h"

namespace {

using mcusim::CCommandDecoder;
using mcusim::Command;
using Bytes = std::vector<uint8_t>;

std::vector<Command> DecodeInChunks(const Bytes& stream, size_t split) {
    CCommandDecoder d;
    std::vector<Command> out;
    d.Feed(stream.data(), split, out);
    d.Feed(stream.data() + split, stream.size() - split, out);
    return out;
}

struct StreamCase {
    const char* name;
    Bytes stream;
    std::vector<Command> commands;
};

TEST(CommandDecoderTest, FindsEveryCommandFrameInAnyStreamAndAnyChunking) {
    const StreamCase cases[] = {
        {"two frames back to back", {0xCA, 5, 6, 0xCF, 0xCA, 6, 0, 0xCF}, {{5, 6}, {6, 0}}},
        {"garbage around", {1, 2, 0xCF, 0xCA, 5, 2, 0xCF, 0x55, 0xCF}, {{5, 2}}},
        {"a frame starting inside a failed one", {0xCA, 0xCA, 5, 6, 0xCF}, {{5, 6}}},
        {"start byte as the failed candidate's last", {0xCA, 1, 2, 0xCA, 7, 1, 0xCF}, {{7, 1}}},
        {"start and end bytes as values", {0xCA, 0xCA, 0xCF, 0xCF}, {{0xCA, 0xCF}}},
        {"a bootloader frame between",
         {0x01, 0x10, 0x01, 0x33, 0x04, 0xCA, 31, 4, 0xCF, 0x01, 0x02, 0x04},
         {{31, 4}}},
        {"a frame cut short, then a whole one", {0xCA, 5, 0xCA, 5, 6, 0xCF}, {{5, 6}}},
        {"only noise", {0xCF, 0xCF, 0x00, 0xCA, 0x01}, {}},
    };
    for (const StreamCase& c : cases) {
        for (size_t split = 0; split <= c.stream.size(); ++split) {
            SCOPED_TRACE(std::string(c.name) + ", split at " + std::to_string(split));
            EXPECT_EQ(DecodeInChunks(c.stream, split), c.commands);
        }
    }
}

TEST(CommandDecoderTest, CountsTheBytesItSkips) {
    CCommandDecoder d;
    std::vector<Command> out;
    const Bytes stream = {9, 9, 0xCA, 1, 2, 3, 0xCA, 5, 6, 0xCF};
    d.Feed(stream.data(), stream.size(), out);
    EXPECT_EQ(out, (std::vector<Command>{{5, 6}}));
    EXPECT_EQ(d.SkippedBytes(), 6u);
}

TEST(CommandDecoderTest, NamesTheCommandsTheHeadUnitSends) {
    const struct {
        uint8_t command, value;
        const char* meaning;
    } cases[] = {
        {5, 6, "screen frame acknowledged"},
        {5, 2, "send the whole display again"},
        {3, 3, "direction key (value 3)"},  // before the panel-key row it overlaps
        {3, 7, "panel key, group 3"},
        {224, 0xF8, "car type, confirmation"},
        {208, 221, "enter the bootloader, confirmation"},
        {6, 1, "unknown command"},
        {99, 0, "unknown command"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(mcusim::CommandMeaning(c.command, c.value), c.meaning)
            << int(c.command) << " " << int(c.value);
}

}  // namespace
