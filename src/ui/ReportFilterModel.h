// The delivery report as the dialog shows it: the recipients of one state, or all those the
// message did not reach, or all; whose number or name holds the searched text; in the order
// of the column chosen, compared by value (a batch id as a number, a time as a time).
#pragma once

#include <QSortFilterProxyModel>

#include <cstdint>
#include <optional>

#include <smsdesk/DeliveryStates.h>

class ReportTableModel;

class ReportFilterModel final : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  // The state filter's entry for every recipient the message did not reach, whatever the state.
  static constexpr smsdesk::sending::DeliveryState kAllNotDelivered = smsdesk::sending::kNoStateYet + 1;

  explicit ReportFilterModel(ReportTableModel& report, QObject* parent = nullptr);

  // none: every state; kAllNotDelivered, or one state (kNoStateYet among them).
  void SetState(std::optional<smsdesk::sending::DeliveryState> state);
  // Persian and Arabic digits are searched as ASCII ones; case is ignored.
  void SetSearch(const QString& text);

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

 private:
  ReportTableModel& report_;
  std::optional<smsdesk::sending::DeliveryState> state_;
  QString search_;
};
