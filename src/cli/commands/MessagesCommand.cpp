/*
 * Holds the one table that ties the words of --type to the service's codes, and the command that
 * uses it. The option turns a word into a code through the table, and MessageTypeName goes the
 * other way, so the two cannot drift apart.
 */
#include "CommandDeclaration.h"
#include "MessageTypes.h"

namespace cli {

const Choices& MessageTypes() {
  // Built on the first call and kept, so the returned reference stays valid. Its order is the
  // order of the words in help and error texts.
  static const Choices types{{"in", 1}, {"out", 2}, {"scheduled", 3}};
  return types;
}

std::string MessageTypeName(std::int32_t code) {
  for (const auto& [name, value] : MessageTypes()) {
    if (value == code) return name;
  }
  // A code outside the table is shown as its number, so 7 gives "7" instead of failing.
  return std::to_string(code);
}

CommandDeclaration MessagesCommand() {
  return {
      Command::Messages,
      "messages",
      "list the account's messages",
      "A page of the account's messages, newest first.",
      "Listing received messages (--type in) marks them read on the service: the\n"
      "unread count of inbox --unread falls, and the window shows them as read.",
      {},
      [](CLI::App& messages, CliArguments& a) {
        ChoiceOption(messages, "--type", a.messageType, MessageTypes(),
                     "received, sent (the default) or scheduled messages");
        messages.add_option("--from", a.fromNumbers,
                            "only these lines; may be repeated (default: every line)")
            ->type_name("NUMBER");
        WholeNumberOption(messages, "--index", a.index, 1, "N",
                          "the first message, counted from 1 (default 1)");
        WholeNumberOption(messages, "--count", a.count, 1, "N",
                          "messages per page (default 10)");
        messages.add_flag("--all", a.all, "ask page after page until there are no more");
      },
  };
}

}  // namespace cli
