// The campaign dialog's «ارسال‌ها» table: every campaign of the journal with its recipients
// counted by where their batch stands. The campaign the window is running is followed batch
// by batch: its batches in flight are counted as being sent, not as in doubt.
#pragma once

#include <QAbstractTableModel>

#include <cstdint>
#include <vector>

#include <optional>

#include <smsdesk/CampaignCounts.h>
#include <smsdesk/CampaignSchedule.h>
#include <smsdesk/CampaignStore.h>

// One campaign's row: its counts, and for the running one what is in flight.
struct CampaignSendsRow {
  smsdesk::sending::CampaignRecord campaign;
  smsdesk::sending::CampaignCounts counts;
  std::size_t inFlight = 0;  // recipients whose call this window's run is making
  bool running = false;
  std::optional<smsdesk::sending::CampaignSchedule> schedule;  // nothing: it went at once, at any hour

  // Nothing left to send, in doubt or in flight.
  bool Finished() const { return counts.Finished() && inFlight == 0; }
};

// The row of a campaign and its batches; running: the window is sending it now, so a batch
// in the sending state is this run's call in flight rather than one in doubt.
CampaignSendsRow SendsRowOf(smsdesk::sending::CampaignRecord campaign,
                            const std::vector<smsdesk::sending::CampaignBatch>& batches, bool running);

class CampaignSendsModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column {
    kName, kSender, kRecipients, kSent, kRefused, kPending, kUnknown, kState, kInFlight, kScheduled, kWindow, kColumns
  };
  // Numbers as numbers and names as text, for sorting.
  static constexpr int kSortRole = Qt::UserRole;

  using QAbstractTableModel::QAbstractTableModel;

  void SetRows(std::vector<CampaignSendsRow> rows);
  // The row of the same campaign replaced in place: a selection on it stays.
  void UpdateRow(CampaignSendsRow row);

  const CampaignSendsRow& Row(int row) const { return rows_.at(static_cast<std::size_t>(row)); }
  // -1 when the campaign is not listed.
  int RowOf(std::int64_t campaign) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::vector<CampaignSendsRow> rows_;
};
