// The received messages as the inbox dialog's table shows them: the sender, the contact kept
// with that number, the text on one line, when it came (as the window writes times) and
// whether it was read; unread rows in bold. Each column sorts by its own key: times by the
// moment, not the text.
#pragma once

#include <QAbstractTableModel>

#include <vector>

#include <smsdesk/InboxDesk.h>

class InboxTableModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kFrom, kContact, kText, kReceived, kState, kColumnCount };
  static constexpr int kSortRole = Qt::UserRole + 1;

  using QAbstractTableModel::QAbstractTableModel;

  void Show(std::vector<smsdesk::sending::ReceivedMessage> messages);
  const smsdesk::sending::ReceivedMessage& At(int row) const { return messages_.at(static_cast<std::size_t>(row)); }
  // The row of this message id; -1 when it is not shown.
  int RowOf(std::int32_t messageId) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  std::vector<smsdesk::sending::ReceivedMessage> messages_;
};
