#include "LengthLimitedTextEdit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextDocument>

#include <algorithm>

namespace {

// A lone surrogate is not a pair and counts as one character.
bool StartsSurrogatePair(const QString& text, qsizetype at) {
  return text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate();
}

qsizetype CharacterCount(const QString& text) {
  qsizetype count = 0;
  for (qsizetype at = 0; at < text.size(); at += StartsSurrogatePair(text, at) ? 2 : 1) {
    ++count;
  }
  return count;
}

QString FirstCharacters(const QString& text, qsizetype count) {
  qsizetype end = 0;
  for (; count > 0 && end < text.size(); --count) {
    end += StartsSurrogatePair(text, end) ? 2 : 1;
  }
  return text.left(end);
}

bool InsertsText(const QKeyEvent& event) {
  // Return and Enter carry a control character as their text, so the category test below would
  // miss the line break they insert. Backspace and similar keys must stay exempt, or a full edit
  // could not be shortened.
  if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) {
    return true;
  }
  return !event.text().isEmpty() && event.text().front().category() != QChar::Other_Control;
}

}  // namespace

LengthLimitedTextEdit::LengthLimitedTextEdit(QWidget* parent) : QPlainTextEdit(parent) {}

void LengthLimitedTextEdit::setMaxLength(int characters) { maxLength_ = characters; }

int LengthLimitedTextEdit::maxLength() const { return maxLength_; }

qsizetype LengthLimitedTextEdit::Room() const {
  // The selection is about to be replaced, so it does not count: with a limit of 10, 10 characters
  // and 3 of them selected, the room is 3. Text set by the program can exceed the limit, hence the
  // floor at 0.
  const qsizetype kept =
      CharacterCount(toPlainText()) - CharacterCount(textCursor().selectedText());
  return std::max<qsizetype>(0, maxLength_ - kept);
}

void LengthLimitedTextEdit::keyPressEvent(QKeyEvent* event) {
  const qsizetype typed = event->text().isEmpty() ? 1 : CharacterCount(event->text());
  if (InsertsText(*event) && typed > Room()) {
    return;  // a full edit swallows the key, as a one-line edit does
  }
  QPlainTextEdit::keyPressEvent(event);
}

void LengthLimitedTextEdit::inputMethodEvent(QInputMethodEvent* event) {
  const QString commit = FirstCharacters(event->commitString(), Room());
  if (commit.size() == event->commitString().size()) {
    QPlainTextEdit::inputMethodEvent(event);
    return;
  }
  // Only committed text is cut; the text still being composed passes through with its attributes,
  // and so does the replacement range.
  QInputMethodEvent fitting(event->preeditString(), event->attributes());
  fitting.setCommitString(commit, event->replacementStart(), event->replacementLength());
  QPlainTextEdit::inputMethodEvent(&fitting);
}

void LengthLimitedTextEdit::insertFromMimeData(const QMimeData* source) {
  if (!source->hasText()) {
    return;
  }
  InsertFitting(source->text());
}

void LengthLimitedTextEdit::replaceText(const QString& text) {
  QTextCursor cursor = textCursor();
  cursor.select(QTextCursor::Document);
  setTextCursor(cursor);
  InsertFitting(text);
}

void LengthLimitedTextEdit::InsertFitting(const QString& text) {
  const QString fitting = FirstCharacters(text, Room());
  QTextCursor cursor = textCursor();
  cursor.insertText(fitting);
  setTextCursor(cursor);
  ensureCursorVisible();
  if (fitting.size() < text.size()) {
    emit pasteCut();
  }
}

QString LengthLimitedTextEdit::textAsTyped() const {
  QString text = document()->toRawText();
  for (QChar& character : text) {
    if (character == QChar::ParagraphSeparator || character == QChar::LineSeparator) {
      character = u'\n';
    }
  }
  return text;
}
