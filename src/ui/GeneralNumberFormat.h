// The general number format: at most 15 significant digits, the locale's decimal
// separator, no grouping and no trailing zeros; plain from 0.0001 up to below 1E15
// in absolute value, scientific otherwise (1E15, 1.5E-7). Digits are ASCII.
#pragma once

#include <QLocale>
#include <QString>

QString FormatGeneral(double value, const QLocale& locale = QLocale());
