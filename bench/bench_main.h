// The benchmark programs' start: Google Benchmark with random interleaving turned on, so that
// a subject's repetitions and its reference's alternate through the run and share its noise.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Initialises the library with the given flags put before the command line's own (a later
// command-line value overrides them). The argument list lives until the program ends.
inline void BENCH_INITIALIZE(int argc, char** argv, std::vector<const char*> defaults = {}) {
    static std::vector<char*> args;
    defaults.insert(defaults.begin(), "--benchmark_enable_random_interleaving=true");
    args.assign(argv, argv + argc);
    for (size_t i = 0; i < defaults.size(); i++) args.insert(args.begin() + 1 + i, const_cast<char*>(defaults[i]));
    int count = (int)args.size();
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
}

// A main that runs every registered benchmark that way.
inline int BENCH_RUN_INTERLEAVED(int argc, char** argv) {
    BENCH_INITIALIZE(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Console output as usual, and the median CPU time of every benchmark kept for the summary.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, std::vector<double>> medians;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.aggregate_name == "median") medians[run.run_name.function_name].push_back(run.GetAdjustedCPUTime());
        ConsoleReporter::ReportRuns(runs);
    }
    double median(const std::string& name) {
        auto it = medians.find(name);
        if (it == medians.end() || it->second.empty()) return 0;
        double sum = 0;
        for (double v : it->second) sum += v;
        return sum / it->second.size();
    }
    void ratio(const char* subject, const char* reference, const char* target) {
        const double s = median(subject), r = median(reference);
        if (s > 0 && r > 0)
            printf("%-20s %9.3f ms  %-20s %9.3f ms  ratio %5.3f  %s\n", subject, s, reference, r, s / r, target);
    }
};

// Registers a benchmark run 7 times (interleaved with the others), reporting only the
// aggregates, in `unit`: subjects and their references are registered alternately.
inline void BENCH_REGISTER(const char* name, void (*fn)(benchmark::State&), benchmark::TimeUnit unit = benchmark::kMillisecond) {
    benchmark::RegisterBenchmark(name, fn)->Repetitions(7)->ReportAggregatesOnly()->Unit(unit);
}

// Runs every registered benchmark interleaved into `reporter`, then opens the summary of
// ratios with `heading`.
inline void BENCH_RUN_WITH_RATIOS(int argc, char** argv, RatioReporter& reporter, const char* heading) {
    BENCH_INITIALIZE(argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\n%s\n", heading);
}
