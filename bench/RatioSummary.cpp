/*
 * Prints the usual benchmark table while keeping each successful run's time and peak heap, then
 * derives ratios and goal verdicts from what was kept. Runs are stored by function name and
 * argument as they are reported, so the summary has to be printed after the benchmarks have run. A
 * benchmark that was filtered out, failed or was not built is simply absent, and shows as a dash,
 * a skipped line or "not measured".
 */
#include "RatioSummary.h"

#include <algorithm>
#include <cstdio>

namespace bench {
namespace {

constexpr char kPeakCounter[] = "peak_heap";

Measured MeasuredOf(const benchmark::BenchmarkReporter::Run& run) {
  Measured measured;
  // The adjusted time is per iteration in the run's own unit, and the multiplier is units per
  // second: 250 µs becomes 250 / 1e6 = 0.00025 s. A run without the heap counter keeps a peak of
  // 0.
  measured.seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
  if (const auto counter = run.counters.find(kPeakCounter); counter != run.counters.end()) {
    measured.peakBytes = counter->second.value;
  }
  return measured;
}

// Needs at least one value, which Find checks first. Takes a copy because nth_element reorders it.
// An even count gives the upper of the two middle runs (index 2 of 4), and the peak returned is
// that same run's, not a median of peaks.
Measured MedianOf(std::vector<Measured> values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end(),
                   [](const Measured& a, const Measured& b) { return a.seconds < b.seconds; });
  return *middle;
}

// "1.23 ms", "456 µs", "2.1 s"
std::string TimeText(double seconds) {
  char text[32];
  if (seconds >= 1) std::snprintf(text, sizeof text, "%.2f s", seconds);
  else if (seconds >= 1e-3) std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
  else std::snprintf(text, sizeof text, "%.0f µs", seconds * 1e6);
  return text;
}

// Decimal units, to match the counter in the table: 1,500,000 bytes reads "1.5 MB".
std::string BytesText(double bytes) {
  char text[32];
  if (bytes >= 1e6) std::snprintf(text, sizeof text, "%.1f MB", bytes / 1e6);
  else std::snprintf(text, sizeof text, "%.0f kB", bytes / 1e3);
  return text;
}

std::string RatioText(double numerator, double denominator) {
  // Peaks are 0 when the heap is not counted, so this shows a dash instead of dividing by zero.
  if (denominator <= 0) return "–";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f×", numerator / denominator);
  return text;
}

// Right-aligned in width characters (not bytes: "µ", "×" and "–" take two or three).
std::string Column(const std::string& text, std::size_t width) {
  // UTF-8 continuation bytes have the top bits 10 and are not counted: "456 µs" is 7 bytes but 6
  // characters, so a width of 11 adds 5 spaces.
  const auto characters = static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
  return std::string(width > characters ? width - characters : 0, ' ') + text;
}

const char* Verdict(bool met) { return met ? "met" : "NOT met"; }

}  // namespace

void RatioSummary::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    // A failed run is not stored, so its timings reach no ratio.
    if (run.error_occurred) {
      anyErrors_ = true;
      continue;
    }
    const std::string& function = run.run_name.function_name;
    long argument = 0;
    // Benchmarks registered without an argument, such as GetCredit, are filed under 0.
    if (!run.run_name.args.empty()) argument = std::stol(run.run_name.args);
    Samples& samples = samples_[function][argument];
    if (run.run_type == Run::RT_Iteration) {
      // With repetitions each one lands here, and the library's aggregates follow as separate
      // runs. Of those only the median is kept; mean and deviation fall through.
      samples.iterations.push_back(MeasuredOf(run));
    } else if (run.aggregate_name == "median") {
      samples.hasMedian = true;
      samples.median = MeasuredOf(run);
    }
  }
}

std::optional<Measured> RatioSummary::Find(const std::string& function, long argument) const {
  const auto byFunction = samples_.find(function);
  if (byFunction == samples_.end()) return std::nullopt;
  const auto byArgument = byFunction->second.find(argument);
  if (byArgument == byFunction->second.end()) return std::nullopt;
  const Samples& samples = byArgument->second;
  // The library's own median wins; otherwise it is worked out from the single runs, which for one
  // run is that run itself.
  if (samples.hasMedian) return samples.median;
  if (samples.iterations.empty()) return std::nullopt;
  return MedianOf(samples.iterations);
}

