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

  // The whole text replaced, as a paste over all of it would (and as undoable): cut to the
  // limit, with pasteCut when it did not fit.
  void replaceText(const QString& text);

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
  // In place of the selection, as much of text as there is room for.
  void InsertFitting(const QString& text);

  int maxLength_ = std::numeric_limits<int>::max();
};
