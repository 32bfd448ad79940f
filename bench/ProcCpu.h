// CPU time of a process's threads as Linux tells it (/proc/PID/task/*/schedstat), and of the
// calling thread: what the benchmarks set beside their baselines.
#pragma once

#include <time.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace bench {

// CPU time (ns) and times scheduled of one thread.
struct ThreadCpu {
    double ns = 0;
    double slices = 0;
};

// Each thread of the process, by thread id.
inline std::map<std::string, ThreadCpu> CpuByThread(int pid) {
    std::map<std::string, ThreadCpu> threads;
    std::error_code error;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(task.path() / "schedstat");
        ThreadCpu t;
        double waiting = 0;
        if (in >> t.ns >> waiting >> t.slices) threads[task.path().filename().string()] = t;
    }
    return threads;
}

// CPU time of every thread of the process, in ns.
inline double ProcessCpuNs(int pid) {
    double ns = 0;
    for (const auto& [tid, t] : CpuByThread(pid)) ns += t.ns;
    return ns;
}

// CPU time of the calling thread, in ns.
inline double ThreadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

}  // namespace bench