void RatioSummary::PrintSummary(const std::string& gsoapNote, double replyBytesPerMessage) const {
  std::printf("\nsmsdesk against gSOAP and the bare POST, same replies, same loopback server, this run\n");
  std::printf("(real time per call; peak heap per call; medians when repeated; %.0f reply bytes a message)\n",
              replyBytesPerMessage);
  if (!gsoapNote.empty()) std::printf("gSOAP: %s\n", gsoapNote.c_str());
  const auto time = [](const std::optional<Measured>& m) { return m ? TimeText(m->seconds) : std::string("–"); };
  const auto peak = [](const std::optional<Measured>& m) { return m ? BytesText(m->peakBytes) : std::string("–"); };
  const auto row = [](const std::vector<std::string>& cells) {
    // The first cell is padded to 18 on the right; the min keeps the unsigned subtraction from
    // wrapping when a label is longer.
    std::string line = cells.front() + std::string(18 - std::min<std::size_t>(18, cells.front().size()), ' ');
    for (std::size_t i = 1; i < cells.size(); ++i) line += Column(cells[i], 11);
    std::printf("%s\n", line.c_str());
  };
  row({"GetMessages", "smsdesk", "gSOAP", "ratio", "bare POST", "xml parse", "SAX2 push", "/ SAX2", "peak",
       "gSOAP peak", "ratio"});
  // These counts, and the names looked up below, must match what OperationsBench.cpp registers; a
  // count added only there gets no row.
  for (long count : {10L, 1000L, 10000L, 50000L}) {
    const std::optional<Measured> ours = Find("GetMessages_smsdesk", count);
    const std::optional<Measured> gsoap = Find("GetMessages_gSOAP", count);
    const std::optional<Measured> sax2 = Find("GetMessages_sax2Push", count);
    // The bare figures alone do not earn a row; one of the two clients must have run.
    if (!ours && !gsoap) continue;
    const bool both = ours && gsoap;
    row({std::to_string(count) + " messages", time(ours), time(gsoap),
         both ? RatioText(ours->seconds, gsoap->seconds) : "–", time(Find("GetMessages_barePost", count)),
         time(Find("GetMessages_libxml2Parse", count)), time(sax2),
         ours && sax2 ? RatioText(ours->seconds, sax2->seconds) : "–", peak(ours), peak(gsoap),
         both ? RatioText(ours->peakBytes, gsoap->peakBytes) : "–"});
  }

  const std::optional<Measured> credit = Find("GetCredit_smsdesk", 0);
  const std::optional<Measured> gsoapCredit = Find("GetCredit_gSOAP", 0);
  const std::optional<Measured> bare = Find("GetCredit_barePost", 0);
  if (credit && bare) {
    // The temporary strings behind each c_str() live until the whole printf call ends, so the
    // pointers stay valid.
    std::printf("GetCredit: smsdesk %s, gSOAP %s, bare POST %s: smsdesk / bare POST %s, gSOAP / bare POST %s; "
                "peak heap smsdesk %s, gSOAP %s (%s)\n",
                TimeText(credit->seconds).c_str(), gsoapCredit ? TimeText(gsoapCredit->seconds).c_str() : "–",
                TimeText(bare->seconds).c_str(), RatioText(credit->seconds, bare->seconds).c_str(),
                gsoapCredit ? RatioText(gsoapCredit->seconds, bare->seconds).c_str() : "–",
                BytesText(credit->peakBytes).c_str(), gsoapCredit ? BytesText(gsoapCredit->peakBytes).c_str() : "–",
                gsoapCredit ? RatioText(credit->peakBytes, gsoapCredit->peakBytes).c_str() : "–");
  }

  // Each goal: the measured ratio against its bound, or why it was not measured.
  const auto goal = [](const char* what, const std::optional<Measured>& ours, const std::optional<Measured>& theirs,
                       double bound, bool byHeap) {
    if (!ours || !theirs) {
      std::printf("  %s: not measured in this run\n", what);
      return;
    }
    const double a = byHeap ? ours->peakBytes : ours->seconds;
    const double b = byHeap ? theirs->peakBytes : theirs->seconds;
    // The verdict uses the unrounded figures: against a bound of 1.3, a ratio of 1.304 prints as
    // "1.30×" and is still not met. A zero on the other side, as with uncounted heap, also counts
    // as not met.
    std::printf("  %s: %s (%s)\n", what, Verdict(b > 0 && a <= bound * b), RatioText(a, b).c_str());
  };
  std::printf("goals:\n");
  goal("GetMessages of 10,000 messages within 1.3× libxml2's do-nothing SAX2 push parse",
       Find("GetMessages_smsdesk", 10000), Find("GetMessages_sax2Push", 10000), 1.3, false);
  // The goals that compare with gSOAP read "not measured" when its benchmarks did not run.
  goal("GetCredit's peak heap within 3× gSOAP's", credit, gsoapCredit, 3.0, true);
  goal("GetMessages of 10 messages: peak heap within 1.2× gSOAP's", Find("GetMessages_smsdesk", 10),
       Find("GetMessages_gSOAP", 10), 1.2, true);
  goal("GetMessages of 10,000 messages: peak heap within 0.84× gSOAP's", Find("GetMessages_smsdesk", 10000),
       Find("GetMessages_gSOAP", 10000), 0.84, true);
  std::printf("earlier goals, kept:\n");
  goal("GetMessages of 10,000 messages within 0.8× gSOAP's time", Find("GetMessages_smsdesk", 10000),
       Find("GetMessages_gSOAP", 10000), 0.8, false);
  goal("GetCredit within 1.2× the bare new-connection POST", credit, bare, 1.2, false);
}

}  // namespace bench
