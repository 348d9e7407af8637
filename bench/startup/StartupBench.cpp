// The window's start against a Qt Widgets hello-world, both built here: each round starts
// the programs one after the other (in a shuffled order) and times each from its spawn to
// its first paint, which the program reports on a pipe. A third program, the hello-world
// loading the window program's libraries, tells how much of the difference is loading
// them. It prints the medians, the ratios and whether the goal is met.
//
//   bench_startup [--rounds N]   (20 by default; QT_QPA_PLATFORM is offscreen unless set)
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr double kGoalRatio = 1.2;

struct Start {
  double wallSeconds = 0;  // spawn to first paint
  double cpuSeconds = 0;   // the program's own CPU time by then
  double residentKb = 0;   // its resident memory then
};

struct Contender {
  const char* name;
  std::string path;
  std::vector<Start> starts;
};

std::optional<Start> StartOnce(const std::string& path) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  pid_t child = 0;
  const auto spawned = std::chrono::steady_clock::now();
  const int failed = posix_spawn(&child, path.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  if (failed != 0) {
    close(pipeEnds[0]);
    return std::nullopt;
  }
  std::string line;
  char block[128];
  for (ssize_t got; line.find('\n') == std::string::npos && (got = read(pipeEnds[0], block, sizeof block)) > 0;) {
    line.append(block, static_cast<std::size_t>(got));
  }
  const auto painted = std::chrono::steady_clock::now();
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  long cpuMicroseconds = 0;
  long residentKb = 0;
  if (std::sscanf(line.c_str(), "%ld %ld", &cpuMicroseconds, &residentKb) != 2) return std::nullopt;
  return Start{std::chrono::duration<double>(painted - spawned).count(), cpuMicroseconds / 1e6,
               static_cast<double>(residentKb)};
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

template <class Field>
double MedianOf(const Contender& contender, Field field) {
  std::vector<double> values;
  for (const Start& start : contender.starts) values.push_back(start.*field);
  return Median(values);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 20;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: %s [--rounds N]\n", argv[0]);
      return 2;
    }
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const std::filesystem::path here = std::filesystem::canonical("/proc/self/exe").parent_path();
  std::vector<Contender> contenders{
      {"Qt Widgets hello-world", (here / "bench_startup_hello").string(), {}},
      {"hello-world, window's libraries", (here / "bench_startup_hello_libs").string(), {}},
      {"smsdesk window", (here / "bench_startup_window").string(), {}}};
  const Contender& hello = contenders[0];
  const Contender& helloWithLibraries = contenders[1];
  const Contender& window = contenders[2];

  // One unmeasured start each, so all find the libraries in the page cache alike.
  for (const Contender& contender : contenders) {
    if (!StartOnce(contender.path)) {
      std::fprintf(stderr, "%s did not report its first paint\n", contender.path.c_str());
      return 1;
    }
  }
  std::mt19937 shuffle{std::random_device{}()};
  std::vector<std::size_t> order(contenders.size());
  std::iota(order.begin(), order.end(), 0);
  for (int round = 0; round < rounds; ++round) {
    std::shuffle(order.begin(), order.end(), shuffle);
    for (std::size_t index : order) {
      const std::optional<Start> start = StartOnce(contenders[index].path);
      if (!start) {
        std::fprintf(stderr, "%s did not report its first paint\n", contenders[index].path.c_str());
        return 1;
      }
      contenders[index].starts.push_back(*start);
    }
  }

  std::printf("first paint, QT_QPA_PLATFORM=%s, medians of %d interleaved rounds\n", std::getenv("QT_QPA_PLATFORM"),
              rounds);
  std::printf("%-32s %12s %12s %12s\n", "", "wall ms", "CPU ms", "RSS MB");
  for (const Contender& contender : contenders) {
    std::printf("%-32s %12.1f %12.1f %12.1f\n", contender.name, MedianOf(contender, &Start::wallSeconds) * 1e3,
                MedianOf(contender, &Start::cpuSeconds) * 1e3, MedianOf(contender, &Start::residentKb) / 1e3);
  }
  const auto ratioOf = [&hello](const Contender& contender, auto field) {
    return MedianOf(contender, field) / MedianOf(hello, field);
  };
  const double ratio = ratioOf(window, &Start::wallSeconds);
  std::printf("smsdesk / hello-world: wall %.2f×, CPU %.2f×, RSS %.2f×\n", ratio, ratioOf(window, &Start::cpuSeconds),
              ratioOf(window, &Start::residentKb));
  std::printf("of which loading the libraries: hello-world with them %.2f× (+%.1f ms wall)\n",
              ratioOf(helloWithLibraries, &Start::wallSeconds),
              (MedianOf(helloWithLibraries, &Start::wallSeconds) - MedianOf(hello, &Start::wallSeconds)) * 1e3);
  std::printf("goals:\n  the window's first paint within %.1f× the hello-world's: %s (%.2f×)\n", kGoalRatio,
              ratio <= kGoalRatio ? "met" : "NOT met", ratio);
  return 0;
}
