// smsdesk-cli conversation NUMBER: what the journal sent to one number and what came back
// from it, in time order.
#include <smsdesk/InboxDesk.h>
#include <smsdesk/JournalTime.h>

#include "CampaignCommandSupport.h"
#include "CommandOutput.h"
#include "InboxActions.h"
#include "RecipientList.h"

namespace cli {

using nlohmann::json;
using namespace smsdesk::sending;

// An entry may lack a message, a batch or a campaign, so each is tested before it is used. The
// number itself is dereferenced untested and must have been given.
int RunConversation(const CommandRun& run) {
  const std::string& number = *run.arguments.number;
  SendJournal journal = OpenJournal(run);
  InboxDesk desk(journal, InboxAccountOf(run));
  const std::vector<ConversationEntry> entries = desk.Conversation(number);
  if (run.arguments.json) {
    json list = json::array();
    for (const ConversationEntry& entry : entries) {
      json item = {{"direction", entry.received ? "received" : "sent"}, {"at", UtcText(entry.at)},
                   {"text", entry.text}};
      // The message key is left out when there is none. The batch keys differ: once an entry has a
      // batch, all three are written, with null for an unknown id or campaign.
      if (entry.message) item["message"] = MessageJson(*entry.message);
      if (entry.batch) {
        item["state"] = StateName(entry.batch->state);
        item["batchId"] = entry.batch->batchId ? json(*entry.batch->batchId) : json(nullptr);
        item["campaign"] = entry.campaign ? json(*entry.campaign) : json(nullptr);
      }
      list.push_back(std::move(item));
    }
    // JSON reports the number in its normalised form, while the sentence for an empty conversation
    // below repeats it as typed.
    PrintJson(run, {{"command", "conversation"}, {"number", sms::NormaliseRecipient(number)},
                    {"entries", std::move(list)}});
    return kAccepted;
  }
  for (const ConversationEntry& entry : entries) {
    // Both labels are padded to twelve characters, so what follows lines up whichever way the
    // message went.
    run.out << UtcText(entry.at) << (entry.received ? "  received  " : "  sent      ");
    if (entry.batch && entry.batch->batchId) run.out << "batch " << *entry.batch->batchId << "  ";
    if (entry.campaign) run.out << "campaign \"" << *entry.campaign << "\"  ";
    run.out << entry.text << '\n';
  }
  // Text output says in words that nothing was found; JSON shows the same as an empty entries
  // array.
  if (entries.empty()) run.out << "nothing sent to or received from " << number << " is kept\n";
  return kAccepted;
}

}  // namespace cli
