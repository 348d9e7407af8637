// smsdesk-cli inbox sync: every page of the account's received messages kept in the store,
// each once; a keyword reply puts its sender on the account's opt-out list.
#include <smsdesk/InboxDesk.h>

#include "CampaignCommandSupport.h"
#include "CommandOutput.h"
#include "InboxActions.h"

namespace cli {

namespace {

using nlohmann::json;
using namespace smsdesk::sending;

int RunInboxSync(const CommandRun& run) {
  const Credentials account = run.credentials();
  SendJournal journal = OpenJournal(run);
  InboxDesk desk(journal, run.service, {run.settings.service.endpointUrl, account.userName, account.password});
  InboxSyncChoices choices;
  choices.keywords = run.settings.optOutKeywords;
  const InboxSyncResult result = desk.Sync(choices);
  if (result.failure) {
    // What came before the failure is kept: the next sync goes on from there.
    run.err << "smsdesk-cli: inbox sync kept " << result.added << " new messages before the service failed\n";
    return FailedExchange(run, "inbox sync", *result.failure);
  }
  if (run.arguments.json) {
    PrintJson(run, {{"command", "inbox sync"}, {"new", result.added}, {"total", result.total},
                    {"optOuts", result.optOutsAdded}});
    return kAccepted;
  }
  run.out << result.added << " new received " << (result.added == 1 ? "message" : "messages") << "; "
          << result.total << " kept";
  if (!result.optOutsAdded.empty()) {
    run.out << "; " << result.optOutsAdded.size() << " put on the opt-out list by their reply:";
    for (const std::string& number : result.optOutsAdded) run.out << ' ' << number;
  }
  run.out << '\n';
  return kAccepted;
}

}  // namespace

CommandDeclaration InboxSyncAction() {
  return {
      Command::Inbox,
      "sync",
      "keep the account's received messages in the store",
      "Reads every page of the account's received messages and keeps each once in the\n"
      "store of the state folder, linked to the batch it answers: the latest the journal\n"
      "sent to that number before it.",
      "A reply whose whole text is one of the settings' opt-out-keywords puts its sender\n"
      "on the account's opt-out list. Listing marks the messages read on the service.\n"
      "A sync that fails half-way keeps what it stored; the next one completes it.",
      {},
      {},
      {},
      RunInboxSync,
      1,
  };
}

}  // namespace cli
