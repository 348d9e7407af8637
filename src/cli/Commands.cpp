#include "Commands.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <smsdesk/BatchDelivery.h>
#include <smsdesk/DeliveryWait.h>

#include "ArgumentText.h"
#include "CampaignCommandSupport.h"
#include "CampaignCommands.h"
#include "commands/CommandDeclaration.h"
#include "ContactActions.h"
#include "CodeTexts.h"
#include "CommandOutput.h"
#include "Login.h"
#include "DeliveryTotalsOutput.h"
#include "InboxActions.h"
#include "InputText.h"
#include "MessageParts.h"
#include "commands/MessageTypes.h"
#include "Printer.h"
#include "Recipients.h"
#include "TextFormats.h"
#include "Utf8Text.h"
#include "uSmsUtils.h"

namespace cli {

namespace {

using nlohmann::json;

// Both lists are asked for a page at a time: the delivery report as the window asks it.
constexpr std::int32_t kDeliveryPageSize = 10;
// A service that never gives a short page must not keep --all asking for ever.
constexpr int kMaxPages = 10000;

}  // namespace


namespace {

std::string EncodingName(sms::MessageEncoding encoding) {
  return encoding == sms::MessageEncoding::Gsm7 ? "GSM-7" : "UCS-2";
}

int RunCredit(const CommandRun& run) {
  const Credentials account = run.credentials();
  const sms::Outcome<double> read = run.service.GetCredit(account.userName, account.password.Text());
  if (!read) return FailedExchange(run, "credit", read.failure());
  const double credit = read.value();
  const std::optional<std::string_view> refusal = sms::CreditRefusalText(credit);
  const bool accepted = !refusal;
  const int code = accepted ? 0 : static_cast<int>(credit);
  const std::string meaning(accepted ? "credit read" : *refusal);
  if (run.arguments.json) {
    PrintJson(run, {{"command", "credit"}, {"accepted", accepted}, {"code", code},
                    {"meaning", meaning}, {"credit", accepted ? json(credit) : json(nullptr)}});
  } else if (accepted) {
    HumanPrinter(run).Fields({{"credit", DecimalText(credit)}});
  } else {
    Printer printer = HumanPrinter(run);
    printer.Fields({{"code", printer.CodeValue(code, meaning, false)}});
  }
  return StatusFor(accepted);
}

int RunInbox(const CommandRun& run) {
  const Credentials account = run.credentials();
  const bool isRead = !run.arguments.unread;
  const sms::Outcome<std::int32_t> read =
      run.service.GetInboxCount(account.userName, account.password.Text(), isRead);
  if (!read) return FailedExchange(run, "inbox", read.failure());
  const std::int32_t count = read.value();
  const bool accepted = count != -1;
  const std::string meaning(accepted ? "count read" : sms::WrongCredentialsText());
  if (run.arguments.json) {
    PrintJson(run, {{"command", "inbox"}, {"accepted", accepted}, {"code", accepted ? 0 : -1},
                    {"meaning", meaning}, {"read", isRead},
                    {"count", accepted ? json(count) : json(nullptr)}});
  } else if (accepted) {
    HumanPrinter(run).Fields({{isRead ? "read messages" : "unread messages", std::to_string(count)}});
  } else {
    Printer printer = HumanPrinter(run);
    printer.Fields({{"code", printer.CodeValue(-1, meaning, false)}});
  }
  return StatusFor(accepted);
}

// Every page, asked again with a growing pause until every state is final or the time is up.
int RunDeliveryWait(const CommandRun& run) {
  namespace sending = smsdesk::sending;
  const CliArguments& a = run.arguments;
  const Credentials account = run.credentials();
  const sending::DeliveryPageFetch fetch =
      sending::FetchWith(run.service, account.userName, account.password.Text());
  std::optional<sms::Failure> failure;
  sending::BatchDelivery delivery;
  sending::AskUntilFinal(
      [&] {
        sms::Outcome<sending::BatchDelivery> read = sending::CollectBatchDelivery(fetch, a.batchId);
        if (!read) {
          failure = read.failure();
          return sending::RoundEnd::Failed;
        }
        delivery = std::move(read.value());
        return delivery.Final() ? sending::RoundEnd::Final : sending::RoundEnd::Pending;
      },
      std::chrono::seconds(a.waitSeconds), run.serviceTimeScale);
  if (failure) return FailedExchange(run, "delivery", *failure);

  const sending::DeliveryTotals totals = delivery.Totals();
  const int status = DeliveryStatus(totals);
  const bool accepted = delivery.code == 0;
  const std::string meaning(sms::DeliveryResultText(delivery.code));
  if (a.json) {
    json recipients = json::array();
    for (std::size_t i = 0; i < delivery.recipients.size(); ++i) {
      const sending::RecipientDelivery& r = delivery.recipients[i];
      recipients.push_back({{"index", i + 1}, {"number", r.number}, {"state", r.state},
                            {"meaning", std::string(sending::StateMeaning(r.state))}});
    }
    PrintJson(run, {{"command", "delivery"}, {"accepted", accepted}, {"code", delivery.code},
                    {"meaning", meaning}, {"batchId", a.batchId}, {"complete", accepted},
                    {"recipients", recipients}, {"final", totals.AllFinal()},
                    {"totals", TotalsJson(totals)}, {"counts", CountsJson(totals)}});
  } else {
    Printer printer = HumanPrinter(run);
    printer.Fields({{"code", printer.CodeValue(delivery.code, meaning, accepted)}});
    if (accepted) {
      std::vector<std::vector<std::string>> rows;
      for (std::size_t i = 0; i < delivery.recipients.size(); ++i) {
        const sending::RecipientDelivery& r = delivery.recipients[i];
        rows.push_back({std::to_string(i + 1), r.number, std::to_string(r.state),
                        std::string(sending::StateMeaning(r.state))});
      }
      printer.Table({"#", "number", "state", "meaning"}, rows);
      PrintTotals(printer, totals);
    }
  }
  if (status == kStillPending) {
    run.err << "smsdesk-cli: the time is up and the report of batch " << a.batchId
            << " is not final yet\n";
  }
  return status;
}

int RunDelivery(const CommandRun& run) {
  const CliArguments& a = run.arguments;
  if (a.waitSeconds >= 0) return RunDeliveryWait(run);
  const Credentials account = run.credentials();
  sms::ArrayOfString numbers;
  std::vector<sms::DeliveryState> states;
  std::int32_t code = 0;
  bool complete = false;
  for (int page = 0; page < kMaxPages && !complete; ++page) {
    const sms::Outcome<sms::DeliveryPage> read =
        run.service.GetBatchDelivery(account.userName, account.password.Text(), a.batchId,
                                     1 + page * kDeliveryPageSize, kDeliveryPageSize);
    if (!read) return FailedExchange(run, "delivery", read.failure());
    code = read.value().code;
    if (code != 0) break;
    const sms::DeliveryPage& delivery = read.value();
    numbers.insert(numbers.end(), delivery.numbers.begin(), delivery.numbers.end());
    states.insert(states.end(), delivery.states.begin(), delivery.states.end());
    complete = delivery.numbers.size() < static_cast<std::size_t>(kDeliveryPageSize);
    if (!a.all) break;
  }
  const bool accepted = code == 0;
  const std::string meaning(sms::DeliveryResultText(code));

  if (a.json) {
    json recipients = json::array();
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      recipients.push_back({{"index", i + 1}, {"number", numbers[i]}, {"state", states[i]},
                            {"meaning", smsdesk::sending::StateMeaning(states[i])}});
    }
    PrintJson(run, {{"command", "delivery"}, {"accepted", accepted}, {"code", code},
                    {"meaning", meaning}, {"batchId", a.batchId},
                    {"complete", accepted && complete}, {"recipients", recipients}});
    return StatusFor(accepted);
  }
  Printer printer = HumanPrinter(run);
  printer.Fields({{"code", printer.CodeValue(code, meaning, accepted)}});
  if (accepted) {
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      rows.push_back({std::to_string(i + 1), numbers[i], std::to_string(states[i]),
                      smsdesk::sending::StateMeaning(states[i])});
    }
    printer.Table({"#", "number", "state", "meaning"}, rows);
    if (!complete) {
      run.err << "smsdesk-cli: more recipients may follow; --all asks for every page\n";
    }
  }
  return StatusFor(accepted);
}

