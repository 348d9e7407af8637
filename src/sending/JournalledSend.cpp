#include "JournalledSend.h"

#include <smsdesk/SecretText.h>

#include <memory>

#include "BatchIdCheck.h"

namespace smsdesk::sending {

namespace {

constexpr std::int32_t kSentMessages = 2;

}  // namespace

BatchState RecordSendOutcome(SendJournal& journal, std::int64_t row,
                             const sms::Outcome<sms::SendResult>& outcome) {
  if (outcome) {
    const sms::SendResult& result = outcome.value();
    if (result.code == 0) {
      const AcceptResult accepted = journal.MarkAccepted(row, result.batchId);
      if (accepted.outcome != AcceptOutcome::IdHeld) return BatchState::Accepted;
      journal.MarkUnknown(row, HeldBatchIdDetail(result.batchId, accepted.holder));
      return BatchState::Unknown;
    }
    journal.MarkRefused(row, result.code);
    return BatchState::Refused;
  }
  const sms::Failure& failure = outcome.failure();
  if (failure.requestSentInFull) {
    journal.MarkUnknown(row, failure.detail);
    return BatchState::Unknown;
  }
  journal.MarkNotSent(row, failure.detail);
  return BatchState::NotSent;
}

SentListing ClientListing(const sms::Client& client, std::string userName, std::string password) {
  // An account the service does not know lists nothing, which would read as "not sent":
  // the credentials are checked once, before the first page.
  auto checked = std::make_shared<bool>(false);
  return [&client, userName = std::move(userName), password = sms::SecretText(std::move(password)), checked](
             const std::string& sender, std::int32_t index, std::int32_t count) {
    if (!*checked) {
      const sms::Outcome<double> credit = client.GetCredit(userName, password.Text());
      if (!credit) return ListingPage{std::nullopt, credit.failure().detail};
      if (credit.value() == -1) {
        return ListingPage{std::nullopt, "the service refused the user name or password"};
      }
      *checked = true;
    }
    sms::Outcome<sms::MessagePage> page =
        client.GetMessagePage(userName, password.Text(), kSentMessages, {sender}, index, count);
    if (!page) return ListingPage{std::nullopt, page.failure().detail};
    return ListingPage{std::move(page.value().messages), "", page.value().date};
  };
}

}  // namespace smsdesk::sending
