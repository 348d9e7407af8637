// A push button of a non-modal dialog: named for its accessible text and tests, and never the
// dialog's default, so that Enter in a box does not press it.
#pragma once

#include <QPushButton>
#include <QString>

inline QPushButton* DialogButton(const QString& text, const char* name) {
  auto* button = new QPushButton(text);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  return button;
}
