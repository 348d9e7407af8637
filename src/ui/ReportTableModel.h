// The campaign dialog's delivery report table: one row per recipient of the report read from
// the journal, with the name the campaign's list gave it. The report is shared, not copied,
// so that a large one shows at once; its texts are made only for the rows drawn.
#pragma once

#include <QAbstractTableModel>
#include <QDateTime>

#include <memory>
#include <optional>

#include <smsdesk/CampaignReport.h>

class ReportTableModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kNumber, kName, kStateText, kBatch, kSeenAt, kColumns };

  using QAbstractTableModel::QAbstractTableModel;

  // Empty: no report.
  void SetReport(std::shared_ptr<const smsdesk::sending::CampaignReport> report);
  const std::shared_ptr<const smsdesk::sending::CampaignReport>& Report() const { return report_; }

  const smsdesk::sending::ReportRecipient& Recipient(int row) const;
  // The recipient's name from its list, or an empty text when the list gave none.
  QString NameOf(int row) const;
  // Whether the recipient of row comes before that of other in the column's order.
  bool Less(int row, int other, int column) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::shared_ptr<const smsdesk::sending::CampaignReport> report_;
  std::optional<std::size_t> nameField_;  // which of the list's columns holds the name
};

// A journal time as a moment of the clock.
QDateTime MomentOf(smsdesk::sending::UtcTime time);

// The list's column that names a recipient: one whose header says name («نام», "name", "Name
// of…"), else the first one; none for a list without columns.
std::optional<std::size_t> NameFieldOf(const std::vector<std::string>& columns);
