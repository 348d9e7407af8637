#include "ErrorBoxText.h"

#include "HintTexts.h"

QString ErrorBoxText(const QString& message) {
  constexpr char16_t kFullStop = u'.';
  if (message.isEmpty() || message.back().unicode() <= kFullStop) {
    return message;
  }
  return message + QChar(kFullStop);
}

QString FailureDetailText(const sms::Failure& failure, const QLocale& locale) {
  const QString technical = QString::fromStdString(failure.detail);
  if (locale.language() != QLocale::Persian) return technical;
  return FailureKindSentence(failure.kind) + u'\n' + TechnicalDetailLine(technical);
}
