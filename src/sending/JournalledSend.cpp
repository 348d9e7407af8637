#include "JournalledSend.h"

#include <smsdesk/SecretText.h>

#include <memory>
#include <vector>

namespace smsdesk::sending {

namespace {

constexpr std::int32_t kSentMessages = 2;

}  // namespace

BatchOutcome SendOutcomeRow(std::int64_t row, const sms::Outcome<sms::SendResult>& outcome) {
  if (outcome) {
    const sms::SendResult& result = outcome.value();
    if (result.code == 0) return {row, BatchState::Accepted, result.batchId, std::nullopt, ""};
    return {row, BatchState::Refused, std::nullopt, result.code, ""};
  }
  const sms::Failure& failure = outcome.failure();
  return {row, failure.requestSentInFull ? BatchState::Unknown : BatchState::NotSent, std::nullopt, std::nullopt,
          failure.detail};
}

BatchState RecordSendOutcome(SendJournal& journal, std::int64_t row,
                             const sms::Outcome<sms::SendResult>& outcome) {
  std::vector<BatchOutcome> written{SendOutcomeRow(row, outcome)};
  journal.WriteOutcomes(written);  // an accepted answer under an id already given comes back unknown
  return written.front().state;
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
