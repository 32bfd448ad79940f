// The programs' option tables: what a row takes, and the one line a bad option gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmdline/CommandLine.h"

namespace {

struct Values {
    bool bFlag = false;
    int nNumber = -1;
    std::string text;
    size_t nChoice = 99;
};

std::vector<cmdline::Option> Table(Values& v) {
    return {
        cmdline::Flag("--flag", v.bFlag),
        cmdline::Number("--number", -5, 70, v.nNumber),
        cmdline::Text("--text", "a file", v.text),
        cmdline::Choice("--size", {"small", "middle", "large"}, [&v](size_t i) { v.nChoice = i; }),
    };
}

cmdline::Parsed ParseArgs(Values& v, std::vector<const char*> args) {
    args.insert(args.begin(), "prog");
    return cmdline::Parse(Table(v), int(args.size()), args.data());
}

TEST(CommandLineTable, RowsTakeWhatTheySay) {
    Values v;
    const cmdline::Parsed p =
        ParseArgs(v, {"--flag", "--number", "-5", "--text", "-x.log", "--size", "large"});
    EXPECT_EQ(p.outcome, cmdline::Parsed::kRun) << p.error;
    EXPECT_TRUE(v.bFlag);
    EXPECT_EQ(v.nNumber, -5);
    EXPECT_EQ(v.text, "-x.log");  // one dash is a value
    EXPECT_EQ(v.nChoice, 2u);
}

TEST(CommandLineTable, ABadOptionIsOneLineWithTheOptionTheValueAndWhatItTakes) {
    const struct {
        std::vector<const char*> args;
        const char* error;
    } cases[] = {
        {{"--number", "71"}, "--number takes a number from -5 to 70, not '71'"},
        {{"--number", "7x"}, "--number takes a number from -5 to 70, not '7x'"},
        {{"--number", "99999999999999999999"},
         "--number takes a number from -5 to 70, not '99999999999999999999'"},
        {{"--size", "huge"}, "--size takes small, middle or large, not 'huge'"},
        {{"--text", ""}, "--text takes a file, not ''"},
        {{"--text"}, "--text needs a value: a file"},
        {{"--number", "--flag"}, "--number needs a value: a number from -5 to 70"},
        {{"--flag", "extra"}, "unknown option 'extra'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        Values v;
        const cmdline::Parsed p = ParseArgs(v, c.args);
        EXPECT_EQ(p.outcome, cmdline::Parsed::kBad);
        EXPECT_EQ(p.error, c.error);
    }
}

TEST(CommandLineTable, HelpEndsTheReadingWhereverItStands) {
    for (const char* help : {"-h", "--help"}) {
        Values v;
        EXPECT_EQ(ParseArgs(v, {"--flag", help, "--bogus"}).outcome, cmdline::Parsed::kHelp);
    }
}

}  // namespace
