// A campaign's delivery report: every recipient's latest state as the journal keeps it, with
// the totals per batch and for the whole campaign, and asking the service for what is not
// final yet. Reading or refreshing a report never changes a batch's send state.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <smsdesk/BatchDelivery.h>
#include <smsdesk/CampaignPlan.h>
#include <smsdesk/CampaignStore.h>
#include <smsdesk/DeliveryStates.h>
#include <smsdesk/ReportExport.h>
#include <smsdesk/SendJournal.h>

namespace smsdesk::sending {

struct ReportRecipient {
  std::string number;
  std::vector<std::string> fields;      // its cells, in the campaign's columns
  std::optional<std::int32_t> batchId;  // the service's id of the batch that carried it
  DeliveryState state = kNoStateYet;
  std::string meaning;  // the state's text, or why it has none
  std::optional<UtcTime> seenUtc;
  std::string text;  // the message it was sent
};

struct ReportBatch {
  std::size_t index = 0;
  CampaignBatchState sendState = CampaignBatchState::Pending;
  std::optional<std::int32_t> batchId;
  std::optional<std::int32_t> reportCode;  // none: never asked
  DeliveryTotals totals;
};

struct CampaignReport {
  CampaignRecord campaign;
  std::vector<std::string> columns;
  std::vector<ReportBatch> batches;
  std::vector<ReportRecipient> recipients;  // in the order of the batches
  DeliveryTotals totals;
};

// What the journal holds now; asks nothing. Without recipients, only the totals and the
// batches, however long the campaign. Throws JournalError.
CampaignReport ReadCampaignReport(SendJournal& journal, const CampaignRecord& campaign, bool withRecipients = true);

// Makes the writer of an export, given the sheet's header.
using SheetWriterMaker = std::function<std::unique_ptr<SheetWriter>(const std::vector<std::string>& header)>;

// Every recipient's line, in the columns of ReportSheetOf, written as it is read from the
// journal: the export of a campaign of any size holds one batch in memory. Throws
// JournalError and ExportError.
void ExportCampaignReport(SendJournal& journal, const CampaignRecord& campaign, const SheetWriterMaker& writerFor);

// Asks for the report of every accepted batch of the campaign whose report is not final yet,
// `parallel` batches at once, each in as few pages as its size allows, keeping each in the
// journal as soon as it is read; a batch already final is not asked again. The first failed
// exchange ends it: no further batch is asked, and what was read before stays kept. With
// parallel above 1, fetch is called from that many threads at once.
std::optional<sms::Failure> RefreshCampaignReport(SendJournal& journal, const CampaignRecord& campaign,
                                                  const DeliveryPageFetch& fetch, int parallel = 1);

// The recipients whose final state is one of states, in batches of at most 100 that share
// one text each, as a new campaign sends them.
CampaignPlan PlanFromReport(const CampaignReport& report, const std::set<std::int32_t>& states);

// The plan PlanFromReport made of report and states, stored as a new campaign with the
// sender, flash and each recipient's fields of the report's campaign. Throws CampaignError
// (the name is taken or blank) and JournalError.
CampaignRecord CreateCampaignFromReport(SendJournal& journal, const std::string& name, const CampaignReport& report,
                                        const std::set<std::int32_t>& states, const CampaignPlan& plan);

// Every recipient's line, in the columns the report files have.
Sheet ReportSheetOf(const CampaignReport& report);

}  // namespace smsdesk::sending
