// smsdesk-cli campaign run: the stored batches of a campaign sent, a few at once and at a
// rate if asked, from wherever the last run stopped; Ctrl+C stops it with its place kept.
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include <smsdesk/CampaignPace.h>
#include <smsdesk/SendingDesk.h>

#include "CampaignActions.h"
#include "CampaignCommandSupport.h"
#include "CampaignRunEnds.h"
#include "CampaignScheduling.h"
#include "CodeTexts.h"
#include "CommandOutput.h"
#include "InterruptWatch.h"
#include "Printer.h"

namespace cli {

namespace {

using nlohmann::json;
using namespace smsdesk::sending;

// Minutes are the largest unit: 59 gives "59 s", 125 gives "2 min 5 s" and 7200 gives "120 min 0
// s".
std::string Duration(std::chrono::seconds seconds) {
  const auto minutes = seconds.count() / 60;
  return minutes > 0 ? std::to_string(minutes) + " min " + std::to_string(seconds.count() % 60) + " s"
                     : std::to_string(seconds.count()) + " s";
}

// One line, written over at each batch: how far the run is, its pace and the time left.
void ShowProgress(std::ostream& err, const CampaignProgress& progress) {
  // The pace has no time left to offer in some cases, and the line then ends after the rate.
  const CampaignPace pace = PaceOf(progress);
  const std::string left = pace.left ? ", " + Duration(*pace.left) + " left" : "";
  char rateText[32];
  std::snprintf(rateText, sizeof rateText, "%.1f", pace.batchesPerMinute);
  // The carriage return goes back to the start of the line and the escape sequence clears it, so a
  // shorter text leaves no remains of a longer one. As no newline is written, the flush is what
  // makes the line appear at once.
  err << "\r\x1b[Kbatches " << progress.batchesDone << "/" << progress.batches << ", recipients "
      << progress.recipientsDone << "/" << progress.recipients << ", " << rateText << " batches/min" << left
      << std::flush;
}

// Why nothing went: before its time (which --now overrides), or outside its send window.
std::string NotDueLine(CampaignStore& store, const CampaignRecord& campaign, const CommandRun& run) {
  // A campaign without a stored schedule is treated as one with an empty schedule.
  CampaignSchedule schedule = store.Schedule(campaign.id).value_or(CampaignSchedule{});
  // With --now the start time no longer counts, so it is dropped before the next moment is worked
  // out; otherwise the message would blame a time the user has already overridden.
  if (run.arguments.campaign.now) schedule.at.reset();
  const UtcTime next = CheckDue(schedule, NowOf(run)).next.value_or(NowOf(run));
  const std::string when = LocalTimeText(next, schedule.timeZone, SolarHijriShown()) + " " + schedule.timeZone;
  // The start time is named first when it still lies ahead, even if the campaign has a window too.
  // When it has passed or was dropped, the window is given as the reason.
  if (schedule.at && NowOf(run) < *schedule.at) {
    return "campaign \"" + campaign.name + "\" is scheduled for " + when +
           "; nothing was sent (smsdesk-cli campaign run-due sends it then, --now sends it now)";
  }
  return "campaign \"" + campaign.name + "\" sends only inside its window " + SendWindowText(*schedule.window) +
         " " + schedule.timeZone + "; nothing was sent, and it may go on from " + when;
}

}  // namespace

// Sends the campaign through RunCampaign and then reports from the store, so the summary shows
// what was recorded and not what the progress line last said. Explanations go to standard error,
// which leaves standard output to the summary or the JSON document.
int RunCampaignRun(const CommandRun& run) {
  const std::string& name = CampaignName(run, "run");
  SendJournal journal = OpenJournal(run);
  CampaignStore store(journal);
  const CampaignRecord campaign = FindCampaign(store, name);
  const Credentials account = run.credentials();
  SendingDesk desk(&journal, run.service, {run.settings.service.endpointUrl, account.userName, account.password},
                   RunOptionsOf(run).reconcile);

  // Must stay alive for the whole of RunCampaign, which is handed its token and can so be stopped
  // by Ctrl+C with its place kept.
  const InterruptWatch interrupt;
  const auto progress = [&](const CampaignProgress& now) {
    if (run.progress) ShowProgress(run.err, now);
  };
  // --now is passed along with the current time, so the desk itself decides whether the campaign
  // is due.
  const CampaignRunResult result = desk.RunCampaign(
      campaign, {RunOptionsOf(run), interrupt.Token(), progress, NowOf(run), run.arguments.campaign.now});
  // Checked before anything else is printed: nothing was sent, so there is no progress line to
  // close and no summary to give.
  if (result.end == CampaignRunEnd::NotDue) throw UsageError(NotDueLine(store, campaign, run));
  // Ends the line that ShowProgress kept writing over, so the next message starts on a line of its
  // own.
  if (run.progress) run.err << '\n';

  // Set only once the run has happened, when the journal already holds its results and campaign
  // status can show them even if the output below is lost.
  run.lostOutputNote = "campaign status " + name + " shows what was sent";
  const CampaignCounts counts = CountsOf(store.Batches(campaign.id));
  // Weighs how the run ended against the counts in the store, and gives both the exit status and
  // the reason, which is empty when there is nothing to explain.
  const RunEnd end = EndOf(result, counts, name);
  if (!end.why.empty()) run.err << "smsdesk-cli: " << end.why << '\n';
  if (run.arguments.json) {
    json document = SummaryJson(campaign, counts);
    // Replaces or adds the command's name in the shared summary. "code" follows only when the run
    // ended with one, so its absence means there was none.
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

// Declares the command's texts, its options and how it starts. The limits of 1 on --rate and
// --parallel mean a user cannot ask for zero batches a minute or zero calls at once.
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
        app.add_flag("--yes", a.campaign.yes, "send without asking first on a terminal");
        app.add_flag("--now", a.campaign.now,
                     "send a scheduled campaign before its time (its send window still holds)");
        app.add_flag("--dry-run", a.campaign.dryRun,
                     "print what a run would send now (batches, recipients, cost\n"
                     "beside the credit) and send nothing");
      },
      {},
      [](const CommandRun& run) {
        // A dry run takes its own path and never reaches the sending code; otherwise the question
        // about cost comes first, and --yes or the lack of a terminal is dealt with there.
        return run.arguments.campaign.dryRun ? RunCampaignDryRun(run) : RunCampaignAfterAsking(run);
      },
      kCampaignRun,
  };
}

}  // namespace cli
