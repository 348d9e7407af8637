#include "CommandDeclaration.h"

namespace cli {

CommandDeclaration SendCommand() {
  return {
      Command::Send,
      "send",
      "send one message to up to 100 recipients",
      "Sends one message to every recipient in one batch and prints its batch id.",
      "Numbers are read as the window reads pasted ones: Persian digits become ASCII,\n"
      "+98, 0098 or 98 before a mobile number becomes 0, repeated numbers are sent once.\n"
      "At most 100 recipients: a longer list is refused, never split.",
      {{"the sender line", {"--from"}},
       {"recipients", {"--to", "--to-file"}},
       {"the text", {"--text", "--text-file"}, true}},
      [](CLI::App& send, CliArguments& a) {
        send.add_option("--from", a.from, "the sender line")->type_name("NUMBER");
        send.add_flag("--flash", a.flash, "send as a flash message");
        send.add_option("--to", a.to, "a recipient; may be repeated, may hold several numbers")
            ->type_name("NUMBER");
        send.add_option("--to-file", a.toFile,
                        "recipients from a file or standard input, separated by line\n"
                        "breaks, commas, semicolons, tabs or spaces")
            ->type_name("FILE|-");
        DeclareMessageTextOptions(send, a);
        send.add_flag("--allow-any-number", a.allowAnyNumber,
                      "send to numbers that do not look like mobile numbers");
      },
  };
}

}  // namespace cli
