// The application title that captions the dialogs: the program file's name without
// its folder, cut at its first dot, every character after the first in lower case.
#pragma once

#include <QString>

QString ApplicationTitleFrom(const QString& programPath);
