// The console report of the operations benchmark, followed by the figures it exists for:
// smsdesk against gSOAP and libxml2's floors on the same replies, GetCredit against the bare
// POST, and each goal met or not.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// What one benchmark measured: seconds per call and its peak heap bytes per call. With
// repetitions, the median of them.
struct Measured {
  double seconds = 0;
  double peakBytes = 0;
};

class RatioSummary : public benchmark::ConsoleReporter {
 public:
  using ConsoleReporter::ConsoleReporter;

  void ReportRuns(const std::vector<Run>& runs) override;

  // Prints the ratio table and the goals' status to standard output.
  // gsoapNote: why the gSOAP figures are missing, or empty when they were measured.
  void PrintSummary(const std::string& gsoapNote, double replyBytesPerMessage) const;

  // True when some benchmark reported an error.
  bool AnyErrors() const { return anyErrors_; }

 private:
  struct Samples {
    std::vector<Measured> iterations;
    bool hasMedian = false;
    Measured median;
  };

  // By function name ("GetMessages_smsdesk") and then by argument (the message count; 0 for none).
  std::optional<Measured> Find(const std::string& function, long argument) const;

  std::map<std::string, std::map<long, Samples>> samples_;
  bool anyErrors_ = false;
};

}  // namespace bench
