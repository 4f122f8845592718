#pragma once
// The end of every benchmark program's main: the command line read, the
// registered benchmarks run and their report written.
#include <benchmark/benchmark.h>

namespace qm::test {

// 1 when the command line holds an argument the library does not know.
inline int runBenchmarks(int &argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace qm::test
