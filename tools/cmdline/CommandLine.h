// The command line of the project's programs (trip, husim, mcusim, skingen, fwgen): each
// program lists its options in a table, one row per option with what its value may be, and
// reads its arguments against it. A bad option ends the reading with one line that names the
// option, the value given and what the option takes, so that the line does not scroll away
// behind the whole help: "trip: --screen-size takes 800x480 or 1024x600, not '640x480'; see
// --help". -h and --help end the reading too; the program prints its help then.
//
// Plain functions of the standard library; any thread.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace cmdline {

// The exit status of every program for bad options.
constexpr int kExitBadOptions = 2;

// One option: its name, what its value may be ("a number from 0 to 7"; empty for a switch
// without a value), and what a value does. `take` returns false for a value it does not
// accept; a switch is called with an empty value.
struct Option {
    std::string name;
    std::string accepts;
    std::function<bool(const std::string& value)> take;
};

// A switch without a value.
Option Flag(std::string name, std::function<void()> set);
Option Flag(std::string name, bool& flag);
// Any value that is not empty.
Option Text(std::string name, std::string accepts, std::string& out);
Option Text(std::string name, std::string accepts, std::function<void(const std::string&)> set);
// A value that `take` decides on; `accepts` says what it takes.
Option Custom(std::string name, std::string accepts, std::function<bool(const std::string&)> take);
// A whole decimal number from `min` to `max`.
Option Number(std::string name, long min, long max, std::function<void(long)> set);
Option Number(std::string name, int min, int max, int& out);
// One of `values`; `chosen` gets the index of the one given.
Option Choice(std::string name, std::vector<std::string> values,
              std::function<void(size_t)> chosen);

// "a number from MIN to MAX".
std::string NumberRange(long min, long max);
// Reads a whole decimal number from `min` to `max`.
bool ParseNumber(const std::string& text, long min, long max, long& out);

struct Parsed {
    enum Outcome { kRun, kHelp, kBad } outcome = kRun;
    std::string error;  // for kBad: one line, without the program's name
};

// Reads argv[1] ... argv[argc - 1] against `options`, in order. A value that starts with "--"
// is taken as the next option, so the option before it has none.
Parsed Parse(const std::vector<Option>& options, int argc, const char* const* argv);

// Writes "PROGRAM: ERROR; see --help" as one line to `to` (the program's error stream) and
// returns kExitBadOptions.
int Refuse(std::FILE* to, const char* program, const std::string& error);

}  // namespace cmdline
