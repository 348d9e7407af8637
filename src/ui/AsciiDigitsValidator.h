// A one-line edit for a number: Persian (U+06F0 to U+06F9) and Arabic-Indic (U+0660 to
// U+0669) digits become ASCII digits as they are typed or pasted, as the window's own
// keyboard layout writes them and as the service reads only ASCII. Nothing is refused.
#pragma once

#include <QString>
#include <QValidator>

QString WithAsciiDigits(QString text);

class AsciiDigitsValidator : public QValidator {
 public:
  using QValidator::QValidator;

  State validate(QString& input, int& position) const override;
};
