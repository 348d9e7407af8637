// smsdesk-cli inbox read MESSAGE_ID...: kept messages marked read in the store.
#include <charconv>

#include <smsdesk/InboxDesk.h>

#include "CampaignCommandSupport.h"
#include "CommandOutput.h"
#include "InboxActions.h"

namespace cli {

namespace {

using namespace smsdesk::sending;

std::int32_t MessageIdOf(const std::string& text) {
  std::int32_t id = 0;
  const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (problem != std::errc() || end != text.data() + text.size() || id < 0) {
    throw UsageError("MESSAGE_ID takes a message id, a whole number, not \"" + text + "\"");
  }
  return id;
}

int RunInboxRead(const CommandRun& run) {
  std::vector<std::int32_t> ids;
  for (const std::string& text : run.arguments.messageIds) ids.push_back(MessageIdOf(text));
  SendJournal journal = OpenJournal(run);
  InboxDesk desk(journal, InboxAccountOf(run));
  const std::vector<std::int32_t> unknown = desk.MarkRead(ids);
  const std::size_t unread = desk.UnreadCount();
  if (run.arguments.json) {
    PrintJson(run, {{"command", "inbox read"}, {"unknown", unknown}, {"unread", unread}});
  } else {
    for (const std::int32_t id : unknown) run.err << "smsdesk-cli: no kept message has the id " << id << '\n';
    run.out << unread << " unread " << (unread == 1 ? "message" : "messages") << " kept\n";
  }
  return unknown.empty() ? kAccepted : kUsage;
}

}  // namespace

CommandDeclaration InboxReadAction() {
  return {
      Command::Inbox,
      "read",
      "mark kept messages read",
      "Marks the kept received messages with these ids read in the store (the service\n"
      "already counts them read once listed).",
      "An id that no kept message has is named on standard error, and the exit status is 2.",
      {{"the message ids", {"MESSAGE_ID"}}},
      [](CLI::App& app, CliArguments& a) {
        app.add_option("MESSAGE_ID", a.messageIds, "the ids, as inbox list shows them")->type_name("MESSAGE_ID");
      },
      {},
      RunInboxRead,
      3,
  };
}

}  // namespace cli
