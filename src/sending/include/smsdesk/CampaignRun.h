// Running a stored campaign: its batches in order through the journal, each sent at most
// once, paced, stopping with its place kept on a code that retrying will not change now.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include <smsdesk/CampaignStore.h>
#include <smsdesk/Client.h>
#include <smsdesk/Reconciliation.h>

namespace smsdesk::sending {

struct CampaignRunOptions {
  double batchesPerMinute = 0;  // at most; 0 sets no limit
  int parallel = 1;             // calls at once
  // An exchange that surely did not reach the service is tried again after a pause that
  // doubles each time; after this many tries of one batch the run stops.
  int exchangeTries = 5;
  std::chrono::milliseconds firstPause{1000};
  ReconcileOptions reconcile;
  // No batch starts after this (the end of the campaign's send window, or its expiry): the
  // run ends with its place kept.
  std::optional<std::chrono::steady_clock::time_point> lastStart;
};

// The service as a campaign uses it: its account's send, and its list of sent messages.
struct CampaignService {
  std::function<sms::Outcome<sms::SendResult>(const std::vector<std::string>& to, const std::string& text)> send;
  SentListing listing;
};

// The campaign's account through the client: its sender line and flash for every batch. The
// client must outlive the service.
CampaignService ClientCampaignService(const sms::Client& client, std::string userName, std::string password,
                                      const CampaignRecord& campaign);

struct CampaignProgress {
  std::size_t batchesDone = 0;  // settled, this run or before
  std::size_t batches = 0;
  std::size_t recipientsDone = 0;
  std::size_t recipients = 0;
  std::size_t batchesThisRun = 0;
  std::chrono::steady_clock::duration elapsed{};  // of this run
};

enum class CampaignRunEnd {
  Done,               // every batch accepted
  Refused,            // every batch settled, some refused
  StoppedByCode,      // a code that will not change by retrying now
  StoppedByExchange,  // exchanges kept failing; nothing unsent is in doubt
  Unknown,            // some batch may or may not have been taken
  Interrupted,        // asked to stop: the batch in flight was finished and recorded
  Busy,               // another program is running this campaign
  WindowClosed,       // its send window closed, or it expired meanwhile: the rest waits, place kept
  Expired,            // what was unsent was given up at its expiry: nothing is sent any more
  NotDue,             // its time, or the hours of its send window, have not come: nothing was sent
};

struct CampaignRunResult {
  CampaignRunEnd end = CampaignRunEnd::Done;
  std::optional<std::int32_t> code;  // what stopped it, or the first refusal
  std::string detail;                // the exchange failure that stopped it
};

// interrupt ends the run after the calls in flight; progress is told after each batch.
CampaignRunResult RunCampaign(CampaignStore& store, SendJournal& journal, const CampaignRecord& campaign,
                              const CampaignService& service, const CampaignRunOptions& options,
                              std::stop_token interrupt = {},
                              const std::function<void(const CampaignProgress&)>& progress = {});

// A scheduled campaign that has something to do now: batches to send (its time has come,
// inside its window), or what is unsent to give up at its expiry, or batches in doubt to
// settle once expired. An unscheduled or finished one has nothing.
bool HasDueWork(CampaignStore& store, const CampaignRecord& campaign, UtcTime now);

}  // namespace smsdesk::sending
