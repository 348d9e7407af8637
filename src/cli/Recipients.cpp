#include "Recipients.h"

#include "ArgumentText.h"
#include "InputText.h"
#include "RecipientList.h"

namespace cli {

void CheckRecipientNumbers(const std::vector<std::string>& numbers, bool anyNumber,
                           const std::string& outcome) {
  std::string refused;
  std::size_t refusedCount = 0;
  for (std::size_t index = 0; index < numbers.size(); ++index) {
    const std::string& number = numbers[index];
    CheckSendableText(number, "recipient " + std::to_string(index + 1) + " (" + EchoedToken(number) + ")");
    const sms::RecipientProblem problem = sms::CheckRecipient(number);
    if (problem != sms::RecipientProblem::None && !anyNumber) {
      refused += (refusedCount++ == 0 ? " " : ", ") + EchoedToken(number) + " (" +
                 std::string(sms::RecipientProblemText(problem)) + ")";
    }
  }
  if (refusedCount > 0) {
    throw UsageError(std::to_string(refusedCount) +
                     (refusedCount == 1 ? " number does" : " numbers do") +
                     " not look like a mobile number (09 and nine more digits):" + refused + "; " +
                     outcome);
  }
}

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
  for (const sms::RecipientRow& row : pasted.added) selection.numbers.push_back(row.number);
  CheckRecipientNumbers(selection.numbers, arguments.allowAnyNumber,
                        "nothing was sent (--allow-any-number sends them as they are)");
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
