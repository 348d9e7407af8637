// A plain-text edit that takes at most a given number of characters from the user,
// whether typed, composed by an input method, pasted or dropped; a paste that does
// not fit is cut. A character is a code point: a cut never splits a surrogate pair.
#pragma once

#include <QPlainTextEdit>

#include <limits>

class LengthLimitedTextEdit : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit LengthLimitedTextEdit(QWidget* parent = nullptr);

  void setMaxLength(int characters);
  int maxLength() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  // How many characters the user may still add in place of the selection.
  qsizetype Room() const;

  int maxLength_ = std::numeric_limits<int>::max();
};
