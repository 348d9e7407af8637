/*
 * Describes the command that sends one message as one batch. The three required entries name the
 * options that can meet them: a sender, recipients and a text, the last two from more than one
 * source. The declaring function binds each option to CliArguments, and nothing is sent or read
 * from a file at this point.
 */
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
      "At most 100 recipients: a longer list is refused, never split.\n"
      "Each batch is written to the send journal before it goes. When no reply comes, the\n"
      "service's list of sent messages is asked what became of it: exit 0 with\n"
      "\"reconciled\": true when it was sent, 3 when it surely was not, 4 when that is still\n"
      "unknown (run history --settle later; never just send it again).\n"
      "A text of more SMS parts than --max-parts (10 unless the settings file's\n"
      "max-parts says otherwise) is refused before anything is sent.",
      {{"the sender line", {"--from"}},
       {"recipients", {"--to", "--to-file"}},
       {"the text", {"--text", "--text-file", "--template"}, true}},
      [](CLI::App& send, CliArguments& a) {
        // The names in the required entries above are spelled as the options are declared here; a
        // renamed option has to be changed in both places.
        send.add_option("--from", a.from, "the sender line")->type_name("NUMBER");
        send.add_flag("--flash", a.flash, "send as a flash message");
        // Kept as given: one value may hold several numbers, so the count of --to options is not
        // the count of recipients.
        send.add_option("--to", a.to, "a recipient; may be repeated, may hold several numbers")
            ->type_name("NUMBER");
        send.add_option("--to-file", a.toFile,
                        "recipients from a file or standard input, separated by line\n"
                        "breaks, commas, semicolons, tabs or spaces")
            ->type_name("FILE|-");
        // The text options come from the shared declarations, so a text can be tried with parts
        // under the same option names.
        DeclareMessageTextOptions(send, a);
        DeclareTemplateOption(send, a);
        send.add_flag("--allow-any-number", a.allowAnyNumber,
                      "send to numbers that do not look like mobile numbers");
        send.add_flag("--no-journal", a.noJournal,
                      "send even when the send journal cannot be used");
        send.add_flag("--force", a.force,
                      "send even when the journal holds the same batch as still unknown or sending");
        // No default is set here; the 10 stands only in the help text, so a value in maxParts
        // means the option was given. --max-parts 0 is refused.
        WholeNumberOption(send, "--max-parts", a.maxParts, 1, "N",
                          "the most SMS parts the text may take (default 10)");
      },
  };
}

}  // namespace cli
