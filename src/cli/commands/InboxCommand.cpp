#include "CommandDeclaration.h"

namespace cli {

CommandDeclaration InboxCommand() {
  return {
      Command::Inbox,
      "inbox",
      "the number of received messages",
      "The number of read received messages, or with --unread of unread ones.",
      "Listing received messages (messages --type in) marks them read on the service,\n"
      "so the unread count falls after such a listing.",
      {},
      [](CLI::App& inbox, CliArguments& a) {
        inbox.add_flag("--unread", a.unread, "count the unread received messages");
      },
  };
}

}  // namespace cli
