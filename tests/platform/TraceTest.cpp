// The debug trace's lines: each ends in one CR LF, also a text that carries its own "\n".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Trace.h"

namespace {

TEST(Trace, ATextThatEndsInALineBreakEndsThereWithoutAnEmptyLine) {
    namespace fs = std::filesystem;
    const std::string log = (fs::temp_directory_path() / "trip-trace-test.log").string();
    fs::remove(log);
    std::vector<std::string> seen;
    const plat::TraceSink previous =
        plat::SetTraceSink([&](std::string_view line) { seen.emplace_back(line); });
    plat::ConfigureTrace({false, log});
    plat::Trace("m_IsMadiaReading=false\n");
    plat::Trace("ends in CR LF\r\n");
    plat::Trace("plain");
    plat::ConfigureTrace({true, ""});
    plat::SetTraceSink(previous);
    std::ifstream in(log, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
              "m_IsMadiaReading=false\r\nends in CR LF\r\nplain\r\n");
    // The text itself is what the system traced.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"m_IsMadiaReading=false\n", "ends in CR LF\r\n", "plain"}));
    in.close();
    fs::remove(log);
}

}  // namespace
