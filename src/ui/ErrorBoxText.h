// The texts of the window's error boxes. The standard error box: the error's message with a
// full stop appended, unless it is empty or already ends in a character whose code is 46 (".")
// or less.
#pragma once

#include <QLocale>
#include <QString>

#include <smsdesk/Outcome.h>

QString ErrorBoxText(const QString& message);

// The detail of a failure box: under a Persian locale a Persian sentence for its kind, then the
// technical line; under any other, the technical line as the service layer writes it.
QString FailureDetailText(const sms::Failure& failure, const QLocale& locale = QLocale());
