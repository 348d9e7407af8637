/*
 * Reads the delivery report of one batch page by page and judges the result. FetchWith ties a
 * client and an account to a page-reading function, CollectBatchDelivery calls such a function
 * until the report ends, and the BatchDelivery it returns can say whether it is final and count
 * its states. A report is returned whole or not at all: a failed or refused page discards what was
 * read before it.
 */
#include "BatchDelivery.h"

#include <smsdesk/SecretText.h>

#include <algorithm>

namespace smsdesk::sending {

namespace {

// A service that ignores the index would give full pages for ever.
constexpr int kMaxPages = 1000;

sms::Failure NotAReport(std::string detail) {
  return {sms::FailureKind::NotServiceReply, std::move(detail), false};
}

}  // namespace

bool BatchDelivery::Final() const {
  // A code other than 0 speaks for the whole batch, so the recipients are not looked at. With code
  // 0 and no recipients the report counts as final, since all_of holds for an empty list.
  if (code != 0) return !IsInterimBatchResult(code);
  return std::all_of(recipients.begin(), recipients.end(),
                     [](const RecipientDelivery& r) { return IsFinalState(r.state); });
}

DeliveryTotals BatchDelivery::Totals() const {
  DeliveryTotals totals;
  // The interim codes are tested first, because they too are not 0 and would otherwise be counted
  // as closed.
  if (IsInterimBatchResult(code)) {
    totals.pendingBatches = 1;
  } else if (code != 0) {
    totals.closedBatches = 1;
  }
  for (const RecipientDelivery& recipient : recipients) totals.AddRecipient(recipient.state);
  return totals;
}

DeliveryPageFetch FetchWith(const sms::Client& client, std::string userName, std::string password) {
  // The client is held by reference and must outlive the returned function; the name and password
  // are owned by it.
  return [&client, userName = std::move(userName), password = sms::SecretText(std::move(password))](
             std::int32_t batchId, std::int32_t index, std::int32_t count) {
    return client.GetBatchDelivery(userName, password.Text(), batchId, index, count);
  };
}

sms::Outcome<BatchDelivery> CollectBatchDelivery(const DeliveryPageFetch& fetch, std::int32_t batchId,
                                                 std::optional<std::size_t> size) {
  BatchDelivery delivery{batchId, 0, {}};
  // Indexes count from 1 and are kept in 64 bits, so adding a page cannot overflow before the loop
  // compares the index with INT32_MAX.
  std::int64_t index = 1;
  for (int page = 0; page < kMaxPages && index <= INT32_MAX; ++page) {
    // With a known size only the rest is asked for: 250 recipients at 100 a page would take 100,
    // 100 and 50. The inner min keeps the unsigned subtraction from wrapping round when the
    // service returned more than was asked. A size of 0 returns an empty report without a call.
    const std::size_t left = size ? *size - std::min(*size, delivery.recipients.size()) : kDeliveryPageSize;
    if (size && left == 0) return delivery;
    const auto count = static_cast<std::int32_t>(std::min<std::size_t>(left, kDeliveryPageSize));
    sms::Outcome<sms::DeliveryPage> reply = fetch(batchId, static_cast<std::int32_t>(index), count);
    if (!reply) return reply.failure();
    sms::DeliveryPage& got = reply.value();
    // A later page that is refused leaves the report unread as a whole.
    if (got.code != 0) return BatchDelivery{batchId, got.code, {}};
    if (got.numbers.size() != got.states.size()) {
      return NotAReport("the report of batch " + std::to_string(batchId) + " has " +
                        std::to_string(got.numbers.size()) + " numbers but " +
                        std::to_string(got.states.size()) + " states");
    }
    // An empty page is the end of the report, even when fewer recipients came than size promised.
    if (got.numbers.empty()) return delivery;
    for (std::size_t i = 0; i < got.numbers.size(); ++i) {
      delivery.recipients.push_back({std::move(got.numbers[i]), got.states[i]});
    }
    // Moves on by what came, not by what was asked, so a short page skips nobody: 40 entries from
    // index 1 lead to index 41.
    index += static_cast<std::int64_t>(got.numbers.size());
  }
  return NotAReport("the report of batch " + std::to_string(batchId) + " did not end after " +
                    std::to_string(kMaxPages) + " pages");
}

}  // namespace smsdesk::sending
