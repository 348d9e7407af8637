// smsdesk-cli inbox list: the kept received messages, newest first, filtered.
#include <smsdesk/InboxDesk.h>
#include <smsdesk/JournalTime.h>

#include "CampaignCommandSupport.h"
#include "CommandOutput.h"
#include "InboxActions.h"

namespace cli {

namespace {

using nlohmann::json;
using namespace smsdesk::sending;

// "2027-01-03", "2027-01-03T19:05", "2027-01-03T19:05:09" or with a final Z: a UTC time.
UtcTime SinceTime(const std::string& text) {
  // Each step fills the text up to the length the next one looks for, so their order matters:
  // "2027-01-03" has 10 characters, "T00:00" makes 16, ":00" makes 19 and ".000" makes 23.
  // "2027-01-03T19:05Z" loses its Z and joins at 16.
  std::string full = text;
  if (!full.empty() && (full.back() == 'Z' || full.back() == 'z')) full.pop_back();
  if (full.size() == 10) full += "T00:00";
  if (full.size() == 16) full += ":00";
  if (full.size() == 19) full += ".000";
  // A space between day and time is accepted in place of the T.
  if (full.size() > 10 && full[10] == ' ') full[10] = 'T';
  // Text of another length skips the parser and is refused below; the Z dropped at the start is
  // put back here for the parser.
  const std::optional<UtcTime> time = full.size() == 23 ? ParseUtcText(full + "Z") : std::nullopt;
  if (!time) {
    throw UsageError("--since takes a UTC time as YYYY-MM-DD or YYYY-MM-DDTHH:MM[:SS], not \"" + text + "\"");
  }
  return *time;
}

// Builds the note that follows a message's text, such as (answers campaign "Spring", batch 812).
// Without a campaign that part is left out, an unknown id reads "a batch", and a message that
// answers nothing gets an empty string.
std::string AnswersText(const ReceivedMessage& message) {
  if (!message.answers) return "";
  std::string text = "  (answers ";
  if (message.answers->campaign) text += "campaign \"" + *message.answers->campaign + "\", ";
  text += message.answers->batchId ? "batch " + std::to_string(*message.answers->batchId) : "a batch";
  return text + ")";
}

int RunInboxList(const CommandRun& run) {
  const CliArguments& a = run.arguments;
  InboxQuery query;
  query.unreadOnly = a.unread;
  query.from = a.inboxFrom;
  // Parsed before the journal is opened, so a badly written time ends the run first. Without
  // --since the query's field is left as it was made.
  if (a.inboxSince) query.since = SinceTime(*a.inboxSince);
  query.search = a.inboxSearch;
  SendJournal journal = OpenJournal(run);
  InboxDesk desk(journal, InboxAccountOf(run));
  const std::vector<ReceivedMessage> messages = desk.List(query);
  if (a.json) {
    json list = json::array();
    for (const ReceivedMessage& message : messages) list.push_back(MessageJson(message));
    // No match gives an empty messages array here; the sentence about it belongs to the text form.
    PrintJson(run, {{"command", "inbox list"}, {"messages", std::move(list)}});
    return kAccepted;
  }
  for (const ReceivedMessage& message : messages) {
    // Each message takes two lines: the id, time, numbers and marks, then the text indented by
    // four spaces. The marks appear just for unread or opted-out messages.
    run.out << message.messageId << "  " << UtcText(message.receivedUtc) << "  " << message.from << " -> "
            << message.to << (message.read ? "" : "  unread") << (message.optedOut ? "  opted out" : "") << '\n'
            << "    " << message.text << AnswersText(message) << '\n';
  }
  if (messages.empty()) run.out << "no kept received messages match (inbox sync keeps them)\n";
  return kAccepted;
}

}  // namespace

CommandDeclaration InboxListAction() {
  return {
      Command::Inbox,
      "list",
      "the kept received messages, newest first",
      "The received messages kept in the store by inbox sync, newest first, each with the\n"
      "campaign and batch it answers.",
      "--search finds every word in the text, the number or the sender's contact name, with\n"
      "Persian folded: ي and ى as ی, ك as ک, the zero-width non-joiner and tatweel ignored,\n"
      "Persian digits as ASCII.",
      {},
      [](CLI::App& app, CliArguments& a) {
        // These four options fill the fields that RunInboxList copies into its query, so a new
        // filter needs a change in both places.
        app.add_flag("--unread", a.unread, "only the messages not marked read");
        app.add_option("--from", a.inboxFrom, "only the messages from this number")->type_name("NUMBER");
        app.add_option("--since", a.inboxSince, "only the messages received at or after this UTC time")
            ->type_name("TIME");
        app.add_option("--search", a.inboxSearch, "only the messages holding every word of this")
            ->type_name("TEXT");
      },
      {},
      RunInboxList,
      2,
  };
}

}  // namespace cli
