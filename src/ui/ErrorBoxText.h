// The text of the standard error box: the error's message with a full stop appended,
// unless it is empty or already ends in a character whose code is 46 (".") or less.
#pragma once

#include <QString>

QString ErrorBoxText(const QString& message);
