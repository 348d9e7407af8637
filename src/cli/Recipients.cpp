#include "Recipients.h"

#include "ArgumentText.h"
#include "InputText.h"
#include "RecipientList.h"

namespace cli {

RecipientSelection SelectRecipients(const CliArguments& arguments, std::istream& standardInput) {
  std::string text;
  for (const std::string& number : arguments.to) {
    text += number + '\n';
  }
  if (arguments.toFile) {
    text += ReadInputText(*arguments.toFile, standardInput);
  }
  const sms::PastedRecipients pasted = sms::ReadPastedRecipients(text);

  RecipientSelection selection;
  selection.duplicates = pasted.duplicates;
  std::string refused;
  std::size_t refusedCount = 0;
  for (std::size_t index = 0; index < pasted.added.size(); ++index) {
    const sms::RecipientRow& row = pasted.added[index];
    CheckSendableText(row.number, "recipient " + std::to_string(index + 1) + " (" + Escaped(row.number) + ")");
    if (row.problem != sms::RecipientProblem::None && !arguments.allowAnyNumber) {
      refused += (refusedCount++ == 0 ? " " : ", ") + row.number + " (" +
                 std::string(sms::RecipientProblemText(row.problem)) + ")";
    }
    selection.numbers.push_back(row.number);
  }
  if (refusedCount > 0) {
    throw UsageError(std::to_string(refusedCount) +
                     (refusedCount == 1 ? " number does" : " numbers do") +
                     " not look like a mobile number (09 and nine more digits):" + refused +
                     "; nothing was sent (--allow-any-number sends them as they are)");
  }
  if (selection.numbers.empty()) {
    throw UsageError("no recipient numbers were given");
  }
  if (selection.numbers.size() > kMaxRecipients) {
    throw UsageError(std::to_string(selection.numbers.size()) +
                     " recipients: the service takes at most " + std::to_string(kMaxRecipients) +
                     " in one batch; nothing was sent, split the list and send each part");
  }
  return selection;
}

}  // namespace cli
