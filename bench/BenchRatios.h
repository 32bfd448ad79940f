// Benchmark programs that compare: the usual console output, followed by one line per
// (subject, baseline) pair telling how many times as fast the subject ran as its baseline,
// both measured in the same run. A pair whose benchmarks did not run (filtered out) is left
// out. Header-only, for bench/*Bench.cpp; main thread only.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace benchsupport {

struct RatioPair {
    std::string subject;
    std::string baseline;
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, like the library's own console output.
    explicit RatioReporter(std::vector<RatioPair> pairs)
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular),
          m_pairs(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            // With repetitions the median stands for the benchmark; otherwise its only run.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            const double seconds =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const std::string name = run.run_name.str();
            if (median || m_seconds.count(name) == 0 || !m_fromMedian[name]) {
                m_seconds[name] = seconds;
                m_fromMedian[name] = median;
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        bool header = false;
        for (const RatioPair& pair : m_pairs) {
            const auto subject = m_seconds.find(pair.subject);
            const auto baseline = m_seconds.find(pair.baseline);
            if (subject == m_seconds.end() || baseline == m_seconds.end()) continue;
            if (!header) std::printf("\nRatios (time of the baseline / time of the subject):\n");
            header = true;
            std::printf("  %-40s %7.2fx  %s\n", pair.subject.c_str(),
                        baseline->second / subject->second, pair.baseline.c_str());
        }
        std::fflush(stdout);
    }

private:
    std::vector<RatioPair> m_pairs;
    std::map<std::string, double> m_seconds;  // per iteration
    std::map<std::string, bool> m_fromMedian;
};

// The body of main(): runs the registered benchmarks and then prints the ratios.
inline int RunWithRatios(int argc, char** argv, std::vector<RatioPair> pairs) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter(std::move(pairs));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchsupport
