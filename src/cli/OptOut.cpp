// smsdesk-cli opt-out add|remove|list|import|export: the numbers no campaign of this account
// (service and user) sends to, kept in the store of the state folder.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <smsdesk/CampaignPlan.h>
#include <smsdesk/CampaignStore.h>
#include <smsdesk/RecipientTable.h>
#include <smsdesk/SendJournal.h>
#include <smsdesk/SendingDesk.h>

#include "ArgumentText.h"
#include "CampaignActions.h"
#include "CampaignCommandSupport.h"
#include "CampaignCommands.h"
#include "CommandOutput.h"
#include "InputText.h"
#include "RecipientList.h"
#include "Recipients.h"

namespace cli {

namespace {

using nlohmann::json;
using namespace smsdesk::sending;

// The numbers, as send reads them. A mistyped number would be stored while the one meant is
// still sent to; a number of any shape may be taken off, so that such entries can go.
std::vector<std::string> Normalised(const std::vector<std::string>& given, bool anyShape) {
  std::vector<std::string> numbers;
  for (const std::string& number : given) numbers.push_back(sms::NormaliseRecipient(number));
  CheckRecipientNumbers(numbers, anyShape, "nothing was stored (--allow-any-number stores them as they are)");
  return numbers;
}

// The numbers of a plain list file, or of standard input for "-".
std::vector<std::string> NumbersInFile(const CommandRun& run, const std::string& file) {
  try {
    const RecipientTable table = file == "-" ? ReadTextList(ReadInputText("-", run.in), "standard input")
                                             : ReadListFile(file, ListFormat::PlainText);
    std::vector<std::string> numbers;
    for (const TableRow& row : table.rows) {
      for (const std::string& cell : row.cells) numbers.push_back(cell);
    }
    return numbers;
  } catch (const ListFileError& error) {
    throw UsageError(error.what());
  }
}

// The account whose list a command line names, for the desk: no password is needed.
Account DeskAccountOf(const CommandRun& run) {
  const OptOutAccount account = OptOutAccountOf(run);
  return {account.endpoint, account.userName, {}};
}

std::string NumbersText(std::size_t n) { return std::to_string(n) + (n == 1 ? " number" : " numbers"); }

// add, import and remove: prints which of the numbers it changed, and how many are on the
// account's list.
int ChangeOptOuts(const CommandRun& run, const char* command, const std::vector<std::string>& numbers, bool add) {
  SendJournal journal = OpenJournal(run);
  SendingDesk desk(journal, DeskAccountOf(run));
  const std::vector<std::string> before = desk.OptOuts();
  if (add) {
    desk.AddOptOuts(numbers);
  } else {
    desk.RemoveOptOuts(numbers);
  }
  const std::set<std::string> was(before.begin(), before.end());
  std::vector<std::string> changed, unchanged;
  std::set<std::string> seen;
  for (const std::string& number : numbers) {
    if (!seen.insert(number).second) continue;
    (was.contains(number) != add ? changed : unchanged).push_back(number);
  }
  const std::size_t count = desk.OptOuts().size();
  if (run.arguments.json) {
    PrintJson(run, {{"command", command},
                    {add ? "added" : "removed", changed},
                    {add ? "alreadyOn" : "notOn", unchanged},
                    {"count", count}});
    return kAccepted;
  }
  run.out << (add ? "added " : "removed ") << NumbersText(changed.size());
  if (!unchanged.empty()) run.out << " (" << unchanged.size() << (add ? " already on the list" : " not on it") << ")";
  run.out << "; " << NumbersText(count) << (count == 1 ? " is" : " are") << " on the opt-out list\n";
  return kAccepted;
}

int RunOptOutAdd(const CommandRun& run) {
  return ChangeOptOuts(run, "opt-out add", Normalised(run.arguments.campaign.numbers, run.arguments.allowAnyNumber),
                       true);
}

int RunOptOutRemove(const CommandRun& run) {
  return ChangeOptOuts(run, "opt-out remove", Normalised(run.arguments.campaign.numbers, true), false);
}

int RunOptOutImport(const CommandRun& run) {
  const std::vector<std::string> numbers =
      Normalised(NumbersInFile(run, *run.arguments.campaign.listFile), run.arguments.allowAnyNumber);
  return ChangeOptOuts(run, "opt-out import", numbers, true);
}

// Whose list this is and where it is kept, for a person reading it.
std::string Owner(const OptOutAccount& account, const SendJournal& journal) {
  return "the opt-out list of " + Escaped(account.userName) + " at " + account.endpoint + ", kept in " +
         journal.File().string();
}

int RunOptOutList(const CommandRun& run) {
  const OptOutAccount account = OptOutAccountOf(run);
  SendJournal journal = OpenJournal(run);
  const std::vector<std::string> stored = SendingDesk(journal, DeskAccountOf(run)).OptOuts();
  if (run.arguments.json) {
    PrintJson(run, {{"command", "opt-out list"},
                    {"account", {{"user", account.userName}, {"endpoint", account.endpoint}}},
                    {"store", journal.File().string()},
                    {"optOut", stored}});
    return kAccepted;
  }
  run.err << "smsdesk-cli: " << Owner(account, journal) << '\n';
  for (const std::string& number : stored) run.out << Escaped(number) << '\n';
  return kAccepted;
}

// The file is written whole, its owner's alone: it lists people's numbers.
void WriteNumbersFile(const std::string& file, const std::string& text) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw UsageError("cannot write " + file + ": " + std::strerror(errno));
  std::size_t written = 0;
  int failure = 0;
  while (written < text.size()) {
    const ssize_t put = ::write(fd, text.data() + written, text.size() - written);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      failure = errno;
      break;
    }
    written += static_cast<std::size_t>(put);
  }
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure != 0) throw UsageError("cannot write " + file + ": " + std::strerror(failure));
}

