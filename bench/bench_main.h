// The benchmark programs' start: Google Benchmark with random interleaving turned on, so that
// a subject's repetitions and its reference's alternate through the run and share its noise.
#pragma once
#include <benchmark/benchmark.h>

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