// Type, language and status are written both as code and as name, so a reader can test the number
// and show the name. Texts go in unchanged, unlike in the table, which passes them through
// OneLine.
json MessageRecord(const sms::TMessageInfoRec& m) {
  return {{"messageId", m.MessageId},
          {"userId", m.UserId},
          {"tariff", m.Tariff},
          {"content", m.Content},
          {"actionDateTime", IsoDateTime(m.ActionDateTime, true)},
          {"messageType", m.MessageType},
          {"messageTypeName", std::string(sms::MessageTypeName(m.MessageType))},
          {"sender", m.Sender},
          {"receiver", m.Receiver},
          {"flash", m.Flash},
          {"pages", m.Pages},
          {"lang", m.Lang},
          {"langName", std::string(sms::LangName(m.Lang))},
          {"status", m.Status},
          {"statusName", std::string(sms::MessageStatusName(m.Status))},
          {"title", m.Title},
          {"count", m.Count},
          {"sent", m.Sent},
          {"description", m.Description},
          {"notSent", m.NotSent},
          {"moneyIsRefunded", m.MoneyIsRefunded},
          {"isRead", m.IsRead}};
}

int RunMessages(const CommandRun& run) {
  const CliArguments& a = run.arguments;
  const Credentials account = run.credentials();
  sms::ArrayOfMessageInfoRec messages;
  bool complete = false;
  std::int64_t index = a.index;
  for (int page = 0; page < kMaxPages && !complete && index <= INT32_MAX; ++page) {
    const sms::Outcome<sms::ArrayOfMessageInfoRec> read =
        run.service.GetMessages(account.userName, account.password.Text(), a.messageType, a.fromNumbers,
                                static_cast<std::int32_t>(index), a.count);
    if (!read) return FailedExchange(run, "messages", read.failure());
    const sms::ArrayOfMessageInfoRec& pageMessages = read.value();
    messages.insert(messages.end(), pageMessages.begin(), pageMessages.end());
    if (!a.all) {
      complete = pageMessages.size() < static_cast<std::size_t>(a.count);
      break;
    }
    // The service may cut a page below the count asked for (to 1000 records, say), so a
    // short page is not the end of the list: only an empty one is.
    complete = pageMessages.empty();
    index += static_cast<std::int64_t>(pageMessages.size());
  }
  if (messages.empty()) {
    // The service answers wrong credentials with an empty list too: the credit tells them
    // apart.
    const sms::Outcome<double> credit = run.service.GetCredit(account.userName, account.password.Text());
    if (!credit) return FailedExchange(run, "messages", credit.failure());
    if (const std::optional<std::string_view> refusal = sms::CreditRefusalText(credit.value())) {
      const int code = static_cast<int>(credit.value());
      const std::string meaning(*refusal);
      if (a.json) {
        PrintJson(run, {{"command", "messages"}, {"accepted", false}, {"code", code},
                        {"meaning", meaning}, {"type", MessageTypeName(a.messageType)},
                        {"index", a.index}, {"count", a.count}, {"complete", false},
                        {"messages", json::array()}});
      } else {
        Printer printer = HumanPrinter(run);
        printer.Fields({{"code", printer.CodeValue(code, meaning, false)}});
      }
      return kServiceCode;
    }
  }

  if (a.json) {
    json records = json::array();
    for (const sms::TMessageInfoRec& message : messages) records.push_back(MessageRecord(message));
    PrintJson(run, {{"command", "messages"}, {"accepted", true}, {"code", 0},
                    {"meaning", "messages read"}, {"type", MessageTypeName(a.messageType)},
                    {"index", a.index}, {"count", a.count}, {"complete", complete},
                    {"messages", records}});
    return kAccepted;
  }
  if (messages.empty()) {
    run.out << "no messages\n";
    return kAccepted;
  }
  std::vector<std::vector<std::string>> rows;
  for (const sms::TMessageInfoRec& m : messages) {
    const std::string_view status = sms::MessageStatusName(m.Status);
    rows.push_back({std::to_string(m.MessageId), IsoDateTime(m.ActionDateTime, false),
                    OneLine(m.Sender), OneLine(m.Receiver), std::to_string(m.Pages),
                    status.empty() ? std::to_string(m.Status) : std::string(status),
                    std::to_string(m.Sent), std::to_string(m.NotSent), DecimalText(m.Tariff),
                    OneLine(m.Content)});
  }
  HumanPrinter(run).Table(
      {"id", "date", "from", "to", "parts", "status", "sent", "not sent", "tariff", "text"}, rows);
  if (!complete) {
    run.err << "smsdesk-cli: more messages may follow; --all asks for every page\n";
  }
  return kAccepted;
}

