// One batch's delivery report read in full, page after page, through whatever asks the
// service for one page (the service client, or a test's script).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <smsdesk/Client.h>
#include <smsdesk/Outcome.h>

#include "DeliveryStates.h"

namespace smsdesk::sending {

// index counts from 1, as the service does.
using DeliveryPageFetch = std::function<sms::Outcome<sms::DeliveryPage>(
    std::int32_t batchId, std::int32_t index, std::int32_t count)>;

// Each page asked of the service client with this account.
DeliveryPageFetch FetchWith(const sms::Client& client, std::string userName, std::string password);

struct RecipientDelivery {
  std::string number;
  DeliveryState state = kNoStateYet;
  friend bool operator==(const RecipientDelivery&, const RecipientDelivery&) = default;
};

struct BatchDelivery {
  std::int32_t batchId = 0;
  std::int32_t code = -1;                     // the service's result; 0: the report was read
  std::vector<RecipientDelivery> recipients;  // in the service's order; empty unless code is 0

  // No answer to come will differ: the report was read and every state is final, or the
  // service will never give one.
  bool Final() const;
  DeliveryTotals Totals() const;
};

// The recipients a page is asked for; a batch holds at most 100.
inline constexpr std::int32_t kDeliveryPageSize = 100;

// Asks page after page until one comes back empty or, when the batch's size is known (the
// journal holds its recipients), until that many came: a batch of up to a page is then one
// request. A failed exchange, lists of different lengths, or a report that never ends fail
// the whole collection.
sms::Outcome<BatchDelivery> CollectBatchDelivery(const DeliveryPageFetch& fetch, std::int32_t batchId,
                                                 std::optional<std::size_t> size = std::nullopt);

}  // namespace smsdesk::sending
