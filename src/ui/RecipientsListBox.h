// The recipients list. Pasted text (Ctrl+V or the context menu) and dropped text files
// add one row per new number; a row that does not look like a mobile number shows in a
// warning colour, with the reason as its tooltip. Rows are selected as in a file list
// (Shift and Ctrl with a click, Ctrl+A); Delete removes every selected row, Insert asks
// for what the "+" button does. The list shows where the focus is even while empty. Rows
// read left to right, as numbers do, whatever the window's direction. Wrong rows that read
// as mobile numbers the way a paste reads them are put right only when asked.
#pragma once

#include <QListWidget>
#include <QStringList>

class QStyledItemDelegate;

class RecipientsListBox : public QListWidget {
  Q_OBJECT

 public:
  explicit RecipientsListBox(QWidget* parent = nullptr);
  ~RecipientsListBox() override;

  QStringList Rows() const;
  void SetRowHeight(int pixels);

  // Adds a row for each number in text that the list does not hold yet.
  void AddNumbersFrom(const QString& text);

  // After each, no row is selected or current, so a second press removes nothing.
  void RemoveSelectedRows();
  void RemoveAllRows();
  void RemoveWrongRows();

  // Wrong rows that become mobile numbers as a paste would read them.
  int MendableRows() const;
  // Puts each of them right; one whose number the list already holds goes, as a paste
  // leaves such a number out. Gives how many rows were put right or went.
  int MendRows();

 signals:
  void addRequested();

 protected:
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void MarkRows(int first, int last);
  void ForgetSelection();
  void PasteClipboard();

  QStyledItemDelegate* rows_ = nullptr;  // the list's delegate, which it owns
};
