// A message's date-time as the user reads it: the locale's short date, a space and
// its long time without the time zone; the time is left out at exactly midnight.
// Digits are ASCII whatever the locale. A Persian locale writes the date in the Solar
// Hijri calendar, as Persian desktops do; every other locale in the Gregorian one.
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include "ServiceConversions.h"

QString FormatDateTime(sms::LocalDateTime value, const QLocale& locale = QLocale());

// A moment as the campaign dialog shows it in this computer's time zone: under a Persian
// locale as FormatDateTime writes it (Solar Hijri), otherwise "2027-01-03 21:05:00".
QString FormatMoment(const QDateTime& moment, const QLocale& locale = QLocale());
// The same moment in the Solar Hijri calendar whatever the locale, as FormatDateTime writes
// it for a Persian one.
QString FormatSolarHijri(const QDateTime& moment);
bool WritesSolarHijri(const QLocale& locale = QLocale());
