#include "cmdline/CommandLine.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace cmdline {

namespace {

const Option* Find(const std::vector<Option>& options, const std::string& name) {
    for (const Option& o : options)
        if (o.name == name) return &o;
    return nullptr;
}

Parsed Bad(std::string error) {
    return {Parsed::kBad, std::move(error)};
}

std::string Joined(const std::vector<std::string>& values) {
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) text += i + 1 == values.size() ? " or " : ", ";
        text += values[i];
    }
    return text;
}

}  // namespace

Option Flag(std::string name, std::function<void()> set) {
    return {std::move(name), "", [set = std::move(set)](const std::string&) {
                set();
                return true;
            }};
}

Option Flag(std::string name, bool& flag) {
    return Flag(std::move(name), [&flag] { flag = true; });
}

Option Text(std::string name, std::string accepts, std::string& out) {
    return Text(std::move(name), std::move(accepts), [&out](const std::string& v) { out = v; });
}

Option Text(std::string name, std::string accepts, std::function<void(const std::string&)> set) {
    return Custom(std::move(name), std::move(accepts),
                  [set = std::move(set)](const std::string& v) {
                      if (v.empty()) return false;
                      set(v);
                      return true;
                  });
}

Option Custom(std::string name, std::string accepts, std::function<bool(const std::string&)> take) {
    return {std::move(name), std::move(accepts), std::move(take)};
}

Option Number(std::string name, long min, long max, std::function<void(long)> set) {
    return {std::move(name), NumberRange(min, max),
            [min, max, set = std::move(set)](const std::string& v) {
                long n = 0;
                if (!ParseNumber(v, min, max, n)) return false;
                set(n);
                return true;
            }};
}

Option Number(std::string name, int min, int max, int& out) {
    return Number(std::move(name), long(min), long(max), [&out](long n) { out = int(n); });
}

Option Choice(std::string name, std::vector<std::string> values,
              std::function<void(size_t)> chosen) {
    std::string accepts = Joined(values);
    return {std::move(name), std::move(accepts),
            [values = std::move(values), chosen = std::move(chosen)](const std::string& v) {
                for (size_t i = 0; i < values.size(); ++i) {
                    if (values[i] != v) continue;
                    chosen(i);
                    return true;
                }
                return false;
            }};
}

std::string NumberRange(long min, long max) {
    return "a number from " + std::to_string(min) + " to " + std::to_string(max);
}

bool ParseNumber(const std::string& text, long min, long max, long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || n < min || n > max) return false;
    out = n;
    return true;
}

Parsed Parse(const std::vector<Option>& options, int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") return {Parsed::kHelp, ""};
        const Option* option = Find(options, arg);
        if (!option) return Bad("unknown option '" + arg + "'");
        if (option->accepts.empty()) {
            option->take("");
            continue;
        }
        const bool bHasValue = i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0;
        if (!bHasValue) return Bad(arg + " needs a value: " + option->accepts);
        const std::string value = argv[++i];
        if (!option->take(value))
            return Bad(arg + " takes " + option->accepts + ", not '" + value + "'");
    }
    return {};
}

int Refuse(std::FILE* to, const char* program, const std::string& error) {
    std::fprintf(to, "%s: %s; see --help\n", program, error.c_str());
    return kExitBadOptions;
}

}  // namespace cmdline
