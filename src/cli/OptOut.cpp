// smsdesk-cli opt-out add|remove|list: the numbers no campaign sends to, kept in the journal.
#include <set>
#include <string>
#include <vector>

#include <smsdesk/CampaignStore.h>
#include <smsdesk/SendJournal.h>

#include "ArgumentText.h"
#include "CampaignActions.h"
#include "CampaignCommandSupport.h"
#include "CampaignCommands.h"
#include "CommandOutput.h"
#include "RecipientList.h"
#include "Recipients.h"

namespace cli {

namespace {

using namespace smsdesk::sending;

// The numbers given, as send reads them. A mistyped number would be stored while the one
// meant is still sent to; a number of any shape may be taken off, so that such entries can go.
std::vector<std::string> GivenNumbers(const CommandRun& run, bool anyShape) {
  const CampaignArguments& c = run.arguments.campaign;
  std::vector<std::string> numbers;
  for (const std::string& number : c.numbers) numbers.push_back(sms::NormaliseRecipient(number));
  CheckRecipientNumbers(numbers, anyShape, "nothing was stored (--allow-any-number stores them as they are)");
  return numbers;
}

// add stores only numbers that look like mobile numbers (unless --allow-any-number); remove
// takes any number off. Prints which of the numbers it changed, and how many are on the list.
int ChangeOptOuts(const CommandRun& run, bool add) {
  const std::vector<std::string> numbers = GivenNumbers(run, !add || run.arguments.allowAnyNumber);
  SendJournal journal = OpenJournal(run);
  CampaignStore store(journal);
  const std::vector<std::string> before = store.OptOuts();
  if (add) {
    store.AddOptOuts(numbers);
  } else {
    store.RemoveOptOuts(numbers);
  }
  const std::set<std::string> was(before.begin(), before.end());
  std::vector<std::string> changed, unchanged;
  std::set<std::string> seen;
  for (const std::string& number : numbers) {
    if (!seen.insert(number).second) continue;
    (was.contains(number) != add ? changed : unchanged).push_back(number);
  }
  const std::size_t count = store.OptOuts().size();
  if (run.arguments.json) {
    PrintJson(run, {{"command", add ? "opt-out add" : "opt-out remove"},
                    {add ? "added" : "removed", changed},
                    {add ? "alreadyOn" : "notOn", unchanged},
                    {"count", count}});
    return kAccepted;
  }
  const auto numbersText = [](std::size_t n) { return std::to_string(n) + (n == 1 ? " number" : " numbers"); };
  run.out << (add ? "added " : "removed ") << numbersText(changed.size());
  if (!unchanged.empty()) run.out << " (" << unchanged.size() << (add ? " already on the list" : " not on it") << ")";
  run.out << "; " << numbersText(count) << (count == 1 ? " is" : " are") << " on the opt-out list\n";
  return kAccepted;
}

int RunOptOutAdd(const CommandRun& run) { return ChangeOptOuts(run, true); }
int RunOptOutRemove(const CommandRun& run) { return ChangeOptOuts(run, false); }

int RunOptOutList(const CommandRun& run) {
  SendJournal journal = OpenJournal(run);
  CampaignStore store(journal);
  const std::vector<std::string> stored = store.OptOuts();
  if (run.arguments.json) {
    PrintJson(run, {{"command", "opt-out list"}, {"optOut", stored}});
  } else {
    for (const std::string& number : stored) run.out << Escaped(number) << '\n';
  }
  return kAccepted;
}

void DeclareNumbers(CLI::App& app, CliArguments& a, const char* help) {
  app.add_option("NUMBER", a.campaign.numbers, help)->type_name("NUMBER");
}

}  // namespace

int RunOptOutCommand(const CommandRun& run) {
  try {
    return ChosenAction(run).run(run);
  } catch (const JournalError& error) {
    throw UsageError(error.what());
  }
}

CommandDeclaration OptOutAddAction() {
  return {
      Command::OptOut,
      "add",
      "put numbers on the list",
      "Puts the numbers on the opt-out list.",
      "",
      {{"numbers", {"NUMBER"}}},
      [](CLI::App& app, CliArguments& a) {
        DeclareNumbers(app, a, "numbers to add");
        app.add_flag("--allow-any-number", a.allowAnyNumber, "store numbers that do not look like mobile numbers");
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
      "take numbers off the list",
      "Takes the numbers off the opt-out list, whatever their shape.",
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
      Command::OptOut, "list", "the numbers on the list", "Prints the numbers on the opt-out list, one a line.", "",
      {}, {}, {}, RunOptOutList, kOptOutList,
  };
}

}  // namespace cli
