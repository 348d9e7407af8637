// A campaign's steps as a user runs them, at 1,000, 10,000, 100,000 and 1,000,000 recipients:
// the real smsdesk-cli, each step a process of its own against the sandbox on loopback,
// timed from spawn to exit, with its peak resident memory (the kernel's high-water mark).
// Prints each size's figures, the growth from each size to the next (linear is 10×), and
// the goals: every step linear, `new` at most 256 MB and each export at most 96 MB.
//
//   bench_campaign [--sizes 1000,10000,...] [--report-parallel N]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchCampaign.h"
#include "ChildProcess.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr double kNewMegabytes = 256;
constexpr double kExportMegabytes = 96;
// Ten times the recipients may take this much more than ten times the time (or memory)
// and still count as linear: room for the machine's noise, not for a square.
constexpr double kLinearGrowth = 14;

struct Step {
  const char* name;
  std::vector<std::string> arguments;  // after the program's name; NAME and files filled in
};

struct Measured {
  double seconds = 0;
  double megabytes = 0;
  int status = -1;
};

// Spawns the program with the environment given, its output thrown away, and waits.
Measured RunMeasured(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& variable : environment) envp.push_back(const_cast<char*>(variable.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  Measured measured;
  const auto started = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return measured;
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  measured.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  measured.megabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
  measured.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return measured;
}

// One column: the list readers hold a list to 1,048,576 cells, a spreadsheet's rows, so a
// million recipients fit with their numbers alone.
void WriteList(const fs::path& file, std::size_t recipients) {
  std::ofstream out(file, std::ios::binary);
  out << "mobile\n";
  for (std::size_t i = 0; i < recipients; ++i) out << "0912" << (1000000 + i % 9000000) << '\n';
}

std::vector<std::size_t> SizesOf(const std::string& text) {
  std::vector<std::size_t> sizes;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find(',', start), text.size());
    sizes.push_back(std::stoul(text.substr(start, end - start)));
    start = end + 1;
  }
  return sizes;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::size_t> sizes{1000, 10000, 100000, 1000000};
  std::string reportParallel = "8";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--sizes") == 0 && i + 1 < argc) {
      sizes = SizesOf(argv[++i]);
    } else if (std::strcmp(argv[i], "--report-parallel") == 0 && i + 1 < argc) {
      reportParallel = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--sizes N,N,...] [--report-parallel N]\n", argv[0]);
      return 2;
    }
  }

  const fs::path root = fs::temp_directory_path() / ("bench_campaign." + std::to_string(::getpid()));
  fs::create_directories(root);
  const fs::path accounts = root / "accounts.txt";
  std::ofstream(accounts) << bench::BenchAccounts();
  // Its clock a thousand times faster, so every report is final by the time it is asked.
  const test_support::SandboxProcess sandbox(SMSDESK_SANDBOX_EXECUTABLE,
                                             {"--accounts", accounts.string(), "--time-scale", "1000"});

  const std::vector<Step> steps{
      {"new", {"campaign", "new", "bench", "--from", bench::kBenchLine, "--csv", "@list", "--text", "Hello, a message for you"}},
      {"run", {"campaign", "run", "bench", "--parallel", "8", "--keep-alive"}},
      {"status", {"campaign", "status", "bench"}},
      {"report", {"campaign", "report", "bench", "--keep-alive", "@parallel"}},
      {"export csv", {"campaign", "report", "bench", "--csv", "@out.csv"}},
      {"export xlsx", {"campaign", "report", "bench", "--xlsx", "@out.xlsx"}},
  };
  std::vector<std::vector<Measured>> figures(sizes.size());
  bool failed = false;
  for (std::size_t s = 0; s < sizes.size(); ++s) {
    const fs::path folder = root / std::to_string(sizes[s]);
    fs::create_directories(folder);
    WriteList(folder / "list.csv", sizes[s]);
    const std::vector<std::string> environment{
        "HOME=" + folder.string(), "SMSDESK_STATE_DIR=" + (folder / "state").string(),
        "SMSDESK_ENDPOINT=" + sandbox.EndpointUrl(), std::string("SMSDESK_USER=") + bench::kBenchUser,
        std::string("SMSDESK_PASSWORD=") + bench::kBenchPassword, "TZ=UTC", "PATH=/usr/bin:/bin"};
    for (const Step& step : steps) {
      std::vector<std::string> arguments{SMSDESK_CLI_EXECUTABLE};
      for (const std::string& argument : step.arguments) {
        if (argument == "@parallel") {
          if (!reportParallel.empty() && reportParallel != "1") {
            arguments.push_back("--parallel");
            arguments.push_back(reportParallel);
          }
        } else if (argument == "@list") {
          arguments.push_back((folder / "list.csv").string());
        } else if (argument.starts_with("@")) {
          arguments.push_back((folder / argument.substr(1)).string());
        } else {
          arguments.push_back(argument);
        }
      }
      if (std::string(step.name) == "report") std::this_thread::sleep_for(std::chrono::milliseconds(200));
      const Measured measured = RunMeasured(arguments, environment);
      if (measured.status != 0) {
        std::fprintf(stderr, "%s at %zu recipients ended with status %d\n", step.name, sizes[s], measured.status);
        failed = true;
      }
      figures[s].push_back(measured);
    }
    fs::remove_all(folder);
  }
  fs::remove_all(root);

  std::printf("campaign steps through smsdesk-cli against the sandbox on loopback (report --parallel %s)\n",
              reportParallel.c_str());
  std::printf("%-12s", "step");
  for (const std::size_t size : sizes) std::printf(" %10zu rcpt: time    peak", size);
  std::printf("\n");
  for (std::size_t t = 0; t < steps.size(); ++t) {
    std::printf("%-12s", steps[t].name);
    for (std::size_t s = 0; s < sizes.size(); ++s) {
      std::printf(" %19.3fs %6.1f MB", figures[s][t].seconds, figures[s][t].megabytes);
    }
    std::printf("\n");
  }
  std::printf("\ngrowth from each size to the next (time, peak memory; linear is the sizes' ratio)\n");
  bool linear = true;
  for (std::size_t t = 0; t < steps.size(); ++t) {
    std::printf("%-12s", steps[t].name);
    for (std::size_t s = 1; s < sizes.size(); ++s) {
      const double sizeRatio = static_cast<double>(sizes[s]) / static_cast<double>(sizes[s - 1]);
      const double time = figures[s][t].seconds / figures[s - 1][t].seconds;
      const double memory = figures[s][t].megabytes / figures[s - 1][t].megabytes;
      std::printf("  %zu→%zu: %5.1f× %5.1f×", sizes[s - 1], sizes[s], time, memory);
      const double bound = sizeRatio * kLinearGrowth / 10;
      if (time > bound || memory > bound) linear = false;
    }
    std::printf("\n");
  }
  std::printf("goals:\n");
  std::printf("  every step linear (each growth within %.1f× for ten times the recipients): %s\n", kLinearGrowth,
              linear && !failed ? "met" : "NOT met");
  const std::size_t last = sizes.size() - 1;
  std::printf("  new at %zu recipients within %.0f MB: %s (%.1f MB)\n", sizes[last], kNewMegabytes,
              figures[last][0].megabytes <= kNewMegabytes && !failed ? "met" : "NOT met", figures[last][0].megabytes);
  double exportPeak = 0;
  for (const auto& size : figures) exportPeak = std::max({exportPeak, size[4].megabytes, size[5].megabytes});
  std::printf("  each export within %.0f MB at every size: %s (at most %.1f MB)\n", kExportMegabytes,
              exportPeak <= kExportMegabytes && !failed ? "met" : "NOT met", exportPeak);
  if (failed) std::fprintf(stderr, "some steps failed; the figures above are not comparable\n");
  return failed ? 1 : 0;
}
