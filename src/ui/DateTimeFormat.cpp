#include "DateTimeFormat.h"

#include <QCalendar>
#include <QDate>
#include <QTime>

#include <chrono>
#include <utility>

namespace {

// Code point by code point: some locales write digits outside the basic plane.
QString WithAsciiDigits(const QString& text) {
  QString ascii;
  for (const char32_t character : text.toUcs4()) {
    const int digit = QChar::digitValue(character);
    ascii += digit >= 0 ? QString(QChar(u'0' + digit)) : QString::fromUcs4(&character, 1);
  }
  return ascii;
}

bool IsZoneSeparator(QChar character) { return character.isSpace() || character == u','; }

bool ClosesBracket(QChar opening, QChar closing) {
  return (opening == u'(' && closing == u')') || (opening == u'[' && closing == u']');
}

// Where the first unquoted run of "t" (a time zone field) starts and ends; start is -1
// when the format has none.
std::pair<qsizetype, qsizetype> ZoneField(const QString& format) {
  bool quoted = false;
  for (qsizetype at = 0; at < format.size(); ++at) {
    if (format[at] == u'\'') {
      quoted = !quoted;
    } else if (!quoted && format[at] == u't') {
      qsizetype end = at;
      while (end < format.size() && format[end] == u't') ++end;
      return {at, end};
    }
  }
  return {-1, -1};
}

// A local date-time carries no time zone, so the zone field goes, and with it the
// brackets around it and the spaces or comma that set it apart: "H:mm:ss (t)" and
// "h:mm:ss AP, t" lose their tails, "t HH:mm:ss" its head.
QString LongTimeFormatWithoutZone(const QLocale& locale) {
  QString format = locale.timeFormat(QLocale::LongFormat);
  for (;;) {
    auto [start, end] = ZoneField(format);
    if (start < 0) break;
    if (start > 0 && end < format.size() && ClosesBracket(format[start - 1], format[end])) {
      --start;
      ++end;
    }
    if (start > 0) {
      while (start > 0 && IsZoneSeparator(format[start - 1])) --start;
    } else {
      while (end < format.size() && IsZoneSeparator(format[end])) ++end;
    }
    format.remove(start, end - start);
  }
  return format.trimmed();
}


QCalendar CalendarOf(const QLocale& locale) {
  return WritesSolarHijri(locale) ? QCalendar(QCalendar::System::Jalali) : QCalendar(QCalendar::System::Gregorian);
}

sms::LocalDateTime LocalDateTimeOf(const QDateTime& moment) {
  using namespace std::chrono;
  const QDateTime local = moment.toLocalTime();
  const QDate date = local.date();
  const local_days day{year_month_day{year(date.year()), month(unsigned(date.month())), std::chrono::day(unsigned(date.day()))}};
  return day + milliseconds(local.time().msecsSinceStartOfDay());
}

}  // namespace

QString FormatDateTime(sms::LocalDateTime value, const QLocale& locale) {
  using namespace std::chrono;
  const local_days day = floor<days>(value);
  const year_month_day date{day};
  QString text = locale.toString(
      QDate(int(date.year()), unsigned(date.month()), unsigned(date.day())),
      QLocale::ShortFormat, CalendarOf(locale));

  if (value != day) {
    const hh_mm_ss time{floor<seconds>(value - day)};
    text += u' ' + locale.toString(QTime(int(time.hours().count()), int(time.minutes().count()),
                                         int(time.seconds().count())),
                                   LongTimeFormatWithoutZone(locale));
  }
  return WithAsciiDigits(text);
}

bool WritesSolarHijri(const QLocale& locale) { return locale.language() == QLocale::Persian; }

QString FormatMoment(const QDateTime& moment, const QLocale& locale) {
  if (WritesSolarHijri(locale)) return FormatDateTime(LocalDateTimeOf(moment), locale);
  return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString FormatSolarHijri(const QDateTime& moment) {
  return FormatDateTime(LocalDateTimeOf(moment), QLocale(QLocale::Persian, QLocale::Iran));
}
