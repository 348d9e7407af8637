#include "CampaignPlanOutput.h"

#include <nlohmann/json.hpp>

#include <utility>
#include <vector>

#include "ArgumentText.h"
#include "CampaignScheduling.h"
#include "CommandOutput.h"
#include "Printer.h"
#include "TextFormats.h"

namespace cli {

namespace {

using nlohmann::json;
using namespace smsdesk::sending;

// A list of thousands would bury the plan: the terminal is shown the first few of each.
constexpr std::size_t kMostRowsShown = 10;
constexpr std::size_t kTextsShown = 3;

// The plan's first few texts; batches next to each other that share a text show it once.
std::vector<std::string> FirstTexts(const CampaignPlan& plan) {
  std::vector<std::string> texts;
  for (const PlannedBatch& batch : plan.batches) {
    if (texts.size() < kTextsShown && (texts.empty() || texts.back() != batch.text)) texts.push_back(batch.text);
  }
  return texts;
}

void PrintPlanJson(const CommandRun& run, const std::string& name, const CampaignPlan& plan,
                   const sms::Outcome<double>& credit, const CampaignSchedule& schedule) {
  json invalid = json::array();
  for (const LeftOutRow& row : plan.invalid) {
    invalid.push_back({{"row", row.row}, {"number", row.number}, {"reason", row.reason}});
  }
  json document{{"command", "campaign new"},
                  {"name", name},
                  {"from", *run.arguments.from},
                  {"dryRun", run.arguments.campaign.dryRun},
                  {"rows", plan.rows},
                  {"recipients", plan.recipients},
                  {"batches", plan.batches.size()},
                  {"optedOut", plan.optedOut},
                  {"invalid", plan.invalid.size()},
                  {"duplicates", plan.duplicates},
                  {"invalidList", invalid},
                  {"parts", plan.Parts()},
                  {"credit", credit ? json(credit.value()) : json(nullptr)},
                  {"creditCovers", credit ? json(CoverageOf(credit.value(), BatchCosts(plan)).coveredRecipients) : json(nullptr)},
                  {"texts", FirstTexts(plan)}};
  if (!schedule.Empty()) document["schedule"] = ScheduleJson(schedule, std::nullopt);
  PrintJson(run, document);
}

void PrintPlanFields(const CommandRun& run, const std::string& name, const std::string& source,
                     const CampaignPlan& plan, const sms::Outcome<double>& credit) {
  const CliArguments& a = run.arguments;
  std::vector<std::pair<std::string, std::string>> fields{
      {"campaign", name + (a.campaign.dryRun ? " (dry run: nothing stored, nothing sent)" : "")},
      {"from", *a.from},
      {"list", source + ", " + std::to_string(plan.rows) + " rows"},
      {"recipients", std::to_string(plan.recipients) + " in " + std::to_string(plan.batches.size()) + " batches"},
      {"left out", std::to_string(plan.optedOut) + " opted out, " + std::to_string(plan.invalid.size()) + " invalid" +
                       (a.allowAnyNumber ? " (sent as they are)" : "") + ", " + std::to_string(plan.duplicates) +
                       " duplicates"},
      {"cost", std::to_string(plan.Parts()) + " SMS parts"},
      {"credit", credit ? DecimalText(credit.value()) : "not read (" + credit.failure().detail + ")"}};
  const std::vector<std::string> texts = FirstTexts(plan);
  for (std::size_t at = 0; at < texts.size(); ++at) fields.push_back({at == 0 ? "texts" : "", OneLine(texts[at])});
  Printer(run.out, run.colour).Fields(fields);

  for (std::size_t at = 0; at < plan.invalid.size() && at < kMostRowsShown; ++at) {
    const LeftOutRow& row = plan.invalid[at];
    run.err << "smsdesk-cli: " << Escaped(source) << ": row " << row.row << ": \"" << Escaped(row.number) << "\" ("
            << row.reason << ")" << (a.allowAnyNumber ? "" : ", left out") << '\n';
  }
  if (plan.invalid.size() > kMostRowsShown) {
    run.err << "smsdesk-cli: and " << plan.invalid.size() - kMostRowsShown << " more rows like these\n";
  }
}

}  // namespace

std::vector<std::pair<std::size_t, std::size_t>> BatchCosts(const CampaignPlan& plan) {
  std::vector<std::pair<std::size_t, std::size_t>> costs;
  for (const PlannedBatch& batch : plan.batches) {
    costs.emplace_back(batch.recipients.size(), batch.parts * batch.recipients.size());
  }
  return costs;
}

CreditCoverage CoverageOf(double credit, const std::vector<std::pair<std::size_t, std::size_t>>& batches) {
  CreditCoverage coverage;
  for (const auto& [recipients, parts] : batches) {
    coverage.recipients += recipients;
    coverage.parts += parts;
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
               const sms::Outcome<double>& credit, const CampaignSchedule& schedule) {
  if (run.arguments.json) {
    PrintPlanJson(run, name, plan, credit, schedule);
  } else {
    PrintPlanFields(run, name, source, plan, credit);
    if (!schedule.Empty()) Printer(run.out, run.colour).Fields(ScheduleFields(schedule, std::nullopt));
  }
}

}  // namespace cli
