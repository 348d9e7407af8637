// What the window sent: the send journal's newest batches with the state each ended in, and
// «بررسی نامعلوم‌ها», which asks the service's list of sent messages about this account's
// batches still unknown (or sending from a program that died) and says what it found. It is
// not modal: the window takes clicks and keys while it is open.
#pragma once

#include <QDialog>
#include <QStandardItemModel>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <smsdesk/Reconciliation.h>
#include <smsdesk/SendingDesk.h>
#include <smsdesk/ServiceSettings.h>

#include "BackgroundJob.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;

class HistoryDialog final : public QDialog {
  Q_OBJECT

 public:
  // The account the window's boxes hold, asked when settling starts; nothing when a box is
  // blank (the window has then said so).
  using AccountSource = std::function<std::optional<smsdesk::sending::Account>()>;

  static constexpr std::size_t kShownBatches = 500;

  HistoryDialog(std::filesystem::path journalFolder, sms::ServiceSettings settings, sms::ExchangeTrace trace,
                smsdesk::sending::ReconcileOptions options, AccountSource account, QWidget* parent = nullptr);
  ~HistoryDialog() override;

  // Settling is asking the service.
  bool Busy() const { return job_.Busy(); }

  // Reads the journal again.
  void ShowBatches();

 private:
  void Settle();

  std::filesystem::path journalFolder_;
  sms::ServiceSettings settings_;
  sms::ExchangeTrace trace_;
  smsdesk::sending::ReconcileOptions options_;
  AccountSource account_;
  QStandardItemModel batches_;
  QTableView* table_ = nullptr;
  QLabel* shown_ = nullptr;
  QPushButton* settle_ = nullptr;
  QPushButton* reload_ = nullptr;
  QPlainTextEdit* verdicts_ = nullptr;
  BackgroundJob job_{*this};  // last: its thread ends before the rest goes
};
