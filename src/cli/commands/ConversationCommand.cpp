/*
 * Describes the command that shows the exchange with one number. NUMBER is listed as required and
 * declared as a positional argument, which parsing stores in CliArguments::number as plain text,
 * unchecked here.
 */
#include "CommandDeclaration.h"

namespace cli {

CommandDeclaration ConversationCommand() {
  return {
      Command::Conversation,
      "conversation",
      "what was sent to one number and received from it",
      "The batches the send journal sent to NUMBER and the received messages kept from\n"
      "it (inbox sync keeps them), oldest first.",
      "",
      {{"the number", {"NUMBER"}}},
      [](CLI::App& conversation, CliArguments& a) {
        conversation.add_option("NUMBER", a.number, "the other side's number")->type_name("NUMBER");
      },
  };
}

}  // namespace cli
