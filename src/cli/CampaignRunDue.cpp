// smsdesk-cli campaign run-due: every scheduled campaign of the account whose time has come
// and that is inside its send window, each run once, as a run would; what the systemd user
// timer calls every minute. Two at once never run one campaign twice: the run's claim on a
// campaign holds the other off.
#include <nlohmann/json.hpp>

#include <smsdesk/SendingDesk.h>

#include "CampaignActions.h"
#include "CampaignCommandSupport.h"
#include "CampaignRunEnds.h"
#include "CampaignScheduling.h"
#include "CommandOutput.h"
#include "InterruptWatch.h"
#include "Printer.h"

namespace cli {

namespace {

using nlohmann::json;
using namespace smsdesk::sending;

struct Ran {
  std::string name;
  std::string end;  // "done", "window-closed", ...; "busy" when another program runs it
  RunEnd said;
  CampaignCounts counts;
};

std::string EndName(CampaignRunEnd end) {
  switch (end) {
    case CampaignRunEnd::Done: return "done";
    case CampaignRunEnd::Refused: return "refused";
    case CampaignRunEnd::StoppedByCode: return "stopped-by-code";
    case CampaignRunEnd::StoppedByExchange: return "stopped-by-exchange";
    case CampaignRunEnd::Unknown: return "unknown";
    case CampaignRunEnd::Interrupted: return "interrupted";
    case CampaignRunEnd::Busy: return "busy";
    case CampaignRunEnd::WindowClosed: return "window-closed";
    case CampaignRunEnd::Expired: return "expired";
    case CampaignRunEnd::NotDue: return "not-due";
  }
  return "unknown";
}

}  // namespace

int RunCampaignRunDue(const CommandRun& run) {
  SendJournal journal = OpenJournal(run);
  CampaignStore store(journal);
  const UtcTime now = NowOf(run);
  std::vector<CampaignRecord> due;
  for (CampaignRecord& campaign : store.All()) {
    if (campaign.endpoint == run.settings.service.endpointUrl && HasDueWork(store, campaign, now)) {
      due.push_back(std::move(campaign));
    }
  }
  std::vector<Ran> ran;
  int status = kAccepted;
  if (!due.empty()) {
    // The password is asked only when there is something to send.
    const Credentials account = run.credentials();
    SendingDesk desk(&journal, run.service, {run.settings.service.endpointUrl, account.userName, account.password},
                     RunOptionsOf(run).reconcile);
    const InterruptWatch interrupt;
    for (const CampaignRecord& campaign : due) {
      if (campaign.userName != account.userName || interrupt.Token().stop_requested()) continue;
      const CampaignRunResult result =
          desk.RunCampaign(campaign, {RunOptionsOf(run), interrupt.Token(), {}, now, false});
      const CampaignCounts counts = CountsOf(store.Batches(campaign.id));
      Ran one{campaign.name, EndName(result.end), {}, counts};
      if (result.end != CampaignRunEnd::Busy && result.end != CampaignRunEnd::NotDue) {
        one.said = EndOf(result, counts, campaign.name);
      }
      if (!one.said.why.empty()) run.err << "smsdesk-cli: " << campaign.name << ": " << one.said.why << '\n';
      if (status == kAccepted) status = one.said.status;
      ran.push_back(std::move(one));
    }
  }
  if (run.arguments.json) {
    json campaigns = json::array();
    for (const Ran& one : ran) {
      campaigns.push_back({{"name", one.name},
                           {"end", one.end},
                           {"sent", one.counts.sent},
                           {"pending", one.counts.pending},
                           {"unknown", one.counts.unknown}});
    }
    PrintJson(run, {{"command", "campaign run-due"}, {"campaigns", campaigns}});
  } else if (ran.empty()) {
    run.out << "no campaign is due\n";
  } else {
    std::vector<std::vector<std::string>> rows;
    for (const Ran& one : ran) {
      rows.push_back({one.name, one.end, std::to_string(one.counts.sent), std::to_string(one.counts.pending),
                      std::to_string(one.counts.unknown)});
    }
    Printer(run.out, run.colour).Table({"campaign", "end", "sent", "pending", "unknown"}, rows);
  }
  return status;
}

CommandDeclaration CampaignRunDueAction() {
  return {
      Command::Campaign,
      "run-due",
      "run every scheduled campaign whose time has come, inside its window",
      "Runs every scheduled campaign (campaign new --at, --window, --expire) of the\n"
      "account whose time has come and that is inside its send window, each once, as\n"
      "campaign run does; gives up what an expired one left unsent. Ends 0 when nothing\n"
      "is due. The smsdesk-due.timer systemd user timer runs it every minute.",
      "It needs the password with nobody at a terminal: smsdesk-cli login keeps it in\n"
      "the desktop's keyring, or the settings file's password-file names a file.",
      {},
      [](CLI::App& app, CliArguments& a) {
        WholeNumberOption(app, "--parallel", a.campaign.parallel, 1, "N", "N calls at once (default 1)");
      },
      {},
      RunCampaignRunDue,
      kCampaignRunDue,
  };
}

}  // namespace cli
