#pragma once

// The console reporter of every benchmark program: the usual table, then the
// program's summary lines ("ratio: X ..."), computed from the times per
// iteration that it remembers for each benchmark.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace velotra::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    using Summary = std::function<void(const RatioReporter&)>;

    // Colours only on a terminal, so that a saved run reads as plain lines.
    explicit RatioReporter(Summary summary)
        : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular), summary_(std::move(summary)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations <= 0) continue;
            cpu_[run.benchmark_name()] = run.GetAdjustedCPUTime();
            real_[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        if (summary_) summary_(*this);
    }

    // CPU or real time per iteration (ns) of the first benchmark whose name
    // starts with `prefix`; 0 when none ran.
    double cpu(const std::string& prefix) const { return find(cpu_, prefix); }
    double real(const std::string& prefix) const { return find(real_, prefix); }

    // Prints "<before><ours / base><after>" when both ran.
    static void printRatio(const char* before, double ours, double base, const char* after) {
        if (ours > 0 && base > 0) std::printf("%s%.2f%s\n", before, ours / base, after);
    }

private:
    static double find(const std::map<std::string, double>& times, const std::string& prefix) {
        for (const auto& [name, time] : times)
            if (name.rfind(prefix, 0) == 0) return time;
        return 0;
    }

    Summary summary_;
    std::map<std::string, double> cpu_;
    std::map<std::string, double> real_;
};

// Runs the registered benchmarks with a RatioReporter; the body of main().
inline int runBenchmarks(int argc, char** argv, RatioReporter::Summary summary) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter(std::move(summary));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace velotra::bench
