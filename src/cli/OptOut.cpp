// smsdesk-cli opt-out add|remove|list: the numbers no campaign sends to, kept in the journal.
#include <string>
#include <vector>

#include <smsdesk/CampaignStore.h>
#include <smsdesk/SendJournal.h>

#include "ArgumentText.h"
#include "CampaignCommandSupport.h"
#include "CampaignCommands.h"
#include "CommandOutput.h"
#include "RecipientList.h"
#include "Recipients.h"

namespace cli {

using namespace smsdesk::sending;

int RunOptOutCommand(const CommandRun& run) {
  const CampaignArguments& c = run.arguments.campaign;
  if (c.action != kOptOutList && c.numbers.empty()) throw UsageError("opt-out add and remove need numbers");
  if (c.action == kOptOutList && !c.numbers.empty()) throw UsageError("opt-out list takes no numbers");
  SendJournal journal = OpenJournal(run);
  CampaignStore store(journal);
  std::vector<std::string> numbers;
  for (const std::string& number : c.numbers) numbers.push_back(sms::NormaliseRecipient(number));
  // A mistyped number would be stored while the one meant is still sent to; a number of
  // any shape may be taken off, so that such entries can go.
  CheckRecipientNumbers(numbers, run.arguments.allowAnyNumber || c.action == kOptOutRemove,
                        "nothing was stored (--allow-any-number stores them as they are)");
  if (c.action == kOptOutAdd) store.AddOptOuts(numbers);
  if (c.action == kOptOutRemove) store.RemoveOptOuts(numbers);
  const std::vector<std::string> stored = store.OptOuts();
  if (c.action != kOptOutList) {
    run.err << "smsdesk-cli: " << stored.size() << (stored.size() == 1 ? " number is" : " numbers are")
            << " on the opt-out list\n";
  } else if (run.arguments.json) {
    PrintJson(run, {{"optOut", stored}});
  } else {
    for (const std::string& number : stored) run.out << Escaped(number) << '\n';
  }
  return kAccepted;
}

}  // namespace cli
