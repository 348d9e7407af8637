/*
 * Describes the command that counts received messages and carries the sync, list and read actions.
 * The command's only option of its own is --unread, which switches the count; the local store is
 * the business of the actions.
 */
#include "CommandDeclaration.h"
#include "InboxActions.h"

namespace cli {

CommandDeclaration InboxCommand() {
  return {
      Command::Inbox,
      "inbox",
      "the number of received messages; sync, list and read keep them in the store",
      "The number of read received messages on the service, or with --unread of unread\n"
      "ones; sync, list and read keep and read them in the local store.",
      "Listing received messages (messages --type in, or inbox sync) marks them read on\n"
      "the service, so the unread count falls after such a listing.",
      {},
      [](CLI::App& inbox, CliArguments& a) {
        inbox.add_flag("--unread", a.unread, "count the unread received messages");
      },
      {InboxSyncAction(), InboxListAction(), InboxReadAction()},
      {},
      0,
      true,
  };
}

}  // namespace cli