int RunOptOutExport(const CommandRun& run) {
  const std::string& file = *run.arguments.campaign.listFile;
  const OptOutAccount account = OptOutAccountOf(run);
  SendJournal journal = OpenJournal(run);
  const std::vector<std::string> stored = SendingDesk(journal, DeskAccountOf(run)).OptOuts();
  std::string text;
  for (const std::string& number : stored) text += number + "\n";
  if (file == "-") {
    run.out << text;
    return kAccepted;
  }
  WriteNumbersFile(file, text);
  if (run.arguments.json) {
    PrintJson(run, {{"command", "opt-out export"}, {"file", file}, {"count", stored.size()}});
  } else {
    run.out << "wrote " << NumbersText(stored.size()) << " of " << Owner(account, journal) << " to " << file
            << '\n';
  }
  return kAccepted;
}

void DeclareNumbers(CLI::App& app, CliArguments& a, const char* help) {
  app.add_option("NUMBER", a.campaign.numbers, help)->type_name("NUMBER");
}

void DeclareAnyNumber(CLI::App& app, CliArguments& a) {
  app.add_flag("--allow-any-number", a.allowAnyNumber, "store numbers that do not look like mobile numbers");
}

}  // namespace

int RunOptOutCommand(const CommandRun& run) { return ChosenAction(run).run(run); }

CommandDeclaration OptOutAddAction() {
  return {
      Command::OptOut,
      "add",
      "put numbers on the account's list",
      "Puts the numbers on the opt-out list of the account (its service and user).",
      "",
      {{"numbers", {"NUMBER"}}},
      [](CLI::App& app, CliArguments& a) {
        DeclareNumbers(app, a, "numbers to add");
        DeclareAnyNumber(app, a);
      },
      {},
      RunOptOutAdd,
      kOptOutAdd,
  };
}

CommandDeclaration OptOutRemoveAction() {
  return {
      Command::OptOut,
      "remove",
      "take numbers off the account's list",
      "Takes the numbers off the account's opt-out list, whatever their shape.",
      "",
      {{"numbers", {"NUMBER"}}},
      [](CLI::App& app, CliArguments& a) { DeclareNumbers(app, a, "numbers to remove"); },
      {},
      RunOptOutRemove,
      kOptOutRemove,
  };
}

CommandDeclaration OptOutListAction() {
  return {
      Command::OptOut,
      "list",
      "the numbers on the account's list",
      "Prints the numbers on the account's opt-out list, one a line; standard error\n"
      "names the account and the store it is kept in.",
      "",
      {},
      {},
      {},
      RunOptOutList,
      kOptOutList,
  };
}

CommandDeclaration OptOutImportAction() {
  return {
      Command::OptOut,
      "import",
      "put the numbers of a file on the account's list",
      "Puts the numbers of a plain list (read as send reads --to-file) on the account's\n"
      "opt-out list.",
      "",
      {{"the file", {"FILE"}}},
      [](CLI::App& app, CliArguments& a) {
        app.add_option("FILE", a.campaign.listFile, "the list, or - for standard input")->type_name("FILE|-");
        DeclareAnyNumber(app, a);
      },
      {},
      RunOptOutImport,
      kOptOutImport,
  };
}

CommandDeclaration OptOutExportAction() {
  return {
      Command::OptOut,
      "export",
      "write the account's list to a file",
      "Writes the account's opt-out list to a file, one number a line, readable by its\n"
      "owner alone (- writes standard output); opt-out import reads it back.",
      "",
      {{"the file", {"FILE"}}},
      [](CLI::App& app, CliArguments& a) {
        app.add_option("FILE", a.campaign.listFile, "the file to write, or - for standard output")
            ->type_name("FILE|-");
      },
      {},
      RunOptOutExport,
      kOptOutExport,
  };
}

}  // namespace cli
