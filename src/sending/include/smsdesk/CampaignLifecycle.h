// A campaign's end other than sending its last batch: cancelled (no more batches, what was
// sent stays reportable) or deleted (its plan gone, the journal's rows of what it sent kept
// for settling and for the history). And old journal rows purged once nothing needs them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <smsdesk/CampaignPlan.h>

#include <smsdesk/CampaignStore.h>
#include <smsdesk/SendJournal.h>

namespace smsdesk::sending {

enum class CampaignChange {
  Done,
  Running,  // a live program is running the campaign or sending one of its batches
};

// Throws JournalError.
CampaignChange CancelCampaign(SendJournal& journal, std::int64_t campaign);
CampaignChange DeleteCampaign(SendJournal& journal, std::int64_t campaign);

// The campaigns made from another one's report, as CreateCampaignFromReport names their
// source ("report of NAME"), or of its unsent recipients ("unsent of NAME").
std::string ReportResendSource(const std::string& campaign);
std::string UnsentResendSource(const std::string& campaign);

// An earlier resend of a campaign (from its report or its unsent) that already holds some of
// a new plan's recipients.
struct HeldResend {
  CampaignRecord campaign;
  std::size_t held = 0;     // of the plan's recipients
  std::size_t planned = 0;  // the plan's recipients
};

// Throws JournalError.
std::vector<HeldResend> ResendsHolding(SendJournal& journal, const CampaignRecord& from, const CampaignPlan& plan);

struct PurgedHistory {
  std::size_t batches = 0;     // journal rows removed with their recipients
  std::size_t kept = 0;        // rows before the date that a campaign or settling still needs
};

// Removes the journal rows written before beforeUtc ("2026-01-31T00:00:00.000Z") that no
// campaign links and that are settled (accepted, refused or not sent), with the recipients'
// numbers and delivery states kept for them and the message ids they claimed.
PurgedHistory PurgeHistory(SendJournal& journal, const std::string& beforeUtc);

}  // namespace smsdesk::sending
