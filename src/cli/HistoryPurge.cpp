// smsdesk-cli history purge --before DATE: the send journal's old rows removed, with the
// recipients' numbers and states kept for them, once no campaign or settling needs them.
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>

#include <smsdesk/CampaignLifecycle.h>
#include <smsdesk/JournalTime.h>

#include "CampaignActions.h"
#include "CampaignCommandSupport.h"
#include "CommandOutput.h"

namespace cli {

namespace {

using namespace smsdesk::sending;

// The newest rows are what a lost reply's batch is checked against: a day is kept whatever
// DATE says.
constexpr std::chrono::hours kKeptAtLeast{24};

// "2026-12-01" as the start of that day in UTC, as the journal writes its times.
std::string StartOfDay(const std::string& date) {
  const bool shaped = date.size() == 10 && date[4] == '-' && date[7] == '-';
  const std::string start = date + "T00:00:00.000Z";
  if (!shaped || !ParseUtcText(start)) {
    throw UsageError("--before takes a day as YYYY-MM-DD, such as 2026-12-01, not \"" + date + "\"");
  }
  if (start > UtcText(UtcNow() - kKeptAtLeast)) {
    throw UsageError("--before " + date + " would remove rows of the last day; a lost reply is checked against "
                     "them (give a day at least a day back)");
  }
  return start;
}

int RunHistoryPurge(const CommandRun& run) {
  const std::string& date = *run.arguments.purgeBefore;
  const std::string before = StartOfDay(date);
  SendJournal journal = OpenJournal(run);
  const PurgedHistory purged = PurgeHistory(journal, before);
  if (run.arguments.json) {
    PrintJson(run, {{"command", "history purge"}, {"before", date}, {"removed", purged.batches},
                    {"kept", purged.kept}});
  } else {
    run.out << "removed " << purged.batches << " batches written before " << date
            << " with their recipients' numbers and states";
    if (purged.kept > 0) run.out << "; " << purged.kept << " older ones are kept: a campaign or settling needs them";
    run.out << '\n';
  }
  return kAccepted;
}

}  // namespace

CommandDeclaration HistoryPurgeAction() {
  return {
      Command::History,
      "purge",
      "remove old batches that nothing needs any more",
      "Removes the journal's batches written before DATE (a UTC day), with the\n"
      "recipients' numbers and delivery states kept for them, unless a stored campaign\n"
      "holds them or they are still unknown or sending (settle those first).",
      "",
      {{"the day", {"--before"}}},
      [](CLI::App& app, CliArguments& a) {
        app.add_option("--before", a.purgeBefore, "remove batches written before this day (YYYY-MM-DD)")
            ->type_name("DATE");
      },
      {},
      RunHistoryPurge,
      1,
  };
}

}  // namespace cli
