// One listed message as the window shows it: a numbered header line, then one
// "Field = value" line per field in the record's order, every line ended by a line break.
#pragma once

#include <QLocale>
#include <QString>

#include "uSmsUtils.h"

QString MessageBlock(int number, const sms::TMessageInfoRec& message,
                     const QLocale& locale = QLocale());
