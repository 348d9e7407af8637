#include "CliHelp.h"

#include "SettingsOptions.h"

namespace cli {

namespace {

constexpr const char* kCommonOptions =
    "Common options (before or after the command):\n"
    "  --user NAME          the account's user name (also SMSDESK_USER, or user = NAME in\n"
    "                       the settings file)\n"
    "  --password-file FILE read the password from the first line of FILE; otherwise\n"
    "                       SMSDESK_PASSWORD, otherwise it is asked for on the terminal.\n"
    "                       There is no --password: the command line is visible to others.\n"
    "  --json               one JSON document on standard output\n"
    "  --help, -h           this help; COMMAND --help for one command\n"
    "  --version            print the version and exit\n";

constexpr const char* kExitStatus =
    "Exit status: 0 accepted (a credit or count read, send or delivery code 0);\n"
    "1 the service answered with another code (printed); 2 a usage error;\n"
    "3 the exchange with the service failed and the request surely did not act;\n"
    "4 the request went out but no reply came: it may have acted (check before\n"
    "sending again). The reason of 3 and 4 is on standard error.\n";

std::string CommandHelp(Command command) {
  switch (command) {
    case Command::Credit:
      return "Usage: smsdesk-cli credit\n"
             "The account's remaining credit.\n";
    case Command::Send:
      return "Usage: smsdesk-cli send --from NUMBER [--flash] [--to NUMBER]... [--to-file FILE|-]\n"
             "                       (--text TEXT | --text-file FILE|-) [--allow-any-number]\n"
             "Sends one message to every recipient in one batch and prints its batch id.\n"
             "  --from NUMBER        the sender line\n"
             "  --flash              send as a flash message\n"
             "  --to NUMBER          a recipient; may be repeated, may hold several numbers\n"
             "  --to-file FILE|-     recipients from a file or standard input, separated by line\n"
             "                       breaks, commas, semicolons, tabs or spaces\n"
             "  --text TEXT          the message text, UTF-8\n"
             "  --text-file FILE|-   the message text from a file or standard input; one final\n"
             "                       line break is not part of the text\n"
             "  --allow-any-number   send to numbers that do not look like mobile numbers\n"
             "Numbers are read as the window reads pasted ones: Persian digits become ASCII,\n"
             "+98, 0098 or 98 before a mobile number becomes 0, repeated numbers are sent once.\n"
             "At most 100 recipients: a longer list is refused, never split.\n";
    case Command::Delivery:
      return "Usage: smsdesk-cli delivery BATCH_ID [--all]\n"
             "The delivery state of each recipient of a batch: the first ten by default.\n"
             "  --all                ask page after page until the report is complete\n";
    case Command::Inbox:
      return "Usage: smsdesk-cli inbox [--unread]\n"
             "The number of read received messages, or with --unread of unread ones.\n";
    case Command::Messages:
      return "Usage: smsdesk-cli messages [--type in|out|scheduled] [--from NUMBER]...\n"
             "                           [--index N] [--count N] [--all]\n"
             "A page of the account's messages, newest first.\n"
             "  --type in|out|scheduled  received, sent (the default) or scheduled messages\n"
             "  --from NUMBER        only these lines; may be repeated (default: every line)\n"
             "  --index N            the first message, counted from 1 (default 1)\n"
             "  --count N            messages per page (default 10)\n"
             "  --all                ask page after page until there are no more\n";
    case Command::Parts:
      return "Usage: smsdesk-cli parts (--text TEXT | --text-file FILE|-) [--recipients N]\n"
             "What a text takes on the air, without asking the service: characters,\n"
             "encoding, SMS parts, and parts for N recipients (default 1).\n";
    case Command::None:
      break;
  }
  return "Usage: smsdesk-cli [OPTION]... COMMAND [COMMAND OPTION]...\n"
         "The SMS web service's operations from the command line.\n"
         "\n"
         "Commands:\n"
         "  credit               the account's remaining credit\n"
         "  send                 send one message to up to 100 recipients\n"
         "  delivery BATCH_ID    the delivery report of a batch\n"
         "  inbox                the number of received messages\n"
         "  messages             list the account's messages\n"
         "  parts                count a text's characters and SMS parts (offline)\n";
}

}  // namespace

std::string CliHelp(Command command, const smsdesk::Environment& environment) {
  return CommandHelp(command) + "\n" + kCommonOptions + "\n" +
         smsdesk::SettingsHelp(environment) + "\n" + kExitStatus;
}

}  // namespace cli
