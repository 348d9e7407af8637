#include "CampaignReport.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "CampaignFields.h"
#include "CampaignLifecycle.h"
#include "CodeTexts.h"
#include "DeliveryRecords.h"
#include "JournalTime.h"
#include "MessageParts.h"

namespace smsdesk::sending {

namespace {

// Why a recipient has no state: its batch's report, or its batch's send.
std::string NoStateMeaning(const ReportBatch& batch) {
  switch (batch.sendState) {
    case CampaignBatchState::Sent:
      if (!batch.reportCode) return "not asked yet";
      return std::string(sms::DeliveryResultText(*batch.reportCode));
    case CampaignBatchState::Unknown:
      return "sent without a reply: the service may or may not have taken it";
    case CampaignBatchState::Sending:
      return "being sent by a program that is still running";
    case CampaignBatchState::Refused:
      return "refused when sent";
    case CampaignBatchState::Pending:
      break;
  }
  return "not sent";
}

// Counts one recipient of the batch into totals.
void Count(const ReportBatch& batch, DeliveryState state, bool reportFinal, DeliveryTotals& totals) {
  switch (batch.sendState) {
    case CampaignBatchState::Sent:
      if (batch.reportCode && *batch.reportCode != 0 && !IsInterimBatchResult(*batch.reportCode)) {
        totals.AddWithoutReport();
      } else if (state == kNoStateYet && reportFinal) {
        totals.AddWithoutReport();  // a number its batch's final report left out
      } else {
        totals.AddRecipient(state);
      }
      return;
    case CampaignBatchState::Sending:
      totals.AddRecipient(kNoStateYet);  // its call is in flight: it may yet be sent
      return;
    case CampaignBatchState::Unknown:
      totals.AddWithoutReport();
      return;
    default:
      totals.AddNotSent();
      return;
  }
}

}  // namespace

namespace {

// Each batch of the campaign in order, its recipients one at a time with their states and,
// when withFields, their cells: told to each recipient, then to its batch's summary once
// its recipients are through. Nothing but the batch at hand is held.
void ForEachRecipient(SendJournal& journal, const CampaignRecord& campaign, bool withFields,
                      const std::function<void(const ReportBatch&, ReportRecipient&&)>& recipientTold,
                      const std::function<void(ReportBatch&&)>& batchTold) {
  CampaignStore store(journal);
  std::optional<CampaignFieldLookup> fields;
  if (withFields) fields.emplace(journal, campaign.id);
  for (const CampaignBatch& batch : store.Batches(campaign.id)) {
    ReportBatch summary{batch.index, batch.state, batch.batchId, std::nullopt, {}};
    RecordedDelivery recorded;
    if (batch.state == CampaignBatchState::Sent && batch.journalRow) {
      recorded = RecordedDeliveryOf(journal, *batch.journalRow);
      summary.reportCode = recorded.code;
      if (!recorded.code || IsInterimBatchResult(*recorded.code)) summary.totals.pendingBatches = 1;
      else if (*recorded.code != 0) summary.totals.closedBatches = 1;
    } else if (batch.state == CampaignBatchState::Sending) {
      summary.totals.pendingBatches = 1;
    } else if (batch.state == CampaignBatchState::Unknown) {
      summary.totals.unknownBatches = 1;
    }
    std::map<std::string, const RecordedRecipient*> byNumber;
    for (const RecordedRecipient& r : recorded.recipients) byNumber.try_emplace(r.number, &r);

    for (const std::string& number : batch.recipients) {
      ReportRecipient recipient;
      recipient.number = number;
      if (fields) recipient.fields = fields->CellsOf(number);
      recipient.batchId = batch.batchId;
      recipient.text = batch.text;
      if (const auto found = byNumber.find(number); found != byNumber.end()) {
        recipient.state = found->second->state;
        recipient.seenUtc = found->second->seenUtc;
      }
      recipient.meaning = recipient.state == kNoStateYet ? NoStateMeaning(summary)
                                                         : std::string(StateMeaning(recipient.state));
      Count(summary, recipient.state, recorded.final, summary.totals);
      if (recipientTold) recipientTold(summary, std::move(recipient));
    }
    batchTold(std::move(summary));
  }
}

ReportLine LineOf(const ReportRecipient& r) {
  return {r.number, r.fields, r.batchId, r.state, r.meaning, r.seenUtc ? UtcText(*r.seenUtc) : ""};
}

}  // namespace

CampaignReport ReadCampaignReport(SendJournal& journal, const CampaignRecord& campaign, bool withRecipients) {
  CampaignReport report{campaign, CampaignColumnsOf(journal, campaign.id), {}, {}, {}};
  std::function<void(const ReportBatch&, ReportRecipient&&)> keep;
  if (withRecipients) {
    keep = [&](const ReportBatch&, ReportRecipient&& recipient) {
      recipient.fields.resize(report.columns.size());
      report.recipients.push_back(std::move(recipient));
    };
  }
  ForEachRecipient(journal, campaign, withRecipients, keep, [&](ReportBatch&& batch) {
    report.totals += batch.totals;
    report.batches.push_back(std::move(batch));
  });
  return report;
}

void ExportCampaignReport(SendJournal& journal, const CampaignRecord& campaign, const SheetWriterMaker& writerFor) {
  const std::vector<std::string> columns = CampaignColumnsOf(journal, campaign.id);
  const std::unique_ptr<SheetWriter> writer = writerFor(ReportHeader(columns));
  ForEachRecipient(
      journal, campaign, true,
      [&](const ReportBatch&, ReportRecipient&& recipient) { writer->Row(ReportRow(columns.size(), LineOf(recipient))); },
      [](ReportBatch&&) {});
  writer->Finish();
}

std::optional<sms::Failure> RefreshCampaignReport(SendJournal& journal, const CampaignRecord& campaign,
                                                  const DeliveryPageFetch& fetch, int parallel) {
  std::vector<CampaignBatch> asked;
  for (CampaignBatch& batch : CampaignStore(journal).Batches(campaign.id)) {
    if (batch.state != CampaignBatchState::Sent || !batch.journalRow || !batch.batchId) continue;
    if (IsReportFinal(journal, *batch.journalRow)) continue;
    asked.push_back(std::move(batch));
  }
  // The calls run at once; the journal is one connection, written by one thread at a time:
  // whichever finds no other writing writes every report read meanwhile, in one transaction.
  std::mutex mutex;
  std::vector<std::pair<std::int64_t, BatchDelivery>> unwritten;
  bool writing = false;
  std::size_t next = 0;
  std::optional<sms::Failure> failure;
  std::exception_ptr journalFailure;
  std::atomic<bool> failed{false};  // seen at once, without waiting for the journal's lock
  const auto work = [&] {
    for (;;) {
      const CampaignBatch* batch = nullptr;
      {
        std::scoped_lock lock(mutex);
        if (failed || next >= asked.size()) return;
        batch = &asked[next++];
      }
      sms::Outcome<BatchDelivery> read = CollectBatchDelivery(fetch, *batch->batchId, batch->recipients.size());
      if (!read) failed = true;
      std::unique_lock lock(mutex);
      if (!read) {
        if (!failure) failure = read.failure();
        return;
      }
      unwritten.emplace_back(*batch->journalRow, std::move(read.value()));
      if (writing) continue;
      writing = true;
      while (!unwritten.empty() && !journalFailure) {
        const auto group = std::exchange(unwritten, {});
        lock.unlock();
        try {
          RecordDeliveries(journal, group, UtcNow());
        } catch (const JournalError&) {
          failed = true;
          lock.lock();
          if (!journalFailure) journalFailure = std::current_exception();
          break;
        }
        lock.lock();
      }
      writing = false;
    }
  };
  const int threads = static_cast<int>(std::min<std::size_t>(std::max(1, parallel), asked.size()));
  if (threads <= 1) {
    work();
  } else {
    std::vector<std::jthread> workers;
    for (int i = 0; i < threads; ++i) workers.emplace_back(work);
  }
  if (journalFailure) std::rethrow_exception(journalFailure);
  return failure;
}

CampaignPlan PlanFromReport(const CampaignReport& report, const std::set<std::int32_t>& states) {
  CampaignPlan plan;
  std::map<std::string, std::size_t> byText;  // index of the text's open batch
  for (const ReportRecipient& recipient : report.recipients) {
    if (!IsFinalState(recipient.state) || !states.contains(recipient.state)) continue;
    ++plan.rows;
    ++plan.recipients;
    const auto open = byText.find(recipient.text);
    if (open == byText.end() || plan.batches[open->second].recipients.size() >= kMaxBatchRecipients) {
      byText[recipient.text] = plan.batches.size();
      plan.batches.push_back({recipient.text, {}, sms::CountMessageParts(recipient.text).parts});
    }
    plan.batches[byText[recipient.text]].recipients.push_back(recipient.number);
  }
  return plan;
}

CampaignRecord CreateCampaignFromReport(SendJournal& journal, const std::string& name, const CampaignReport& report,
                                        const std::set<std::int32_t>& states, const CampaignPlan& plan) {
  const CampaignRecord& from = report.campaign;
  CampaignFields fields{report.columns, {}};
  for (const ReportRecipient& r : report.recipients) {
    if (IsFinalState(r.state) && states.contains(r.state)) fields.cellsByNumber.try_emplace(r.number, r.fields);
  }
  return CampaignStore(journal).Create(
      {name, from.endpoint, from.userName, from.sender, from.flash, ReportResendSource(from.name)}, plan, fields);
}

Sheet ReportSheetOf(const CampaignReport& report) {
  std::vector<ReportLine> lines;
  for (const ReportRecipient& r : report.recipients) lines.push_back(LineOf(r));
  return ReportSheet(report.columns, lines);
}

}  // namespace smsdesk::sending
