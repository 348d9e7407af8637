/*
 * Turns one set of delivery totals into JSON, a printed table and an exit status. The functions
 * only read the totals and do not call one another, so a new kind of count has to be added to
 * CountsJson, PrintTotals and DeliveryStatus separately.
 */
#include "DeliveryTotalsOutput.h"

#include <string>
#include <utility>
#include <vector>

#include "Commands.h"

namespace cli {

using smsdesk::sending::DeliveryTotals;

nlohmann::json TotalsJson(const DeliveryTotals& totals) {
  // Starting from an object makes totals without states come out as {} and not null. The codes
  // become text because JSON keys are strings.
  nlohmann::json states = nlohmann::json::object();
  for (const auto& [state, count] : totals.perState) states[std::to_string(state)] = count;
  return states;
}

nlohmann::json CountsJson(const DeliveryTotals& totals) {
  return {{"recipients", totals.recipients},       {"delivered", totals.delivered},
          {"notDelivered", totals.notDelivered},   {"pending", totals.pending},
          {"withoutReport", totals.withoutReport}, {"notSent", totals.notSent},
          {"closedBatches", totals.closedBatches},
          {"unknownBatches", totals.unknownBatches},
          {"pendingBatches", totals.pendingBatches}};
}

void PrintTotals(Printer& printer, const DeliveryTotals& totals) {
  std::vector<std::vector<std::string>> rows;
  for (const auto& [state, count] : totals.perState) {
    rows.push_back({std::to_string(state), std::string(smsdesk::sending::StateMeaning(state)),
                    std::to_string(count)});
  }
  printer.Table({"state", "meaning", "recipients"}, rows);
  // These three are shown even at zero; the counts below join them only when above zero, to keep
  // the usual output short.
  std::vector<std::pair<std::string, std::string>> fields{
      {"delivered", std::to_string(totals.delivered)},
      {"not delivered", std::to_string(totals.notDelivered)},
      {"still pending", std::to_string(totals.pending)}};
  if (totals.withoutReport > 0) fields.push_back({"without a report", std::to_string(totals.withoutReport)});
  if (totals.notSent > 0) fields.push_back({"not sent", std::to_string(totals.notSent)});
  if (totals.closedBatches > 0) {
    fields.push_back({"batches without a report", std::to_string(totals.closedBatches)});
  }
  if (totals.pendingBatches > 0) {
    fields.push_back({"batches without a report yet", std::to_string(totals.pendingBatches)});
  }
  if (totals.unknownBatches > 0) {
    fields.push_back({"batches sent without a reply", std::to_string(totals.unknownBatches)});
  }
  printer.Fields(fields);
}

// Pending outweighs failure: until AllFinal holds, the status is kStillPending even if some
// recipients have failed already.
int DeliveryStatus(const DeliveryTotals& totals) {
  if (!totals.AllFinal()) return kStillPending;
  // One count above zero is enough for kServiceCode: nine delivered and one not delivered gives
  // it. With all five at zero the answer is kAccepted.
  const bool allDelivered = totals.notDelivered == 0 && totals.withoutReport == 0 && totals.notSent == 0 &&
                            totals.closedBatches == 0 && totals.unknownBatches == 0;
  return allDelivered ? kAccepted : kServiceCode;
}

}  // namespace cli
