// The campaign dialog's tables: read-only, chosen by whole rows, one line a row, sorted by a
// click on a column's header. Tab leaves the table for the next control (the arrows move
// inside it), and the table shows it has the focus by a frame of the highlight colour.
#pragma once

#include <QTableView>

class QAbstractItemModel;

class RowTableView final : public QTableView {
  Q_OBJECT

 public:
  RowTableView(const QString& objectName, QAbstractItemModel& model, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  // The frame is drawn over the rows: scrolled with them, it would smear.
  void scrollContentsBy(int dx, int dy) override;
};
