/*
 * Shows a campaign plan to the user and works out the figures shown beside it. PrintPlan chooses
 * by --json between a single JSON document and readable fields, and both forms draw on the same
 * helpers for sample texts and estimated time, so they agree. Credit coverage is worked out in two
 * steps: BatchCosts turns the plan into recipients and parts for each batch, and CoverageOf walks
 * those pairs in order against the credit. The plan is only read here, never changed, and every
 * function works from its arguments alone.
 */
#include "CampaignPlanOutput.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "ArgumentText.h"
#include "CampaignScheduling.h"
#include "CommandOutput.h"
#include "Printer.h"
#include "TextFormats.h"
#include "Utf8Text.h"

namespace cli {

namespace {

using nlohmann::json;
using namespace smsdesk::sending;

// A list of thousands would bury the plan: the terminal is shown the first few of each;
// --json has them all.
constexpr std::size_t kMostRowsShown = 20;
// This limit holds for the JSON document as well, since both outputs take their texts from
// FirstTexts.
constexpr std::size_t kTextsShown = 3;
// A cell echoed back is cut to this many characters: a list may hold a paragraph there.
constexpr std::size_t kMostCharactersEchoed = 64;

// Starts from an explicit array so that a plan with no such rows gives [] and not null. Numbers
// are clipped here too, so a JSON reader may get less than the whole cell.
json RowList(const std::vector<LeftOutRow>& rows) {
  json list = json::array();
  for (const LeftOutRow& row : rows) {
    list.push_back({{"row", row.row}, {"number", sms::ClippedUtf8(row.number, kMostCharactersEchoed)}, {"reason", row.reason}});
  }
  return list;
}

// The header is mentioned only when it lies below row 1, where a reader would not expect it; a
// headerRow of 0 or 1 adds nothing.
std::string ListText(const std::string& source, const CampaignPlan& plan, std::size_t headerRow) {
  return source + ", " + std::to_string(plan.rows) + " rows" +
         (headerRow > 1 ? ", the header in row " + std::to_string(headerRow) : "");
}

// Each batch is one request; a text of its own for each recipient makes as many batches.
std::string RequestsText(const CampaignPlan& plan) {
  // Rounds up to the fewest batches that could hold the recipients if they all shared a text: were
  // the limit 100, 250 recipients would give (250 + 99) / 100 = 3. A plan with more batches than
  // that gets the explanation about differing texts.
  const std::size_t fewest = (plan.recipients + kMaxBatchRecipients - 1) / kMaxBatchRecipients;
  return std::to_string(plan.batches.size()) + ", one a batch" +
         (plan.batches.size() > fewest ? " (a batch holds one text: recipients whose texts differ are sent apart)" : "");
}

// An absent estimate means there was no credit call to time, as EstimatedSeconds returns nothing
// only in that case. A rate of 0 or less stands for no limit and is left out of the text.
std::string TimeText(const CommandRun& run, std::size_t requests, const std::optional<double>& secondsPerRequest) {
  const CampaignArguments& c = run.arguments.campaign;
  const std::optional<double> seconds = EstimatedSeconds(requests, secondsPerRequest, c.parallel, c.rate);
  if (!seconds) return "not estimated (the credit call failed)";
  return RoughDuration(*seconds) + " at --parallel " + std::to_string(c.parallel) +
         (c.rate > 0 ? " and --rate " + std::to_string(c.rate) : "");
}

// The plan's first few texts; batches next to each other that share a text show it once.
std::vector<std::string> FirstTexts(const CampaignPlan& plan) {
  // Only the text added last is compared, so a text that comes back after another one is listed
  // again: batches with texts A, A, B, A give A, B, A.
  std::vector<std::string> texts;
  for (const PlannedBatch& batch : plan.batches) {
    if (texts.size() < kTextsShown && (texts.empty() || texts.back() != batch.text)) texts.push_back(batch.text);
  }
  return texts;
}

// Needs run.arguments.from to be set, as it is dereferenced unchecked. Figures that could not be
// had are written as null, so their keys are present whatever happened; "schedule" is the
// exception and appears only when there is one.
void PrintPlanJson(const CommandRun& run, const std::string& name, const CampaignPlan& plan,
                   const PlanSurroundings& around) {
  const CampaignArguments& c = run.arguments.campaign;
  // One request goes out for each batch, so the number of batches serves as the number of requests
  // here and in the document below.
  const std::optional<double> seconds =
      EstimatedSeconds(plan.batches.size(), around.secondsPerRequest, c.parallel, c.rate);
  json document{{"command", "campaign new"},
                {"name", name},
                  {"from", *run.arguments.from},
                  {"dryRun", c.dryRun},
                  {"rows", plan.rows},
                  {"headerRow", around.headerRow},
                  {"recipients", plan.recipients},
                  {"batches", plan.batches.size()},
                  {"requests", plan.batches.size()},
                  {"parallel", c.parallel},
                  {"estimatedSeconds", seconds ? json(*seconds) : json(nullptr)},
                  {"optedOut", plan.optedOut},
                  {"invalid", plan.invalid.size()},
                  {"duplicates", plan.duplicates},
                  {"incomplete", plan.incomplete.size()},
                  {"invalidList", RowList(plan.invalid)},
                  {"incompleteList", RowList(plan.incomplete)},
                  {"parts", plan.Parts()},
                  {"credit", around.credit ? json(around.credit.value()) : json(nullptr)},
                  {"creditCovers", around.credit ? json(CoverageOf(around.credit.value(), BatchCosts(plan)).coveredRecipients) : json(nullptr)},
                  {"texts", FirstTexts(plan)}};
  if (!around.schedule.Empty()) document["schedule"] = ScheduleJson(around.schedule, std::nullopt);
  PrintJson(run, document);
}

// Fields go to standard output and the rows with something wrong to standard error, so redirecting
// the output keeps the summary apart from the complaints. Like the JSON form, it needs
// run.arguments.from to be set.
void PrintPlanFields(const CommandRun& run, const std::string& name, const std::string& source,
                     const CampaignPlan& plan, const PlanSurroundings& around) {
  const CliArguments& a = run.arguments;
  const sms::Outcome<double>& credit = around.credit;
  std::vector<std::pair<std::string, std::string>> fields{
      {"campaign", name + (a.campaign.dryRun ? " (dry run: nothing stored, nothing sent)" : "")},
      {"from", *a.from},
      {"list", ListText(source, plan, around.headerRow)},
      {"recipients", std::to_string(plan.recipients) + " in " + std::to_string(plan.batches.size()) + " batches"},
      {"left out", std::to_string(plan.optedOut) + " opted out, " + std::to_string(plan.invalid.size()) + " invalid" +
                       (a.allowAnyNumber ? " (sent as they are)" : "") + ", " + std::to_string(plan.duplicates) +
                       " duplicates" +
                       (a.campaign.skipIncomplete ? ", " + std::to_string(plan.incomplete.size()) + " incomplete" : "")},
      {"requests", RequestsText(plan)},
      {"time", TimeText(run, plan.batches.size(), around.secondsPerRequest)},
      {"cost", std::to_string(plan.Parts()) + " SMS parts"},
      {"credit", credit ? DecimalText(credit.value()) : "not read (" + credit.failure().detail + ")"}};
  const std::vector<std::string> texts = FirstTexts(plan);
  // Only the first text carries the label; the empty labels after it make the others read as a
  // continuation of the same field. OneLine keeps a text with line breaks from spreading over
  // several rows.
  for (std::size_t at = 0; at < texts.size(); ++at) fields.push_back({at == 0 ? "texts" : "", OneLine(texts[at])});
  Printer(run.out, run.colour).Fields(fields);

  // The pointers lead to rows held inside the plan itself, which is what lets the loop below tell
  // by address which of the two lists a row came from.
  const std::vector<const LeftOutRow*> wrong = WrongRows(plan);
  for (std::size_t at = 0; at < wrong.size() && at < kMostRowsShown; ++at) {
    const LeftOutRow& row = *wrong[at];
    // With --allow-any-number an invalid number is sent as it is; a row lacking a value never.
    const std::less<const LeftOutRow*> before;  // a total order, though the rows are in two vectors
    // True when the row's address falls in the half-open range of plan.invalid. With an empty list
    // both ends are equal, so no row passes. This works only while WrongRows hands out pointers
    // into the plan and not to copies.
    const bool invalid = !before(&row, plan.invalid.data()) && before(&row, plan.invalid.data() + plan.invalid.size());
    const bool sent = invalid && a.allowAnyNumber;
    run.err << "smsdesk-cli: " << Escaped(source) << ": row " << row.row << ": \""
            << EchoedToken(row.number) << "\" (" << row.reason << ")"
            << (sent ? "" : ", left out") << '\n';
  }
  // With 25 wrong rows the loop prints 20 and this line accounts for the other 5.
  if (wrong.size() > kMostRowsShown) {
    run.err << "smsdesk-cli: and " << wrong.size() - kMostRowsShown << " more rows like these (--json lists them all)\n";
  }
}

}  // namespace

std::vector<std::pair<std::size_t, std::size_t>> BatchCosts(const CampaignPlan& plan) {
  std::vector<std::pair<std::size_t, std::size_t>> costs;
  for (const PlannedBatch& batch : plan.batches) {
    // A batch's parts are counted for one recipient, so they are multiplied by the recipients: a
    // text of 2 parts to 50 people gives the pair (50, 100).
    costs.emplace_back(batch.recipients.size(), batch.parts * batch.recipients.size());
  }
  return costs;
}

// Adds up all batches for the totals, and moves the covered figures along only while the running
// cost fits the credit. With a credit of 150 and batches costing 100, 100 and 20 parts, the first
// is covered, the second brings the sum to 200 and is not, and the third stays uncovered although
// 20 parts would fit in what is left.
CreditCoverage CoverageOf(double credit, const std::vector<std::pair<std::size_t, std::size_t>>& batches) {
  CreditCoverage coverage;
  for (const auto& [recipients, parts] : batches) {
    coverage.recipients += recipients;
    coverage.parts += parts;
    // The first test asks that everything before this batch was covered, which keeps the covered
    // batches an unbroken run from the start.
    if (coverage.coveredParts == coverage.parts - parts && static_cast<double>(coverage.parts) <= credit) {
      coverage.coveredRecipients = coverage.recipients;
      coverage.coveredParts = coverage.parts;
    }
  }
  return coverage;
}

std::string CreditCovers(double credit, const std::vector<std::pair<std::size_t, std::size_t>>& batches) {
  const CreditCoverage c = CoverageOf(credit, batches);
  return "the credit of " + DecimalText(credit) + " covers " + std::to_string(c.coveredRecipients) + " of the " +
         std::to_string(c.recipients) + " recipients (" + std::to_string(c.coveredParts) + " of the " +
         std::to_string(c.parts) + " SMS parts)";
}

void PrintPlan(const CommandRun& run, const std::string& name, const std::string& source, const CampaignPlan& plan,
               const PlanSurroundings& around) {
  if (run.arguments.json) {
    PrintPlanJson(run, name, plan, around);
  } else {
    PrintPlanFields(run, name, source, plan, around);
    // The schedule goes into a second block of fields here, whereas the JSON form must keep it
    // inside its one document.
    if (!around.schedule.Empty()) Printer(run.out, run.colour).Fields(ScheduleFields(around.schedule, std::nullopt));
  }
}

// Takes the slower of two limits. For 25 requests of 2 s with 4 at once there are (25 + 3) / 4 = 7
// rounds, so 14 s; at 30 a minute the 24 gaps of 2 s between requests take 48 s, and 48 is
// returned.
std::optional<double> EstimatedSeconds(std::size_t requests, std::optional<double> secondsPerRequest, int parallel,
                                       int ratePerMinute) {
  if (!secondsPerRequest) return std::nullopt;
  // At least one call at a time is assumed, which also keeps the division below from dividing by
  // zero.
  const std::size_t calls = static_cast<std::size_t>(std::max(1, parallel));
  const double rounds = static_cast<double>((requests + calls - 1) / calls);
  double seconds = rounds * *secondsPerRequest;
  // The first request need not wait, so n requests have n - 1 gaps, and a single request is not
  // held back by the rate at all.
  if (ratePerMinute > 0 && requests > 1) {
    seconds = std::max(seconds, static_cast<double>(requests - 1) * 60.0 / ratePerMinute);
  }
  return seconds;
}

// The unit changes at 90 and not at 60, so short times keep their detail: 75 s stays "about 75 s",
// 90 s becomes "about 2 min" as 1.5 rounds up, and 5400 s is 90 minutes and so "about 1 h 30 min".
std::string RoughDuration(double seconds) {
  if (seconds < 1) return "under a second";
  if (seconds < 90) return "about " + std::to_string(std::lround(seconds)) + " s";
  const long minutes = std::lround(seconds / 60);
  if (minutes < 90) return "about " + std::to_string(minutes) + " min";
  return "about " + std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

}  // namespace cli
