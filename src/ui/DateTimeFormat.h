// A message's date-time as the user reads it: the locale's short date, a space and
// its long time without the time zone; the time is left out at exactly midnight.
// Digits are ASCII whatever the locale. A Persian locale writes the date in the Solar
// Hijri calendar, as Persian desktops do; every other locale in the Gregorian one.
#pragma once

#include <QLocale>
#include <QString>

#include "ServiceConversions.h"

QString FormatDateTime(sms::LocalDateTime value, const QLocale& locale = QLocale());
