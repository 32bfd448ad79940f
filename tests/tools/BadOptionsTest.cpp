// A bad option as a person meets it, on the real programs: one line on stderr that names the
// option, the value and what the option takes, then "see --help", and exit status 2; the help
// itself is not printed after it, so the line does not scroll away.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace {

using namespace std::chrono_literals;

struct Case {
    std::vector<std::string> argv;  // the program's path under the build folder first
    const char* line;               // the whole of stderr, without the line end
};

const Case kCases[] = {
    {{"app/trip", "--screen-size", "640x480"},
     "trip: --screen-size takes 800x480 or 1024x600, not '640x480'; see --help"},
    {{"app/trip", "--screen-size"},
     "trip: --screen-size needs a value: 800x480 or 1024x600; "
     "see --help"},
    {{"app/trip", "--log", "--headless"}, "trip: --log needs a value: a file; see --help"},
    {{"app/trip", "--port-map", "0=/dev/ttyS0"},
     "trip: --port-map takes N=PATH with a port N from 1 to 255, not '0=/dev/ttyS0'; see --help"},
    {{"app/trip", "--screenshot-rate", "0"},
     "trip: --screenshot-rate takes a number from 1 to 100, not '0'; see --help"},
    {{"app/trip", "--frobnicate"}, "trip: unknown option '--frobnicate'; see --help"},
    {{"tools/husim/husim", "--vendor", "8"},
     "husim: --vendor takes a number from 0 to 7, not '8'; see --help"},
    {{"tools/husim/husim", "--screen-size", "640x480"},
     "husim: --screen-size takes 800x480 or 1024x600, not '640x480'; see --help"},
    {{"tools/husim/husim", "--detect", "guess"},
     "husim: --detect takes settings or registry, not 'guess'; see --help"},
    {{"tools/mcusim/mcusim", "--pty", "--car-type", "99"},
     "mcusim: --car-type takes a number from 0 to 70, not '99'; see --help"},
    {{"tools/mcusim/mcusim", "--pty", "--busy", "3"},
     "mcusim: --busy takes N:MS, not '3'; see --help"},
    {{"tools/skingen/skingen", "--jobs", "0"},
     "skingen: --jobs takes a number from 1 to 256, not '0'; see --help"},
    {{"firmware/fwgen/fwgen", "--hex-dir"}, "fwgen: --hex-dir needs a value: a folder; see --help"},
    {{"firmware/fwgen/fwgen"},
     "fwgen: give one of --source, --hex-dir, --rc and --list; see --help"},
};

TEST(BadOptions, OneLineNamesTheOptionTheValueAndWhatItTakes) {
    const std::string folder = testsupport::MakeTempFolder("bad-options");
    ASSERT_FALSE(folder.empty());
    for (const Case& c : kCases) {
        std::vector<std::string> argv = c.argv;
        SCOPED_TRACE(argv.front() + (argv.size() > 1 ? " " + argv[1] : ""));
        argv.front() = std::string(TRIP_BINARY_DIR) + "/" + argv.front();
        testsupport::ChildProcess p;
        ASSERT_TRUE(p.Start(argv, {}, folder + "/stderr.txt"));
        EXPECT_EQ(p.Wait(20s), 2);
        EXPECT_EQ(testsupport::ReadFile(folder + "/stderr.txt"), std::string(c.line) + "\n");
    }
    testsupport::RemoveTree(folder);
}

}  // namespace
