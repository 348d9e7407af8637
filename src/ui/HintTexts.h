// The window's own hints, beside the fixed texts of the service's codes: the figures of
// the message cost label and why a recipient row does not look like a mobile number.
// They are written in today's Persian letters (Farsi Yeh U+06CC, Keheh U+06A9) with
// ASCII digits, as the rest of the window writes numbers.
#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <string>

#include "MessageParts.h"
#include <smsdesk/Outcome.h>
#include "RecipientList.h"
#include <smsdesk/Reconciliation.h>
#include <smsdesk/SendJournal.h>

QString CharactersHint(std::size_t characters);
QString EncodingHint(sms::MessageEncoding encoding);
// The SMS the batch takes: parts of the message times recipients.
QString CostHint(std::size_t parts, int recipients);
QString WrongRowsHint(int wrongRows);
QString PasteCutHint(int maxLength);
// More recipients than one batch may hold: the campaign dialog sends them in batches.
QString OverBatchLimitHint(int limit);

// Below a delivery report's full first page: where the rest of the batch can be seen.
QString MoreRecipientsHint(std::int32_t batchSmsId);

// Asked before a send whose list holds rows that do not look like mobile numbers.
QString WrongRowsQuestion(int wrongRows);

// The same question when mendable of those rows read as mobile numbers once put right as a
// paste reads them (+98, 0098, spaces, dashes); its answers are «بله», «اصلاح و ارسال», «خیر».
QString WrongRowsMendQuestion(int wrongRows, int mendable);
QString SendAnywayAnswer();
QString MendAndSendAnswer();
QString DontSendAnswer();

// Asked when the window is closed while a campaign runs; «خیر» keeps the window open.
QString CloseDuringCampaignQuestion();
// The window's line of the campaign running: its name, then how far it is.
QString CampaignStatusText(const QString& name, const QString& progress);
// Before the first batch of a run is told.
QString CampaignStartingText();
// Said once the window was asked to close: the batch in flight is finished first.
QString StoppingBeforeCloseText();

// The history of what was sent: its columns, a batch's state and outcome, and what settling
// this account's unknown batches found.
QStringList HistoryColumns();
QString BatchStateText(smsdesk::sending::BatchState state, bool reconciled);
QString BatchOutcomeText(const smsdesk::sending::JournalBatch& batch);
QString SettledLine(const smsdesk::sending::SettledRow& row);
QString NothingToSettleText();
QString SettlingText();
QString HistoryShownText(std::size_t shown);
// The history and the opt-out list keep what they show in the send journal.
QString JournalNeededText(const std::string& detail);

// The opt-out list: how many numbers it holds, a typed number that is no mobile number, and
// what a file added.
QString OptOutCountText(std::size_t count);
QString NotAMobileNumberText(const QString& typed);
QString OptOutImportedText(std::size_t added, std::size_t invalid);

// What a failure of this kind means, in a sentence; and the line before its technical detail.
QString FailureKindSentence(sms::FailureKind kind);
QString TechnicalDetailLine(const QString& detail);
// A send's reply was lost: while the service's list is asked, and what the list said.
QString LostReplyCheckingText();

// Asked before a send that repeats a batch the service accepted minutesAgo minutes ago.
QString RepeatQuestion(int minutesAgo, int batchSmsId);
// The same batch is still unknown or sending in the journal: sending it may send it twice.
QString OpenRepeatQuestion(std::int64_t journalRow);

// The recipients list's context menu.
QString PasteMenuText();
QString DeleteMenuText();
QString ClearAllMenuText();
QString RemoveWrongRowsMenuText();
QString MendRowsMenuText();

// The empty text for a number that looks right.
QString RecipientProblemHint(sms::RecipientProblem problem);
