/*
 * Prepares libxml2 and the time zone, then has Google Benchmark take its options and refuses
 * leftovers.
 */
#include "ProgramStart.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <ctime>

namespace bench {

bool StartBenchmarkProgram(int& argc, char** argv) {
  xmlInitParser();
  tzset();
  benchmark::Initialize(&argc, argv);
  return !benchmark::ReportUnrecognizedArguments(argc, argv);
}

}  // namespace bench
