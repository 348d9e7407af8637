// The window's result area, written line by line. A line break in a text starts a
// new line; appending ends the added text with a line break, so a text that already
// ends in one leaves an empty line after it, and appending the empty text adds one.
#pragma once

#include <QString>

class QPlainTextEdit;

class ResultArea {
 public:
  explicit ResultArea(QPlainTextEdit& edit);

  void Clear();
  void SetText(const QString& text);
  void Append(const QString& text);

  // Scrolls back to the first line, where an action's text starts.
  void ShowStart();

 private:
  QPlainTextEdit& edit_;
};
