// Delivery totals as smsdesk-cli prints them, for one batch and for a campaign alike.
#pragma once

#include <nlohmann/json.hpp>

#include <smsdesk/DeliveryStates.h>

#include "Printer.h"

namespace cli {

// {"1": 3, "2": 1}: recipients per state code.
nlohmann::json TotalsJson(const smsdesk::sending::DeliveryTotals& totals);

// {"recipients", "delivered", "notDelivered", "pending", "withoutReport", "notSent",
// "closedBatches", "unknownBatches", "pendingBatches"}.
nlohmann::json CountsJson(const smsdesk::sending::DeliveryTotals& totals);

// A table of the states with their texts and counts, then the counts by progress.
void PrintTotals(Printer& printer, const smsdesk::sending::DeliveryTotals& totals);

// 0 every recipient delivered; 1 some final state is a failure, or a batch gives no report;
// 6 some are still pending.
int DeliveryStatus(const smsdesk::sending::DeliveryTotals& totals);

}  // namespace cli
