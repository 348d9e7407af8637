// The general number format (sms::GeneralNumberText, shared with the command line) with
// the locale's decimal separator: at most 15 significant digits, no grouping and no
// trailing zeros; plain from 0.0001 up to below 1E15 in absolute value, scientific
// otherwise (1E15, 1.5E-7). Digits are ASCII.
#pragma once

#include <QLocale>
#include <QString>

QString FormatGeneral(double value, const QLocale& locale = QLocale());
