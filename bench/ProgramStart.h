// What every benchmark program does before it runs its benchmarks.
#pragma once

namespace bench {

// Initialises libxml2, the time zone (read once, so no benchmark pays for it) and Google
// Benchmark from the command line. False when the command line holds an unknown option.
bool StartBenchmarkProgram(int& argc, char** argv);

}  // namespace bench
