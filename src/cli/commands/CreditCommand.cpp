/*
 * Describes the credit command, which declares no arguments or options of its own.
 */
#include "CommandDeclaration.h"

namespace cli {

CommandDeclaration CreditCommand() {
  return {Command::Credit, "credit", "the account's remaining credit",
          "The account's remaining credit.", "", {}, [](CLI::App&, CliArguments&) {}};
}

}  // namespace cli
