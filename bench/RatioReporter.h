#pragma once

// The console reporter of every benchmark program: the usual table, then the
// program's summary lines ("ratio: X ..."), computed from the times per
// iteration that it remembers for each benchmark.
//
// runBenchmarks() runs every registered benchmark several times over
// (--reps=N, default 5), one pass after the other, each pass in registration
// order: the kit's benchmark and the raw one registered beside it therefore
// alternate, so that a change of machine load hits both alike. A time is the
// median of its passes; a ratio is the median of the per-pass ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

    bool ReportContext(const Context& context) override {
        if (contextShown_) return true;  // once, not on every pass
        contextShown_ = true;
        return ConsoleReporter::ReportContext(context);
    }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations <= 0) continue;
            cpu_[run.benchmark_name()].push_back(run.GetAdjustedCPUTime());
            real_[run.benchmark_name()].push_back(run.GetAdjustedRealTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override { ConsoleReporter::Finalize(); }

    void summarize() const {
        if (summary_) summary_(*this);
    }

    // Median CPU or real time per iteration (ns) of the first benchmark whose
    // name starts with `prefix`; 0 when none ran.
    double cpu(const std::string& prefix) const { return median(find(cpu_, prefix)); }
    double real(const std::string& prefix) const { return median(find(real_, prefix)); }

    // Median over the passes of ours / base (real or CPU time); 0 when either
    // did not run.
    double medianRatio(const std::string& ours, const std::string& base, bool realTime) const {
        const auto& times = realTime ? real_ : cpu_;
        const auto a = find(times, ours);
        const auto b = find(times, base);
        std::vector<double> ratios;
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (a[i] > 0 && b[i] > 0) ratios.push_back(a[i] / b[i]);
        return median(ratios);
    }

    // Number of passes a benchmark ran.
    std::size_t passes(const std::string& prefix) const { return find(real_, prefix).size(); }

    // Prints "<before><ours / base><after>" when both ran.
    static void printRatio(const char* before, double ours, double base, const char* after) {
        if (ours > 0 && base > 0) std::printf("%s%.2f%s\n", before, ours / base, after);
    }

    // Prints "<before><median ratio><after> (median of N passes)" when both ran.
    void printMedianRatio(const char* before, const std::string& ours, const std::string& base, bool realTime,
                          const char* after) const {
        const double ratio = medianRatio(ours, base, realTime);
        if (ratio > 0)
            std::printf("%s%.2f%s (median of %zu passes)\n", before, ratio, after,
                        std::min(passes(ours), passes(base)));
    }

    static double median(std::vector<double> values) {
        if (values.empty()) return 0;
        std::sort(values.begin(), values.end());
        const std::size_t n = values.size();
        return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }

private:
    static std::vector<double> find(const std::map<std::string, std::vector<double>>& times,
                                    const std::string& prefix) {
        for (const auto& [name, values] : times)
            if (name.rfind(prefix, 0) == 0) return values;
        return {};
    }

    Summary summary_;
    bool contextShown_ = false;
    std::map<std::string, std::vector<double>> cpu_;
    std::map<std::string, std::vector<double>> real_;
};

// Runs the registered benchmarks in alternating passes with a RatioReporter,
// then prints the summary; the body of main(). "--reps=N" sets the passes.
inline int runBenchmarks(int argc, char** argv, RatioReporter::Summary summary) {
    int reps = 5;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--reps=", 7) == 0) {
            reps = std::max(1, std::atoi(argv[i] + 7));
            continue;
        }
        args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    RatioReporter reporter(std::move(summary));
    for (int pass = 0; pass < reps; ++pass) benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.summarize();
    benchmark::Shutdown();
    return 0;
}

}  // namespace velotra::bench