int RunParts(const CommandRun& run) {
  const sms::MessageParts parts = sms::CountMessageParts(MessageText(run));
  // The parser gives at least 1, so the cast cannot turn a negative number into a huge one. A text
  // of 3 parts for 100 recipients gives a total of 300.
  const std::size_t recipients = static_cast<std::size_t>(run.arguments.recipients);
  if (run.arguments.json) {
    PrintJson(run, {{"command", "parts"}, {"characters", parts.characters},
                    {"encoding", EncodingName(parts.encoding)}, {"units", parts.units},
                    {"parts", parts.parts}, {"recipients", recipients},
                    {"total", parts.parts * recipients}});
  } else {
    HumanPrinter(run).Fields({{"characters", std::to_string(parts.characters)},
                              {"encoding", EncodingName(parts.encoding)},
                              {"units", std::to_string(parts.units)},
                              {"parts", std::to_string(parts.parts)},
                              {"recipients", std::to_string(recipients)},
                              {"total parts", std::to_string(parts.parts * recipients)}});
  }
  return kAccepted;
}

}  // namespace

namespace {

// The kept template's text, read from the send journal's file.
std::string TemplateText(const CommandRun& run, const std::string& name) {
  smsdesk::sending::SendJournal journal = OpenJournal(run);
  try {
    return smsdesk::sending::ContactsDesk(journal).TemplateText(name);
  } catch (const smsdesk::sending::ContactError& error) {
    throw UsageError(std::string("--template: ") + error.what());
  }
}

}  // namespace

