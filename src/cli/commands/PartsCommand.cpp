/*
 * Describes the offline command that measures a text. It takes the text through the same shared
 * declarations as send, so both accept the same three sources, and adds a recipient count of at
 * least 1.
 */
#include "CommandDeclaration.h"

namespace cli {

CommandDeclaration PartsCommand() {
  return {
      Command::Parts,
      "parts",
      "count a text's characters and SMS parts (offline)",
      "What a text takes on the air, without asking the service: characters,\n"
      "encoding, SMS parts, and parts for N recipients.",
      "",
      {{"the text", {"--text", "--text-file", "--template"}, true}},
      [](CLI::App& parts, CliArguments& a) {
        DeclareMessageTextOptions(parts, a);
        DeclareTemplateOption(parts, a);
        WholeNumberOption(parts, "--recipients", a.recipients, 1, "N",
                          "the number of recipients (default 1)");
      },
  };
}

}  // namespace cli
