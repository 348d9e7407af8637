#include "InboxTableModel.h"

#include <QDateTime>
#include <QFont>

#include <utility>

#include "DateTimeFormat.h"
#include "InboxTexts.h"

namespace sending = smsdesk::sending;

namespace {

// Numbers and times read left to right inside the right-to-left table.
QString LeftToRight(const QString& text) { return QChar(0x2066) + text + QChar(0x2069); }

QString DisplayText(const sending::ReceivedMessage& message, int column) {
  switch (column) {
    case InboxTableModel::kFrom:
      return LeftToRight(QString::fromStdString(message.from));
    case InboxTableModel::kContact:
      return QString::fromStdString(message.contactName);
    case InboxTableModel::kText:
      return QString::fromStdString(message.text).replace(u'\n', u' ');
    case InboxTableModel::kReceived:
      return LeftToRight(FormatMoment(QDateTime::fromMSecsSinceEpoch(message.receivedUtc.time_since_epoch().count())));
    case InboxTableModel::kState:
      return ReadStateText(message.read);
    default:
      return {};
  }
}

}  // namespace

void InboxTableModel::Show(std::vector<sending::ReceivedMessage> messages) {
  beginResetModel();
  messages_ = std::move(messages);
  endResetModel();
}

int InboxTableModel::RowOf(std::int32_t messageId) const {
  for (std::size_t row = 0; row < messages_.size(); ++row) {
    if (messages_[row].messageId == messageId) return static_cast<int>(row);
  }
  return -1;
}

int InboxTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(messages_.size());
}

int InboxTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant InboxTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const sending::ReceivedMessage& message = At(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return DisplayText(message, index.column());
    case Qt::ToolTipRole:
      return index.column() == kText ? QString::fromStdString(message.text) : DisplayText(message, index.column());
    case Qt::FontRole: {
      if (message.read) return {};
      QFont bold;
      bold.setBold(true);
      return bold;
    }
    case kSortRole:
      if (index.column() == kReceived) return QVariant::fromValue(message.receivedUtc.time_since_epoch().count());
      if (index.column() == kState) return message.read ? 1 : 0;
      return DisplayText(message, index.column());
    default:
      return {};
  }
}

QVariant InboxTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  return InboxColumns().value(section);
}