std::string MessageText(const CommandRun& run) {
  const CliArguments& a = run.arguments;
  const auto& templateName = a.contacts.templateName;
  std::string text = templateName ? TemplateText(run, *templateName)
                     : a.text     ? *a.text
                                  : WithoutFinalLineBreak(ReadInputText(*a.textFile, run.in));
  CheckSendableText(text, "the message text");
  // Blank as the service counts it: nothing above the space character.
  const bool blank = std::none_of(text.begin(), text.end(),
                                  [](char c) { return static_cast<unsigned char>(c) > ' '; });
  if (blank) {
    throw UsageError("the message text is empty");
  }
  return text;
}

int RunCommand(const CommandRun& run) {
  switch (run.arguments.command) {
    case Command::Credit: return RunCredit(run);
    case Command::Send: return RunSend(run);
    case Command::Delivery: return RunDelivery(run);
    case Command::Inbox: return run.arguments.action.empty() ? RunInbox(run) : ChosenAction(run).run(run);
    case Command::Conversation: return RunConversation(run);
    case Command::Messages: return RunMessages(run);
    case Command::Parts: return RunParts(run);
    case Command::History: return run.arguments.action.empty() ? RunHistory(run) : ChosenAction(run).run(run);
    case Command::Campaign: return RunCampaignCommand(run);
    case Command::OptOut: return RunOptOutCommand(run);
    case Command::Login: return RunLogin(run);
    case Command::Logout: return RunLogout(run);
    case Command::Contacts:
    case Command::Groups:
    case Command::Template: return RunContactsCommand(run);
    case Command::None: break;
  }
  throw UsageError("no command");
}

}  // namespace cli
