#include "DateTimeFormat.h"

#include <QDate>
#include <QTime>

#include <chrono>

namespace {

QString WithAsciiDigits(QString text) {
  for (QChar& character : text) {
    const int digit = character.digitValue();
    if (digit >= 0) {
      character = QChar(u'0' + digit);
    }
  }
  return text;
}

// "t" writes a time zone, which a local date-time does not carry.
QString LongTimeFormatWithoutZone(const QLocale& locale) {
  const QString format = locale.timeFormat(QLocale::LongFormat);
  QString kept;
  bool quoted = false;
  for (const QChar character : format) {
    if (character == u'\'') {
      quoted = !quoted;
    }
    if (quoted || character != u't') {
      kept += character;
    }
  }
  return kept.trimmed();
}

}  // namespace

QString FormatDateTime(sms::LocalDateTime value, const QLocale& locale) {
  using namespace std::chrono;
  const local_days day = floor<days>(value);
  const year_month_day date{day};
  QString text = locale.toString(
      QDate(int(date.year()), unsigned(date.month()), unsigned(date.day())),
      QLocale::ShortFormat);

  if (value != day) {
    const hh_mm_ss time{floor<seconds>(value - day)};
    text += u' ' + locale.toString(QTime(int(time.hours().count()), int(time.minutes().count()),
                                         int(time.seconds().count())),
                                   LongTimeFormatWithoutZone(locale));
  }
  return WithAsciiDigits(text);
}
