// The campaign dialog: one text to a list of any size, from a file, the window's recipients
// list or a group of the phone book, planned and seen before it goes, then run in batches by the window's campaign worker;
// the campaigns with their states, and the delivery report of each. The dialog may close at
// any time: the run goes on in the worker, and the journal keeps its place.
#pragma once

#include <QDialog>
#include <QSortFilterProxyModel>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>

#include <smsdesk/SecretText.h>
#include <smsdesk/SendingDesk.h>
#include <smsdesk/ServiceSettings.h>

#include "BackgroundJob.h"
#include "CampaignSendsModel.h"
#include "ReportFilterModel.h"
#include "ReportTableModel.h"

class CampaignScheduleFields;
class CampaignWorker;
class Dialogs;
class QDateTimeEdit;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class ReloadingComboBox;
class RowTableView;

// What the main window hands the dialog: its account, sender, text, flash and recipients.
struct CampaignAccount {
  std::string userName;
  sms::SecretText password;  // wiped when the dialog goes
  std::string sender;
  QString text;
  bool flash = false;
  QStringList recipients;
  std::string timeZone;  // of scheduled times and send windows; empty: this machine's
};

class CampaignDialog final : public QDialog {
  Q_OBJECT

 public:
  // Throws smsdesk::sending::JournalError when the worker's journal cannot be opened.
  CampaignDialog(CampaignWorker& worker, Dialogs& dialogs, sms::ServiceSettings settings,
                 sms::ExchangeTrace trace, CampaignAccount account, QWidget* parent = nullptr);
  ~CampaignDialog() override;

  // A plan or a report is being asked of the service.
  bool Busy() const { return job_.Busy(); }

  // The campaigns page, with the campaign the worker runs (or ran last) selected.
  void ShowWorkersCampaign();

  // The plan page, its list the phone book's group of that name (none chosen when it is not
  // kept).
  void UseGroup(const QString& group);

 private:
  struct Planned;

  QWidget* BuildPlanPage();
  // The phone book's groups as the list, and its templates as the text.
  void AddGroupRow(QFormLayout& form);
  void AddTemplateRow(QFormLayout& form);
  QWidget* BuildCampaignsPage();
  QWidget* BuildReportPage();
  QWidget* BuildRunBar();
  void ApplyAccessibleTexts();

  void ChooseList();
  void PlanList();
  void ShowPlan();
  void ForgetPlan();
  void ShowWrongRows();
  void StartCampaign();
  void RunOn();
  // A scheduled campaign sent before its time: its send window still holds.
  void RunNow();
  void MoveCampaign();
  void CancelSelected();
  // The selected campaign, when it is of this dialog's account; otherwise the user is told.
  std::optional<smsdesk::sending::CampaignRecord> SelectedOfAccount();
  void Run(const smsdesk::sending::CampaignRecord& campaign, bool beforeItsTime = false);

  void ShowReport();
  void ShowReportRows();
  void ExportSheet(const QString& file) const;
  void RefreshReport();
  void ExportReport();
  void ResendToFailed();

  void ShowCampaigns();
  void ShowProgress(const smsdesk::sending::CampaignProgress& progress);
  // The running campaign's row read again from the journal while the sends tab shows, once
  // for any number of batches told meanwhile.
  void FollowRun();
  void ShowRunEnd(const smsdesk::sending::CampaignRunResult& result, const QString& problem);
  void SelectRow(int row);  // of the table as sorted
  void SelectCampaign(std::int64_t campaign);
  void UpdateButtons();
  std::optional<smsdesk::sending::CampaignRecord> SelectedCampaign();

  CampaignWorker& worker_;
  Dialogs& dialogs_;
  sms::ServiceSettings settings_;
  sms::ExchangeTrace trace_;
  CampaignAccount account_;
  smsdesk::sending::SendJournal journal_;
  smsdesk::sending::CampaignStore store_;
  std::shared_ptr<const Planned> planned_;

  QTabWidget* tabs_ = nullptr;
  QRadioButton* fromFile_ = nullptr;
  QLineEdit* listFile_ = nullptr;
  QRadioButton* fromRecipients_ = nullptr;
  QRadioButton* fromPhoneBook_ = nullptr;
  ReloadingComboBox* group_ = nullptr;
  ReloadingComboBox* exceptGroup_ = nullptr;
  QComboBox* column_ = nullptr;
  QLineEdit* name_ = nullptr;
  ReloadingComboBox* textTemplate_ = nullptr;
  QPlainTextEdit* template_ = nullptr;
  QPushButton* plan_ = nullptr;
  QLabel* counts_ = nullptr;
  QPushButton* wrongRows_ = nullptr;
  QPlainTextEdit* preview_ = nullptr;
  QLabel* cost_ = nullptr;
  QPushButton* start_ = nullptr;
  std::string zone_;
  CampaignScheduleFields* schedule_ = nullptr;
  CampaignSendsModel sendsModel_;
  QSortFilterProxyModel sendsOrder_;
  RowTableView* campaigns_ = nullptr;
  bool followPending_ = false;
  // A batch's start is told by nothing: the running row is also read again now and then.
  QTimer* followTimer_ = nullptr;
  QPushButton* runOn_ = nullptr;
  QPushButton* runNow_ = nullptr;
  QDateTimeEdit* moveTo_ = nullptr;
  QPushButton* move_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QLabel* reportOf_ = nullptr;
  QLabel* totals_ = nullptr;
  QComboBox* stateFilter_ = nullptr;
  QLineEdit* search_ = nullptr;
  ReportTableModel reportModel_;
  ReportFilterModel reportFilter_{reportModel_};
  RowTableView* report_ = nullptr;
  QPushButton* refresh_ = nullptr;
  QPushButton* export_ = nullptr;
  QPushButton* resend_ = nullptr;
  QLabel* reportLine_ = nullptr;
  std::shared_ptr<const smsdesk::sending::CampaignReport> shownReport_;
  QProgressBar* progress_ = nullptr;
  QLabel* progressLine_ = nullptr;
  QPushButton* pause_ = nullptr;

  BackgroundJob job_{*this};  // last: its thread ends before the rest goes
};
