/*
 * Renders one message record as a block of "Name = value" lines under a numbered heading. Tariff
 * and ActionDateTime follow the given locale through the shared formatters, while the integers go
 * through QString::number and are never grouped. With a decimal comma, a tariff of 12.5 reads
 * "Tariff = 12,5".
 */
#include "MessageBlock.h"

#include <QStringList>

#include "DateTimeFormat.h"
#include "GeneralNumberFormat.h"

namespace {

// True is written as -1, not 1.
QString FlagText(bool value) { return value ? QStringLiteral("-1") : QStringLiteral("0"); }

}  // namespace

QString MessageBlock(int number, const sms::TMessageInfoRec& message, const QLocale& locale) {
  const QString hyphens(20, u'-');
  // The record's strings are read as UTF-8 and not escaped, so a line break inside Content spreads
  // that field over several lines.
  const auto text = [](const std::string& utf8) { return QString::fromStdString(utf8); };

  // The list order is the order of output. Number 3 gives a heading of 20 hyphens, "(3)" and 20
  // more hyphens.
  const QStringList lines{
      hyphens + u'(' + QString::number(number) + u')' + hyphens,
      QStringLiteral("MessageId = ") + QString::number(message.MessageId),
      QStringLiteral("UserId = ") + QString::number(message.UserId),
      QStringLiteral("Tariff = ") + FormatGeneral(message.Tariff, locale),
      QStringLiteral("Content = ") + text(message.Content),
      QStringLiteral("ActionDateTime = ") + FormatDateTime(message.ActionDateTime, locale),
      QStringLiteral("MessageType = ") + QString::number(message.MessageType),
      QStringLiteral("Sender = ") + text(message.Sender),
      QStringLiteral("Receiver = ") + text(message.Receiver),
      QStringLiteral("Flash = ") + FlagText(message.Flash),
      QStringLiteral("Pages = ") + QString::number(message.Pages),
      QStringLiteral("Lang = ") + QString::number(message.Lang),
      QStringLiteral("Status = ") + QString::number(message.Status),
      QStringLiteral("Title = ") + text(message.Title),
      QStringLiteral("Count = ") + QString::number(message.Count),
      QStringLiteral("Sent = ") + QString::number(message.Sent),
      QStringLiteral("Description = ") + text(message.Description),
      QStringLiteral("NotSent = ") + QString::number(message.NotSent),
      QStringLiteral("MoneyIsRefunded = ") + FlagText(message.MoneyIsRefunded),
      QStringLiteral("IsRead = ") + FlagText(message.IsRead),
  };
  QString block;
  for (const QString& line : lines) {
    // The last line ends in a line break too, so blocks can be appended to each other without a
    // separator.
    block += line + u'\n';
  }
  return block;
}
