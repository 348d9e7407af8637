// The window's own hints, beside the fixed texts of the service's codes: the figures of
// the message cost label and why a recipient row does not look like a mobile number.
// They are written in today's Persian letters (Farsi Yeh U+06CC, Keheh U+06A9) with
// ASCII digits, as the rest of the window writes numbers.
#pragma once

#include <QString>

#include <cstdint>

#include "MessageParts.h"
#include "RecipientList.h"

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

// Asked before a send that repeats a batch the service accepted minutesAgo minutes ago.
QString RepeatQuestion(int minutesAgo, int batchSmsId);
// The same batch is still unknown or sending in the journal: sending it may send it twice.
QString OpenRepeatQuestion(std::int64_t journalRow);

// The recipients list's context menu.
QString PasteMenuText();
QString DeleteMenuText();
QString ClearAllMenuText();
QString RemoveWrongRowsMenuText();

// The empty text for a number that looks right.
QString RecipientProblemHint(sms::RecipientProblem problem);
