// The recipients list. Pasted text (Ctrl+V or the context menu) and dropped text files
// add one row per new number; a row that does not look like a mobile number shows in a
// warning colour, with the reason as its tooltip. The Delete key asks for what the "-"
// button does.
#pragma once

#include <QListWidget>
#include <QStringList>

class RecipientsListBox : public QListWidget {
  Q_OBJECT

 public:
  explicit RecipientsListBox(QWidget* parent = nullptr);
  ~RecipientsListBox() override;

  QStringList Rows() const;

  // Adds a row for each number in text that the list does not hold yet.
  void AddNumbersFrom(const QString& text);

 signals:
  void deleteRequested();

 protected:
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void MarkRows(int first, int last);
  void PasteClipboard();
};
