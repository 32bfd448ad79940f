#include "platform/Trace.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/Console.h"

namespace plat {

namespace {

struct TraceState {
    std::mutex mutex;
    TraceConfig config;
    std::FILE* log = nullptr;
    TraceSink sink;
};

TraceState& State() {
    static TraceState state;
    return state;
}

// Some of the target's trace texts carry their own "\n"; a line ends only once.
void WriteLine(std::FILE* file, std::string_view line) {
    if (line.ends_with('\n')) line.remove_suffix(line.ends_with("\r\n") ? 2 : 1);
    std::fwrite(line.data(), 1, line.size(), file);
    std::fputs("\r\n", file);
}

}  // namespace

void ConfigureTrace(const TraceConfig& config) {
    auto& st = State();
    std::lock_guard lock(st.mutex);
    if (st.log) std::fclose(st.log);
    st.log = nullptr;
    st.config = config;
    if (!config.logFile.empty()) st.log = std::fopen(config.logFile.c_str(), "ab");
}

TraceSink SetTraceSink(TraceSink sink) {
    auto& st = State();
    std::lock_guard lock(st.mutex);
    std::swap(st.sink, sink);
    return sink;
}

void Trace(std::string_view line) {
    auto& st = State();
    std::lock_guard lock(st.mutex);
    if (st.config.toStderr) WriteLine(StandardError(), line);
    if (st.log) {
        WriteLine(st.log, line);
        std::fflush(st.log);
    }
    if (st.sink) st.sink(line);
}

void TraceF(const char* format, ...) {
    char small[512];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) {
        va_end(copy);
        return;
    }
    if (size_t(n) < sizeof small) {
        va_end(copy);
        Trace(std::string_view(small, size_t(n)));
        return;
    }
    std::vector<char> big(size_t(n) + 1);
    std::vsnprintf(big.data(), big.size(), format, copy);
    va_end(copy);
    Trace(std::string_view(big.data(), size_t(n)));
}

}  // namespace plat
