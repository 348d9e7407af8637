#include "AsciiDigitsValidator.h"

QString WithAsciiDigits(QString text) {
  for (QChar& character : text) {
    const char16_t code = character.unicode();
    if (code >= u'\u06F0' && code <= u'\u06F9') character = QChar(u'0' + (code - u'\u06F0'));
    if (code >= u'\u0660' && code <= u'\u0669') character = QChar(u'0' + (code - u'\u0660'));
  }
  return text;
}

// Each digit is one UTF-16 unit either way, so the cursor stays where it was.
QValidator::State AsciiDigitsValidator::validate(QString& input, int&) const {
  input = WithAsciiDigits(input);
  return Acceptable;
}
