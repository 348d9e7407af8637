/*
 * Writes plain text into an edit that it holds by reference, and keeps no copy, so Append looks at
 * what the edit holds at that moment.
 */
#include "ResultArea.h"

#include <QPlainTextEdit>
#include <QScrollBar>

namespace {
constexpr QChar kLineBreak = u'\n';
}

ResultArea::ResultArea(QPlainTextEdit& edit) : edit_(edit) {}

void ResultArea::Clear() { edit_.clear(); }

void ResultArea::SetText(const QString& text) { edit_.setPlainText(text); }

void ResultArea::Append(const QString& text) {
  const QString existing = edit_.toPlainText();
  // An open last line is closed first: after SetText("a"), Append("b") leaves "a\nb\n".
  const bool lastLineOpen = !existing.isEmpty() && !existing.endsWith(kLineBreak);
  // The insertion happens at the cursor and would replace a selection, so the cursor goes to the
  // end first.
  edit_.moveCursor(QTextCursor::End);
  edit_.insertPlainText((lastLineOpen ? QString(kLineBreak) : QString()) + text + kLineBreak);
}

void ResultArea::ShowStart() {
  edit_.moveCursor(QTextCursor::Start);
  edit_.verticalScrollBar()->setValue(edit_.verticalScrollBar()->minimum());
}
