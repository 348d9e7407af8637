#include "GeneralNumberFormat.h"

#include "GeneralNumberText.h"

QString FormatGeneral(double value, const QLocale& locale) {
  return QString::fromStdString(sms::GeneralNumberText(value, locale.decimalPoint().toStdString()));
}
