/*
 * Decides by the last character's code: "Failed!" (33) stays, "Failed?" (63) gains a full stop.
 */
#include "ErrorBoxText.h"

QString ErrorBoxText(const QString& message) {
  constexpr char16_t kFullStop = u'.';
  if (message.isEmpty() || message.back().unicode() <= kFullStop) {
    return message;
  }
  return message + QChar(kFullStop);
}
