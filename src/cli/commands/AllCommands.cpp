#include "CommandDeclaration.h"

namespace cli {

CommandDeclaration CreditCommand();
CommandDeclaration SendCommand();
CommandDeclaration DeliveryCommand();
CommandDeclaration InboxCommand();
CommandDeclaration MessagesCommand();
CommandDeclaration PartsCommand();

const std::vector<CommandDeclaration>& AllCommands() {
  static const std::vector<CommandDeclaration> commands{
      CreditCommand(), SendCommand(),     DeliveryCommand(),
      InboxCommand(),  MessagesCommand(), PartsCommand(),
  };
  return commands;
}

}  // namespace cli
