#include "ReportTableModel.h"

#include <utility>

#include <QTimeZone>

#include "CampaignTexts.h"
#include "DateTimeFormat.h"

namespace sending = smsdesk::sending;

QDateTime MomentOf(sending::UtcTime time) {
  return QDateTime::fromMSecsSinceEpoch(time.time_since_epoch().count(), QTimeZone::utc());
}

std::optional<std::size_t> NameFieldOf(const std::vector<std::string>& columns) {
  if (columns.empty()) return std::nullopt;
  for (std::size_t at = 0; at < columns.size(); ++at) {
    const QString header = QString::fromStdString(columns[at]).trimmed();
    if (header.contains(QStringLiteral("name"), Qt::CaseInsensitive) || header.startsWith(QStringLiteral("نام"))) {
      return at;
    }
  }
  return 0;
}

void ReportTableModel::SetReport(std::shared_ptr<const sending::CampaignReport> report) {
  beginResetModel();
  report_ = std::move(report);
  nameField_ = report_ ? NameFieldOf(report_->columns) : std::nullopt;
  endResetModel();
}

const sending::ReportRecipient& ReportTableModel::Recipient(int row) const {
  return report_->recipients.at(static_cast<std::size_t>(row));
}

QString ReportTableModel::NameOf(int row) const {
  const sending::ReportRecipient& recipient = Recipient(row);
  if (!nameField_ || *nameField_ >= recipient.fields.size()) return {};
  return QString::fromStdString(recipient.fields[*nameField_]);
}

bool ReportTableModel::Less(int row, int other, int column) const {
  const sending::ReportRecipient& a = Recipient(row);
  const sending::ReportRecipient& b = Recipient(other);
  switch (column) {
    case kNumber: return a.number < b.number;
    case kName: return NameOf(row).localeAwareCompare(NameOf(other)) < 0;
    case kStateText: return a.state < b.state;
    case kBatch: return a.batchId < b.batchId;
    case kSeenAt: return a.seenUtc < b.seenUtc;
    default: return false;
  }
}

int ReportTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !report_ ? 0 : static_cast<int>(report_->recipients.size());
}

int ReportTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant ReportTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole) return {};
  const sending::ReportRecipient& recipient = Recipient(index.row());
  switch (index.column()) {
    case kNumber: return QString::fromStdString(recipient.number);
    case kName: return NameOf(index.row());
    case kStateText: return ReportStateText(recipient.state);
    case kBatch: return recipient.batchId ? QString::number(*recipient.batchId) : QString();
    case kSeenAt: return recipient.seenUtc ? FormatMoment(MomentOf(*recipient.seenUtc)) : QString();
    default: return {};
  }
}

QVariant ReportTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return ReportHeader(section);
}
