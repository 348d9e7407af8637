// smsdesk-cli campaign run: the stored batches of a campaign sent, a few at once and at a
// rate if asked, from wherever the last run stopped; Ctrl+C stops it with its place kept.
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include <smsdesk/SendingDesk.h>

#include "CampaignActions.h"
#include "CampaignCommandSupport.h"
#include "CodeTexts.h"
#include "CommandOutput.h"
#include "InterruptWatch.h"
#include "Printer.h"

namespace cli {

namespace {

using nlohmann::json;
using namespace smsdesk::sending;

std::string Duration(std::chrono::seconds seconds) {
  const auto minutes = seconds.count() / 60;
  return minutes > 0 ? std::to_string(minutes) + " min " + std::to_string(seconds.count() % 60) + " s"
                     : std::to_string(seconds.count()) + " s";
}

// One line, written over at each batch: how far the run is, its pace and the time left.
void ShowProgress(std::ostream& err, const CampaignProgress& progress) {
  const double minutes = std::chrono::duration<double>(progress.elapsed).count() / 60;
  const double rate = minutes > 0 ? progress.batchesThisRun / minutes : 0;
  std::string left = "";
  if (rate > 0) {
    const double remaining = static_cast<double>(progress.batches - progress.batchesDone) / rate * 60;
    left = ", " + Duration(std::chrono::seconds(static_cast<long>(std::lround(remaining)))) + " left";
  }
  char rateText[32];
  std::snprintf(rateText, sizeof rateText, "%.1f", rate);
  err << "\r\x1b[Kbatches " << progress.batchesDone << "/" << progress.batches << ", recipients "
      << progress.recipientsDone << "/" << progress.recipients << ", " << rateText << " batches/min" << left
      << std::flush;
}

CampaignRunOptions RunOptionsOf(const CommandRun& run) {
  CampaignRunOptions options;
  options.batchesPerMinute = run.arguments.campaign.rate;
  options.parallel = run.arguments.campaign.parallel;
  options.reconcile.tolerance = run.settings.listingTolerance;
  options.reconcile.pause = run.settings.listingRecheck;
  return options;
}

// When a stopping code lets the run go on: the daily limit is the account's recipients a day.
std::string AfterStopText(std::int32_t code) {
  if (code == 4) {
    return " (code 4 is the account's daily limit of recipients: run it again after midnight by the service's "
           "clock, when a new day's limit begins)";
  }
  return "";
}

// How a run ended: its exit status, and what standard error says of it.
struct RunEnd {
  int status = kAccepted;
  std::string why;  // empty when every batch was taken
};

RunEnd EndOf(const CampaignRunResult& result, const CampaignCounts& counts, const std::string& name) {
  switch (result.end) {
    case CampaignRunEnd::Done: return {};
    case CampaignRunEnd::Refused:
      return {kServiceCode, "some batches were refused, the first with code " + std::to_string(result.code.value_or(0)) +
                                " " + std::string(sms::SendResultText(result.code.value_or(0)))};
    case CampaignRunEnd::StoppedByCode:
      return {kServiceCode, "stopped by code " + std::to_string(*result.code) + " " +
                                std::string(sms::SendResultText(*result.code)) + "; " +
                                std::to_string(counts.pending) + " recipients are left: smsdesk-cli campaign run " +
                                name + " goes on from here" + AfterStopText(*result.code)};
    case CampaignRunEnd::StoppedByExchange:
      return {kExchangeFailed, "stopped: the exchange with the service kept failing (" + result.detail +
                                   "); nothing unsent is in doubt"};
    case CampaignRunEnd::Unknown:
      return {kMaybeActed, std::to_string(counts.unknown) +
                               " recipients are in batches the service may or may not have taken; "
                               "running the campaign again asks its list of sent messages first"};
    case CampaignRunEnd::Interrupted:
      return {kInterrupted, "interrupted: the batches in flight were finished and recorded; " +
                                std::to_string(counts.pending) + " recipients are left"};
    case CampaignRunEnd::Busy: throw UsageError("campaign \"" + name + "\" is being run by another program");
  }
  return {};
}

}  // namespace

int RunCampaignRun(const CommandRun& run) {
  const std::string& name = CampaignName(run, "run");
  SendJournal journal = OpenJournal(run);
  CampaignStore store(journal);
  const CampaignRecord campaign = FindCampaign(store, name);
  const Credentials account = run.credentials();
  SendingDesk desk(&journal, run.service, {run.settings.service.endpointUrl, account.userName, account.password},
                   RunOptionsOf(run).reconcile);

  const InterruptWatch interrupt;
  const auto progress = [&](const CampaignProgress& now) {
    if (run.progress) ShowProgress(run.err, now);
  };
  const CampaignRunResult result = desk.RunCampaign(campaign, {RunOptionsOf(run), interrupt.Token(), progress});
  if (run.progress) run.err << '\n';

  run.lostOutputNote = "campaign status " + name + " shows what was sent";
  const CampaignCounts counts = CountsOf(store.Batches(campaign.id));
  const RunEnd end = EndOf(result, counts, name);
  if (!end.why.empty()) run.err << "smsdesk-cli: " << end.why << '\n';
  if (run.arguments.json) {
    json document = SummaryJson(campaign, counts);
    document["command"] = "campaign run";
    if (result.code) document["code"] = *result.code;
    PrintJson(run, document);
  } else {
    Printer(run.out, run.colour).Fields(SummaryFields(campaign, counts));
  }
  return end.status;
}

}  // namespace cli

namespace cli {

CommandDeclaration CampaignRunAction() {
  return {
      Command::Campaign,
      "run",
      "send the batches not sent yet, from where the last run stopped",
      "Sends the stored batches not sent yet, in order, a few at once and at a rate if\n"
      "asked, from wherever the last run stopped. --dry-run shows what it would send now.\n"
      "On a terminal it shows the cost beside the credit and asks first (not with --yes).",
      "run stops, keeping its place, on code 8, 4, 9, 1, 2 or 10, and after exchange\n"
      "failures; run it again to go on. Ctrl+C stops after the batch in flight.\n"
      "run exits 0 when every batch was accepted, 1 when a code stopped it or refused a\n"
      "batch, 3 when exchanges kept failing, 4 when a batch may or may not have been\n"
      "taken, 130 after Ctrl+C.",
      {{"the campaign's NAME", {"NAME"}}},
      [](CLI::App& app, CliArguments& a) {
        app.add_option("NAME", a.campaign.name, "the campaign's name")->type_name("CAMPAIGN");
        WholeNumberOption(app, "--rate", a.campaign.rate, 1, "N", "at most N batches a minute");
        WholeNumberOption(app, "--parallel", a.campaign.parallel, 1, "N", "N calls at once (default 1)");
        app.add_flag("--dry-run", a.campaign.dryRun,
                     "print what a run would send now (batches, recipients, cost\n"
                     "beside the credit) and send nothing");
        app.add_flag("--yes", a.campaign.yes, "send without asking first on a terminal");
      },
      {},
      [](const CommandRun& run) {
        return run.arguments.campaign.dryRun ? RunCampaignDryRun(run) : RunCampaignAfterAsking(run);
      },
      kCampaignRun,
  };
}

}  // namespace cli
