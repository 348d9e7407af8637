#include "ReportFilterModel.h"

#include <smsdesk/DeliveryStates.h>

#include "AsciiDigitsValidator.h"
#include "ReportTableModel.h"

namespace sending = smsdesk::sending;

ReportFilterModel::ReportFilterModel(ReportTableModel& report, QObject* parent)
    : QSortFilterProxyModel(parent), report_(report) {
  setSourceModel(&report);
}

void ReportFilterModel::SetState(std::optional<smsdesk::sending::DeliveryState> state) {
  if (state == state_) return;
  state_ = state;
  invalidateFilter();
}

void ReportFilterModel::SetSearch(const QString& text) {
  const QString search = WithAsciiDigits(text.trimmed());
  if (search == search_) return;
  search_ = search;
  invalidateFilter();
}

bool ReportFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
  if (!state_ && search_.isEmpty()) return true;
  const sending::ReportRecipient& recipient = report_.Recipient(sourceRow);
  if (state_ == kAllNotDelivered) {
    if (sending::ProgressOf(recipient.state) != sending::DeliveryProgress::NotDelivered) return false;
  } else if (state_ && recipient.state != *state_) {
    return false;
  }
  return search_.isEmpty() || QString::fromStdString(recipient.number).contains(search_) ||
         report_.NameOf(sourceRow).contains(search_, Qt::CaseInsensitive);
}

bool ReportFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  return report_.Less(left.row(), right.row(), left.column());
}
