// The trace of a port that cannot be opened: said once per reason while the port check retries.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "app/PortFailure.h"
#include "platform/Serial.h"
#include "platform/Trace.h"

namespace {

TEST(PortFailure, EachReasonIsTracedOnceUntilThePortOpens) {
    std::vector<std::string> lines;
    const plat::TraceSink previous =
        plat::SetTraceSink([&](std::string_view line) { lines.emplace_back(line); });
    plat::SetSerialOverride(7, "/dev/ttyUSB3");
    CPortFailureNote note;
    note.Trace(7, ENOENT);
    note.Trace(7, ENOENT);  // the port check's next try
    note.Trace(7, EBUSY);
    note.Clear();  // opened
    note.Trace(7, EBUSY);
    plat::SetSerialOverride(7, "");
    plat::SetTraceSink(previous);
    const std::string busy =
        std::string("port COM7 (host device /dev/ttyUSB3) cannot be opened: ") +
        plat::SerialErrorText(EBUSY);
    const std::vector<std::string> expected{
        std::string("port COM7 (host device /dev/ttyUSB3) cannot be opened: ") +
            plat::SerialErrorText(ENOENT),
        busy, busy};
    EXPECT_EQ(lines, expected);
}

}  // namespace
