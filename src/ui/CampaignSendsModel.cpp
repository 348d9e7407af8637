#include "CampaignSendsModel.h"

#include <utility>

#include "CampaignTexts.h"

namespace sending = smsdesk::sending;

CampaignSendsRow SendsRowOf(sending::CampaignRecord campaign, const std::vector<sending::CampaignBatch>& batches,
                            bool running) {
  CampaignSendsRow row;
  row.campaign = std::move(campaign);
  row.counts = sending::CountsOf(batches);
  row.running = running;
  if (!running) return row;
  for (const sending::CampaignBatch& batch : batches) {
    if (batch.state == sending::CampaignBatchState::Sending) row.inFlight += batch.recipients.size();
  }
  row.counts.unknown -= row.inFlight;
  return row;
}

void CampaignSendsModel::SetRows(std::vector<CampaignSendsRow> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

void CampaignSendsModel::UpdateRow(CampaignSendsRow row) {
  const int at = RowOf(row.campaign.id);
  if (at < 0) return;
  rows_[static_cast<std::size_t>(at)] = std::move(row);
  emit dataChanged(index(at, 0), index(at, kColumns - 1));
}

int CampaignSendsModel::RowOf(std::int64_t campaign) const {
  for (std::size_t at = 0; at < rows_.size(); ++at) {
    if (rows_[at].campaign.id == campaign) return static_cast<int>(at);
  }
  return -1;
}

int CampaignSendsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int CampaignSendsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant CampaignSendsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != kSortRole)) return {};
  const CampaignSendsRow& row = Row(index.row());
  const auto number = [role](std::size_t value) {
    return role == kSortRole ? QVariant(qulonglong(value)) : QVariant(QString::number(value));
  };
  switch (index.column()) {
    case kName: return QString::fromStdString(row.campaign.name);
    case kSender: return QString::fromStdString(row.campaign.sender);
    case kRecipients: return number(row.counts.recipients);
    case kSent: return number(row.counts.sent);
    case kRefused: return number(row.counts.refused);
    case kPending: return number(row.counts.pending);
    case kUnknown: return number(row.counts.unknown);
    case kInFlight: return number(row.inFlight);
    case kState: return CampaignStateText(row.counts, row.running);
    case kScheduled:
      if (role == kSortRole) {
        return row.schedule && row.schedule->at ? QVariant(qlonglong(row.schedule->at->time_since_epoch().count()))
                                                : QVariant(qlonglong(0));
      }
      return row.schedule ? ScheduledTimeText(*row.schedule) : QString();
    case kWindow: return row.schedule ? SendWindowLine(*row.schedule) : QString();
    default: return {};
  }
}

QVariant CampaignSendsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return CampaignsHeader(section);
}
