/*
 * Gathers the declarations of all commands into one list by calling a factory function for each. A
 * new command needs both a prototype and an entry in the list; without the entry it still compiles
 * but is not offered.
 */
#include "CommandDeclaration.h"
#include "Login.h"

namespace cli {

CommandDeclaration CreditCommand();
CommandDeclaration SendCommand();
CommandDeclaration DeliveryCommand();
CommandDeclaration InboxCommand();
CommandDeclaration MessagesCommand();
CommandDeclaration PartsCommand();
CommandDeclaration HistoryCommand();
CommandDeclaration CampaignCommand();
CommandDeclaration OptOutCommand();
CommandDeclaration ConversationCommand();
CommandDeclaration ContactsCommand();
CommandDeclaration GroupsCommand();
CommandDeclaration TemplateCommand();

const std::vector<CommandDeclaration>& AllCommands() {
  // Built on the first call and kept until the program ends, so references into it stay valid.
  static const std::vector<CommandDeclaration> commands{
      CreditCommand(), SendCommand(),     DeliveryCommand(),
      InboxCommand(),  MessagesCommand(), PartsCommand(),
      HistoryCommand(),
      CampaignCommand(), OptOutCommand(), ConversationCommand(),
      LoginCommand(),    LogoutCommand(),
      ContactsCommand(), GroupsCommand(), TemplateCommand(),
  };
  return commands;
}

}  // namespace cli
