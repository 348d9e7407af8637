// The journal's side of one SendBatchSms call, for every program that sends: what the call's
// outcome makes of the batch's row, and the service's list of sent messages read through the
// client for the check of a lost reply.
#pragma once

#include <string>

#include <smsdesk/Client.h>

#include "Reconciliation.h"
#include "SendJournal.h"

namespace smsdesk::sending {

// What the outcome makes of the row: accepted, refused, not-sent (the request surely did not
// act) or unknown (it may have); for a caller that writes it later, with others.
BatchOutcome SendOutcomeRow(std::int64_t row, const sms::Outcome<sms::SendResult>& outcome);

// The same written at once; returns its state as written: unknown for an accepted answer
// under a batch id another accepted row of the account and service holds.
BatchState RecordSendOutcome(SendJournal& journal, std::int64_t row,
                             const sms::Outcome<sms::SendResult>& outcome);

// GetMessages of type 2 (sent) from the batch's sender line, as one account.
SentListing ClientListing(const sms::Client& client, std::string userName, std::string password);

}  // namespace smsdesk::sending
