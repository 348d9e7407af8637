// A plain-text edit that takes at most a given number of characters from the user,
// whether typed, composed by an input method, pasted or dropped; a paste that does
// not fit is cut. A character is a code point: a cut never splits a surrogate pair.
// Its text as typed keeps every character, where toPlainText() would turn a no-break
// space into a space.
#pragma once

#include <QPlainTextEdit>

#include <limits>

class LengthLimitedTextEdit : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit LengthLimitedTextEdit(QWidget* parent = nullptr);

  void setMaxLength(int characters);
  int maxLength() const;

  // The document's raw text, each paragraph or line separator a line break.
  QString textAsTyped() const;

 signals:
  // A paste or drop did not fit and was cut to the room left.
  void pasteCut();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  // How many characters the user may still add in place of the selection.
  qsizetype Room() const;

  int maxLength_ = std::numeric_limits<int>::max();
};
