#include "CommandDeclaration.h"

namespace cli {

CommandDeclaration CreditCommand();
CommandDeclaration SendCommand();
CommandDeclaration DeliveryCommand();
CommandDeclaration InboxCommand();
CommandDeclaration MessagesCommand();
CommandDeclaration PartsCommand();
CommandDeclaration HistoryCommand();

const std::vector<CommandDeclaration>& AllCommands() {
  static const std::vector<CommandDeclaration> commands{
      CreditCommand(), SendCommand(),     DeliveryCommand(),
      InboxCommand(),  MessagesCommand(), PartsCommand(),
      HistoryCommand(),
  };
  return commands;
}

}  // namespace cli
