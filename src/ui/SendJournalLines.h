// The window's lines about the send journal, in the result area: what the service's list of
// sent messages said of a batch whose reply was lost, earlier batches left unknown, and a
// send that could not be journalled.
#pragma once

#include <QString>

#include <smsdesk/Reconciliation.h>
#include <smsdesk/SendingDesk.h>

// One line for what the check of a lost reply found.
QString CheckedSendLine(const smsdesk::sending::Finding& finding);
QString CheckedSendLine(const smsdesk::sending::SendOutcome& settled);

// One line for an earlier batch of the journal settled before this send.
QString EarlierBatchLine(const smsdesk::sending::JournalBatch& batch,
                         const smsdesk::sending::Finding& finding);

// At start: earlier batches still unknown, settled with the next send.
QString UnsettledAtStartLine(std::size_t count);

// This send went without the journal; detail is the journal's own line.
QString NotJournalledLine(const std::string& detail);
