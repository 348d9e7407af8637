#include "CampaignDialog.h"

#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>

#include <smsdesk/Client.h>
#include <smsdesk/ContactsDesk.h>
#include <smsdesk/JournalTime.h>
#include <smsdesk/ReportExport.h>

#include "CampaignScheduleFields.h"
#include "CampaignTexts.h"
#include "CampaignWorker.h"
#include "CodeTexts.h"
#include "DateTimeFormat.h"
#include "Dialogs.h"
#include "ReloadingComboBox.h"
#include "RowTableView.h"
#include "SavedChoiceTexts.h"

namespace sending = smsdesk::sending;

namespace {

constexpr std::size_t kTextsShown = 3;
constexpr std::chrono::milliseconds kFollowInterval{500};

constexpr int kPlanPage = 0;
constexpr int kCampaignsPage = 1;
constexpr int kReportPage = 2;

// Final states a message may yet get through after: not "blocked by the destination", which
// is the recipient's own choice.
constexpr std::int32_t kBlockedByDestination = 7;
std::set<std::int32_t> FailedStates() {
  std::set<std::int32_t> states;
  for (std::int32_t state = -1; state <= 10; ++state) {
    if (sending::IsFinalState(state) && sending::ProgressOf(state) == sending::DeliveryProgress::NotDelivered &&
        state != kBlockedByDestination) {
      states.insert(state);
    }
  }
  return states;
}

// As wide as the longest state text, without reading every row of a long report for it.
int StateColumnWidth(const QFontMetrics& metrics) {
  constexpr int kPadding = 12;
  int width = metrics.horizontalAdvance(ReportStateText(sending::kNoStateYet));
  for (std::int32_t state = -1; state <= 10; ++state) {
    width = std::max(width, metrics.horizontalAdvance(ReportStateText(state)));
  }
  return width + kPadding;
}

// Under a Persian locale the files keep the ISO time other programs read and add the Solar
// Hijri one people read; the sheet's rows are the report's recipients, in order.
void AddSolarHijriSeenAt(sending::Sheet& sheet, const sending::CampaignReport& report) {
  sheet.header.push_back(SolarHijriSeenAtHeader());
  for (std::size_t row = 0; row < sheet.rows.size(); ++row) {
    const std::optional<sending::UtcTime>& seen = report.recipients.at(row).seenUtc;
    sheet.rows[row].push_back(seen ? FormatSolarHijri(MomentOf(*seen)).toStdString() : std::string());
  }
}

sending::ListFormat FormatOf(const QString& file) {
  const QString suffix = QFileInfo(file).suffix().toLower();
  if (suffix == QStringLiteral("csv")) return sending::ListFormat::Csv;
  if (suffix == QStringLiteral("xlsx")) return sending::ListFormat::Xlsx;
  return sending::ListFormat::PlainText;
}

QString RecipientsListName() { return QStringLiteral("فهرست گیرندگان"); }

}  // namespace

// A list read and planned on the worker, with the credit it is set beside.
struct CampaignDialog::Planned {
  bool ofGroups = false;  // the phone book's: its header is no file's columns
  std::string source;
  std::optional<std::string> column;
  sending::RecipientTable table;
  sending::CampaignPlan plan;
  QString refusal;  // why the list cannot be sent as it is
  std::optional<double> credit;
  QString creditProblem;
};

CampaignDialog::CampaignDialog(CampaignWorker& worker, Dialogs& dialogs, sms::ServiceSettings settings,
                               sms::ExchangeTrace trace, CampaignAccount account, QWidget* parent)
    : QDialog(parent),
      worker_(worker),
      dialogs_(dialogs),
      settings_(std::move(settings)),
      trace_(std::move(trace)),
      account_(std::move(account)),
      journal_(sending::SendJournal::Open(worker.JournalFolder())),
      store_(journal_),
      zone_(account_.timeZone.empty() ? sending::MachineTimeZone(std::getenv("TZ")) : account_.timeZone) {
  setObjectName(QStringLiteral("dlgCampaign"));
  setWindowTitle(QStringLiteral("ارسال به فهرست"));
  setLayoutDirection(Qt::RightToLeft);
  // The window's font and colours, as its own controls have them.
  setAttribute(Qt::WA_WindowPropagation);

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("tabCampaign"));
  tabs_->addTab(BuildPlanPage(), QStringLiteral("فهرست تازه"));
  tabs_->addTab(BuildCampaignsPage(), QStringLiteral("ارسال‌ها"));
  tabs_->addTab(BuildReportPage(), QStringLiteral("گزارش تحویل"));
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int page) {
    if (page == kReportPage) ShowReport();
    if (page == kCampaignsPage) FollowRun();
  });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addWidget(BuildRunBar());
  ApplyAccessibleTexts();

  followTimer_ = new QTimer(this);
  followTimer_->setInterval(kFollowInterval);
  connect(followTimer_, &QTimer::timeout, this, &CampaignDialog::FollowRun);
  if (worker_.Running()) followTimer_->start();
  connect(&worker_, &CampaignWorker::progressed, this, &CampaignDialog::ShowProgress);
  connect(&worker_, &CampaignWorker::finished, this, &CampaignDialog::ShowRunEnd);
  ShowCampaigns();
  if (worker_.LastProgress()) ShowProgress(*worker_.LastProgress());
  // Unfinished campaigns are what a new dialog is most likely opened for.
  for (int row = 0; row < sendsOrder_.rowCount(); ++row) {
    if (!sendsModel_.Row(sendsOrder_.mapToSource(sendsOrder_.index(row, 0)).row()).Finished()) {
      tabs_->setCurrentIndex(kCampaignsPage);
      SelectRow(row);
      break;
    }
  }
  UpdateButtons();
  // Wide enough for the sends table's every column at once.
  resize(800, 520);
}

CampaignDialog::~CampaignDialog() = default;

QWidget* CampaignDialog::BuildPlanPage() {
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);

  fromFile_ = new QRadioButton(QStringLiteral("از فایل (متن ساده، CSV یا XLSX)"));
  fromFile_->setObjectName(QStringLiteral("rbListFile"));
  fromFile_->setChecked(true);
  listFile_ = new QLineEdit;
  listFile_->setObjectName(QStringLiteral("edListFile"));
  listFile_->setLayoutDirection(Qt::LeftToRight);
  auto* choose = new QPushButton(QStringLiteral("انتخاب فایل…"));
  choose->setObjectName(QStringLiteral("btnChooseList"));
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(listFile_, 1);
  fileRow->addWidget(choose);
  form->addRow(fromFile_, fileRow);

  fromRecipients_ = new QRadioButton(
      QStringLiteral("فهرست گیرندگان پنجره، همان‌گونه که هست (%1 سطر)").arg(account_.recipients.size()));
  fromRecipients_->setObjectName(QStringLiteral("rbRecipientsList"));
  form->addRow(fromRecipients_);
  AddGroupRow(*form);

  column_ = new QComboBox;
  column_->setObjectName(QStringLiteral("cbxColumn"));
  column_->addItem(QStringLiteral("خودکار"));
  form->addRow(QStringLiteral("ستون شماره‌ها"), column_);

  name_ = new QLineEdit(DefaultCampaignName(FormatMoment(QDateTime::currentDateTime())));
  name_->setObjectName(QStringLiteral("edCampaignName"));
  form->addRow(QStringLiteral("نام ارسال"), name_);

  template_ = new QPlainTextEdit(account_.text);
  template_->setObjectName(QStringLiteral("memTemplate"));
  template_->setTabChangesFocus(true);
  template_->setMaximumHeight(70);
  AddTemplateRow(*form);
  form->addRow(QStringLiteral("متن ({ستون} از سطر هر گیرنده)"), template_);

  plan_ = new QPushButton(QStringLiteral("بررسی فهرست"));
  plan_->setObjectName(QStringLiteral("btnPlan"));
  form->addRow(plan_);
  counts_ = new QLabel;
  counts_->setObjectName(QStringLiteral("lblCounts"));
  counts_->setWordWrap(true);
  form->addRow(counts_);
  wrongRows_ = new QPushButton(QStringLiteral("نمایش ردیف‌های نادرست"));
  wrongRows_->setObjectName(QStringLiteral("btnWrongRows"));
  form->addRow(wrongRows_);
  preview_ = new QPlainTextEdit;
  preview_->setObjectName(QStringLiteral("memPreview"));
  preview_->setReadOnly(true);
  preview_->setTabChangesFocus(true);
  preview_->setMaximumHeight(80);
  form->addRow(QStringLiteral("نخستین متن‌ها"), preview_);
  cost_ = new QLabel;
  cost_->setObjectName(QStringLiteral("lblCost"));
  cost_->setWordWrap(true);
  form->addRow(cost_);
  schedule_ = new CampaignScheduleFields(*form, zone_, this);
  start_ = new QPushButton(QStringLiteral("شروع ارسال"));
  start_->setObjectName(QStringLiteral("btnStart"));
  form->addRow(start_);

  connect(choose, &QAbstractButton::clicked, this, &CampaignDialog::ChooseList);
  connect(plan_, &QAbstractButton::clicked, this, &CampaignDialog::PlanList);
  connect(wrongRows_, &QAbstractButton::clicked, this, &CampaignDialog::ShowWrongRows);
  connect(start_, &QAbstractButton::clicked, this, &CampaignDialog::StartCampaign);
  // A plan stands only for the inputs it was made of.
  connect(listFile_, &QLineEdit::textChanged, this, [this] {
    column_->clear();
    column_->addItem(QStringLiteral("خودکار"));
    fromFile_->setChecked(true);
    ForgetPlan();
  });
  connect(fromFile_, &QAbstractButton::toggled, this, &CampaignDialog::ForgetPlan);
  connect(column_, &QComboBox::activated, this, &CampaignDialog::ForgetPlan);
  connect(template_, &QPlainTextEdit::textChanged, this, &CampaignDialog::ForgetPlan);
  return page;
}

// A group's contacts are the list, with their names and fields; a second group may be left out.
void CampaignDialog::AddGroupRow(QFormLayout& form) {
  fromPhoneBook_ = new QRadioButton(QStringLiteral("از دفترچه تلفن"));
  fromPhoneBook_->setObjectName(QStringLiteral("rbPhoneBook"));
  group_ = new ReloadingComboBox(QString());
  group_->setObjectName(QStringLiteral("cbxGroup"));
  group_->setPlaceholderText(ChooseGroupText());
  exceptGroup_ = new ReloadingComboBox(NoExceptGroupText());
  exceptGroup_->setObjectName(QStringLiteral("cbxExceptGroup"));
  auto* except = new QLabel(QStringLiteral("به‌جز گروه"));
  except->setBuddy(exceptGroup_);
  auto* row = new QHBoxLayout;
  row->addWidget(group_, 1);
  row->addWidget(except);
  row->addWidget(exceptGroup_, 1);
  form.addRow(fromPhoneBook_, row);
  for (ReloadingComboBox* box : {group_, exceptGroup_}) {
    box->SetReader([this] {
      std::vector<ReloadingComboBox::Item> items;
      for (const sending::ContactGroup& group : sending::ContactsDesk(journal_).Groups()) {
        const QString name = QString::fromStdString(group.name);
        items.push_back({GroupItemText(name, group.members), name, {}});
      }
      return items;
    });
    connect(box, &QComboBox::activated, fromPhoneBook_, [this] { fromPhoneBook_->setChecked(true); });
    connect(box, &QComboBox::currentIndexChanged, this, &CampaignDialog::ForgetPlan);
  }
  // A group's list has its own columns: the number's is always its contacts' number.
  connect(fromPhoneBook_, &QAbstractButton::toggled, this, [this](bool checked) {
    column_->setEnabled(!checked);
    ForgetPlan();
  });
}

// A kept text in place of typing it: put in the text box, where it may be changed.
void CampaignDialog::AddTemplateRow(QFormLayout& form) {
  textTemplate_ = new ReloadingComboBox(NoTemplateText());
  textTemplate_->setObjectName(QStringLiteral("cbxPlanTemplate"));
  textTemplate_->SetReader([this] {
    std::vector<ReloadingComboBox::Item> items;
    for (const sending::SavedTemplate& kept : sending::ContactsDesk(journal_).Templates()) {
      const QString name = QString::fromStdString(kept.name);
      items.push_back({name, name, QString::fromStdString(kept.text)});
    }
    return items;
  });
  form.addRow(QStringLiteral("الگوی پیام"), textTemplate_);
  connect(textTemplate_, &QComboBox::activated, this, [this](int index) {
    if (index > 0) template_->setPlainText(textTemplate_->ChosenPayload());
  });
  // The box names a template only while the text is the template's.
  connect(template_, &QPlainTextEdit::textChanged, this, [this] {
    if (!textTemplate_->ChosenName().isEmpty() && template_->toPlainText() != textTemplate_->ChosenPayload()) {
      textTemplate_->Choose(QString());
    }
  });
}

void CampaignDialog::UseGroup(const QString& group) {
  tabs_->setCurrentIndex(kPlanPage);
  group_->Reload();
  group_->Choose(group);
  fromPhoneBook_->setChecked(true);
  ForgetPlan();
}

QWidget* CampaignDialog::BuildCampaignsPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  sendsOrder_.setSourceModel(&sendsModel_);
  sendsOrder_.setSortRole(CampaignSendsModel::kSortRole);
  campaigns_ = new RowTableView(QStringLiteral("tblCampaigns"), sendsOrder_);
  campaigns_->setSelectionMode(QAbstractItemView::SingleSelection);
  layout->addWidget(campaigns_);
  runOn_ = new QPushButton(QStringLiteral("ادامه ارسال"));
  runOn_->setObjectName(QStringLiteral("btnRunOn"));
  runNow_ = new QPushButton(QStringLiteral("ارسال اکنون"));
  runNow_->setObjectName(QStringLiteral("btnRunNow"));
  moveTo_ = NewScheduleTimeEdit(QStringLiteral("dteMoveTo"));
  ShowMomentIn(*moveTo_, std::chrono::floor<std::chrono::minutes>(sending::UtcNow() + std::chrono::hours(1)), zone_);
  move_ = new QPushButton(QStringLiteral("تغییر زمان ارسال"));
  move_->setObjectName(QStringLiteral("btnMoveCampaign"));
  cancel_ = new QPushButton(QStringLiteral("لغو ارسال"));
  cancel_->setObjectName(QStringLiteral("btnCancelCampaign"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(runOn_);
  buttons->addWidget(runNow_);
  buttons->addWidget(moveTo_);
  buttons->addWidget(move_);
  buttons->addWidget(cancel_);
  buttons->addStretch();
  layout->addLayout(buttons);
  connect(runOn_, &QAbstractButton::clicked, this, &CampaignDialog::RunOn);
  connect(runNow_, &QAbstractButton::clicked, this, &CampaignDialog::RunNow);
  connect(move_, &QAbstractButton::clicked, this, &CampaignDialog::MoveCampaign);
  connect(cancel_, &QAbstractButton::clicked, this, &CampaignDialog::CancelSelected);
  connect(campaigns_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CampaignDialog::UpdateButtons);
  return page;
}

QWidget* CampaignDialog::BuildReportPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  reportOf_ = new QLabel;
  reportOf_->setObjectName(QStringLiteral("lblReportOf"));
  totals_ = new QLabel;
  totals_->setObjectName(QStringLiteral("lblTotals"));
  totals_->setWordWrap(true);
  stateFilter_ = new QComboBox;
  stateFilter_->setObjectName(QStringLiteral("cbxStateFilter"));
  auto* filterRow = new QHBoxLayout;
  filterRow->addWidget(new QLabel(QStringLiteral("وضعیت")));
  filterRow->addWidget(stateFilter_, 1);
  search_ = new QLineEdit;
  search_->setObjectName(QStringLiteral("edReportSearch"));
  search_->setPlaceholderText(ReportSearchPlaceholder());
  search_->setClearButtonEnabled(true);
  filterRow->addWidget(search_, 1);
  report_ = new RowTableView(QStringLiteral("tblReport"), reportFilter_);
  refresh_ = new QPushButton(QStringLiteral("تازه کردن"));
  refresh_->setObjectName(QStringLiteral("btnRefresh"));
  export_ = new QPushButton(QStringLiteral("خروجی…"));
  export_->setObjectName(QStringLiteral("btnExport"));
  resend_ = new QPushButton(QStringLiteral("ارسال دوباره به ناموفق‌ها"));
  resend_->setObjectName(QStringLiteral("btnResend"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(refresh_);
  buttons->addWidget(export_);
  buttons->addWidget(resend_);
  buttons->addStretch();
  reportLine_ = new QLabel;
  reportLine_->setObjectName(QStringLiteral("lblReportLine"));
  reportLine_->setWordWrap(true);
  layout->addWidget(reportOf_);
  layout->addWidget(totals_);
  layout->addLayout(filterRow);
  layout->addWidget(report_, 1);
  layout->addLayout(buttons);
  layout->addWidget(reportLine_);
  connect(stateFilter_, &QComboBox::activated, this, &CampaignDialog::ShowReportRows);
  connect(search_, &QLineEdit::textChanged, &reportFilter_, &ReportFilterModel::SetSearch);
  connect(refresh_, &QAbstractButton::clicked, this, &CampaignDialog::RefreshReport);
  connect(export_, &QAbstractButton::clicked, this, &CampaignDialog::ExportReport);
  connect(resend_, &QAbstractButton::clicked, this, &CampaignDialog::ResendToFailed);
  return page;
}

QWidget* CampaignDialog::BuildRunBar() {
  auto* bar = new QWidget;
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(0, 0, 0, 0);
  progress_ = new QProgressBar;
  progress_->setObjectName(QStringLiteral("pbrCampaign"));
  progress_->setRange(0, 1);
  progress_->setValue(0);
  progressLine_ = new QLabel;
  progressLine_->setObjectName(QStringLiteral("lblProgress"));
  progressLine_->setWordWrap(true);
  pause_ = new QPushButton(QStringLiteral("توقف"));
  pause_->setObjectName(QStringLiteral("btnPause"));
  auto* column = new QVBoxLayout;
  column->addWidget(progress_);
  column->addWidget(progressLine_);
  layout->addLayout(column, 1);
  layout->addWidget(pause_);
  connect(pause_, &QAbstractButton::clicked, &worker_, &CampaignWorker::Pause);
  return bar;
}

void CampaignDialog::ApplyAccessibleTexts() {
  for (const AccessibleText& text : CampaignAccessibleTexts()) {
    if (auto* control = findChild<QWidget*>(QString::fromLatin1(text.control))) {
      control->setAccessibleName(text.name);
      if (!text.description.isEmpty()) control->setAccessibleDescription(text.description);
    }
  }
}

void CampaignDialog::ChooseList() {
  const QString file = dialogs_.OpenFile(QStringLiteral("فایل فهرست"),
                                         QStringLiteral("فهرست (*.txt *.csv *.xlsx);;همه فایل‌ها (*)"));
  if (!file.isEmpty()) listFile_->setText(file);
}

void CampaignDialog::ForgetPlan() {
  planned_.reset();
  counts_->clear();
  preview_->clear();
  cost_->clear();
  UpdateButtons();
}

void CampaignDialog::PlanList() {
  if (job_.Busy()) return;
  const bool fromFile = fromFile_->isChecked();
  const QString file = listFile_->text().trimmed();
  if (fromFile && file.isEmpty()) {
    listFile_->setFocus();
    dialogs_.ShowMessage(QStringLiteral("فایل فهرست را انتخاب کنید"));
    return;
  }
  std::optional<sending::GroupChoice> groups;
  if (fromPhoneBook_->isChecked()) {
    if (group_->ChosenName().isEmpty()) {
      group_->setFocus();
      dialogs_.ShowMessage(group_->count() == 0 ? NoGroupsText() : ChooseGroupText());
      return;
    }
    groups.emplace().groups.push_back(group_->ChosenName().toStdString());
    if (!exceptGroup_->ChosenName().isEmpty()) groups->exceptGroups.push_back(exceptGroup_->ChosenName().toStdString());
  }
  ForgetPlan();
  auto planned = std::make_shared<Planned>();
  planned->ofGroups = groups.has_value();
  planned->source = fromFile ? file.toStdString() : RecipientsListName().toStdString();
  if (column_->currentIndex() > 0 && !groups) planned->column = column_->currentText().toStdString();
  sending::PlanOptions options;
  options.text = template_->toPlainText().toStdString();
  options.column = planned->column;
  try {
    // The opt-out list of this account.
    sending::SendingDesk desk(journal_, {settings_.endpointUrl, account_.userName, {}});
    for (const std::string& number : desk.OptOuts()) options.optOut.insert(number);
  } catch (const sending::JournalError& error) {
    dialogs_.ShowMessage(QString::fromUtf8(error.what()));
    return;
  }
  plan_->setEnabled(false);
  counts_->setText(QStringLiteral("در حال بررسی…"));
  job_.Start(
      [planned, options = std::move(options), fromFile, format = FormatOf(file), groups, folder = worker_.JournalFolder(),
       rows = account_.recipients.join(u'\n').toStdString(), settings = settings_, trace = trace_,
       userName = account_.userName, password = account_.password](std::stop_token stop) {
        try {
          if (groups) {
            // A connection of this thread's own, as the campaign worker has.
            sending::SendJournal journal = sending::SendJournal::Open(folder);
            sending::GroupList list = sending::ContactsDesk(journal).CampaignListOf(*groups);
            planned->source = std::move(list.source);
            planned->table = std::move(list.table);
          } else {
            planned->table = fromFile ? sending::ReadListFile(planned->source, format)
                                      : sending::ReadTextList(rows, planned->source);
          }
          planned->plan = sending::MakePlan(planned->table, planned->source, options);
        } catch (const sending::ListFileError& error) {
          planned->refusal =
              QString::fromStdString(groups ? sending::NamingContact(planned->table, error) : error.what());
          return;
        } catch (const std::runtime_error& error) {  // a group gone, or the journal
          planned->refusal = QString::fromUtf8(error.what());
          return;
        }
        if (planned->plan.recipients == 0) {
          planned->refusal = QStringLiteral("گیرنده‌ای برای ارسال نماند");
          return;
        }
        const sms::Client client(settings, trace, stop);
        const sms::Outcome<double> credit = client.GetCredit(userName, password.Text());
        if (!credit) {
          planned->creditProblem = QString::fromStdString(credit.failure().detail);
        } else if (const std::optional<std::string_view> refusal = sms::CreditRefusalText(credit.value())) {
          planned->refusal = QString::fromUtf8(*refusal);
        } else {
          planned->credit = credit.value();
        }
      },
      [this, planned](std::exception_ptr) {
        planned_ = planned;
        plan_->setEnabled(true);
        ShowPlan();
      });
}

void CampaignDialog::ShowPlan() {
  const Planned& planned = *planned_;
  // The header's names, once a file has shown them.
  if (column_->count() == 1 && !planned.ofGroups) {
    for (const std::string& name : planned.table.header) column_->addItem(QString::fromStdString(name));
  }
  if (!planned.refusal.isEmpty()) {
    counts_->setText(planned.refusal);
    UpdateButtons();
    return;
  }
  counts_->setText(PlanCountsLine(planned.plan));
  QStringList texts;
  for (const sending::PlannedBatch& batch : planned.plan.batches) {
    const QString text = QString::fromStdString(batch.text);
    if (texts.size() < static_cast<qsizetype>(kTextsShown) && !texts.contains(text)) texts << text;
  }
  preview_->setPlainText(texts.join(QStringLiteral("\n—\n")));
  cost_->setText(PlanCostLine(planned.plan, planned.credit, planned.creditProblem));
  UpdateButtons();
}

// Every row the plan left out, where the counts line gives only how many.
void CampaignDialog::ShowWrongRows() {
  if (!planned_ || !planned_->refusal.isEmpty()) return;
  dialogs_.ShowMessage(WrongRowsText(planned_->plan));
}

void CampaignDialog::StartCampaign() {
  if (!planned_ || !planned_->refusal.isEmpty() || worker_.Running()) return;
  const QString name = name_->text().trimmed();
  if (name.isEmpty()) {
    name_->setFocus();
    dialogs_.ShowMessage(QStringLiteral("نام ارسال را وارد کنید"));
    return;
  }
  const Planned& planned = *planned_;
  sending::CampaignRecord campaign;
  bool later = false;
  sending::CampaignSchedule schedule;
  try {
    schedule = schedule_->Schedule();
    later = schedule_->Later(sending::UtcNow());
    campaign = sending::SendingDesk(journal_).CreateCampaign(
        {name.toStdString(), settings_.endpointUrl, account_.userName, account_.sender, account_.flash,
         planned.source},
        planned.plan, sending::PlanFields(planned.table, planned.column, planned.source, planned.plan), schedule);
  } catch (const std::runtime_error& error) {  // a name taken, a window of no hours, or the journal
    dialogs_.ShowMessage(QString::fromUtf8(error.what()));
    return;
  }
  ForgetPlan();
  if (!later) {
    Run(campaign);
    return;
  }
  // Kept for its time: the window runs it then, while it is open, as the timer does otherwise.
  tabs_->setCurrentIndex(kCampaignsPage);
  ShowCampaigns();
  SelectCampaign(campaign.id);
  progressLine_->setText(QString::fromStdString(campaign.name) + QStringLiteral(": ") +
                         ScheduledLine(ScheduledTimeText(schedule)));
}

std::optional<sending::CampaignRecord> CampaignDialog::SelectedOfAccount() {
  std::optional<sending::CampaignRecord> campaign = SelectedCampaign();
  if (!campaign) return std::nullopt;
  if (campaign->endpoint != settings_.endpointUrl || campaign->userName != account_.userName) {
    dialogs_.ShowMessage(QStringLiteral("این ارسال از حساب %1 در %2 است")
                             .arg(QString::fromStdString(campaign->userName),
                                  QString::fromStdString(campaign->endpoint)));
    return std::nullopt;
  }
  return campaign;
}

void CampaignDialog::RunOn() {
  if (worker_.Running()) return;
  if (const auto campaign = SelectedOfAccount()) Run(*campaign);
}

void CampaignDialog::RunNow() {
  if (worker_.Running()) return;
  if (const auto campaign = SelectedOfAccount()) Run(*campaign, true);
}

void CampaignDialog::MoveCampaign() {
  const auto campaign = SelectedOfAccount();
  if (!campaign || (worker_.Running() && worker_.CampaignName() == QString::fromStdString(campaign->name))) return;
  try {
    const std::optional<sending::CampaignSchedule> schedule = store_.Schedule(campaign->id);
    store_.MoveTo(campaign->id, MomentIn(*moveTo_, schedule ? schedule->timeZone : zone_),
                  schedule ? schedule->timeZone : zone_);
  } catch (const sending::JournalError& error) {
    dialogs_.ShowMessage(QString::fromUtf8(error.what()));
    return;
  }
  ShowCampaigns();
}

void CampaignDialog::CancelSelected() {
  const auto campaign = SelectedOfAccount();
  if (!campaign) return;
  if (!dialogs_.Ask(CancelCampaignQuestion(QString::fromStdString(campaign->name)))) return;
  try {
    if (sending::CancelCampaign(journal_, campaign->id) == sending::CampaignChange::Running) {
      dialogs_.ShowMessage(QStringLiteral("این ارسال در حال انجام است؛ نخست آن را متوقف کنید"));
      return;
    }
  } catch (const sending::JournalError& error) {
    dialogs_.ShowMessage(QString::fromUtf8(error.what()));
    return;
  }
  ShowCampaigns();
}

void CampaignDialog::Run(const sending::CampaignRecord& campaign, bool beforeItsTime) {
  worker_.Run(campaign, account_.password, beforeItsTime);
  followTimer_->start();
  progressLine_->setText(QString::fromStdString(campaign.name));
  progress_->setRange(0, 0);  // busy until the first batch is told
  ShowWorkersCampaign();
}

void CampaignDialog::ShowWorkersCampaign() {
  tabs_->setCurrentIndex(kCampaignsPage);
  ShowCampaigns();
  try {
    if (const auto running = store_.Find(worker_.CampaignName().toStdString())) SelectCampaign(running->id);
  } catch (const sending::JournalError&) {
    // The list has said what the journal lacks.
  }
}

void CampaignDialog::SelectCampaign(std::int64_t campaign) {
  const int row = sendsModel_.RowOf(campaign);
  if (row >= 0) SelectRow(sendsOrder_.mapFromSource(sendsModel_.index(row, 0)).row());
}

// QTableView::selectRow picks its cell by the viewport's width, which a page not shown yet
// does not have.
void CampaignDialog::SelectRow(int row) {
  const QModelIndex index = sendsOrder_.index(row, CampaignSendsModel::kName);
  campaigns_->selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void CampaignDialog::ShowReport() {
  shownReport_.reset();
  const std::optional<sending::CampaignRecord> campaign = SelectedCampaign();
  if (campaign) {
    try {
      shownReport_ = std::make_shared<const sending::CampaignReport>(sending::SendingDesk(journal_).Report(*campaign));
    } catch (const sending::JournalError& error) {
      reportLine_->setText(QString::fromUtf8(error.what()));
    }
  }
  reportOf_->setText(campaign ? QString::fromStdString(campaign->name)
                              : QStringLiteral("ارسالی را در «ارسال‌ها» برگزینید"));
  totals_->setText(shownReport_ ? TotalsLine(shownReport_->totals) : QString());
  // Its name says what it is; a screen reader reads the totals themselves from here.
  totals_->setAccessibleDescription(totals_->text());
  // The filter keeps its state while the report has recipients in it.
  const QVariant chosen = stateFilter_->currentData();
  stateFilter_->clear();
  if (shownReport_) {
    const sending::DeliveryTotals& totals = shownReport_->totals;
    stateFilter_->addItem(AllStatesText(shownReport_->recipients.size()));
    stateFilter_->addItem(AllNotDeliveredText(totals.notDelivered), ReportFilterModel::kAllNotDelivered);
    std::size_t withState = 0;
    for (const auto& [state, count] : totals.perState) {
      stateFilter_->addItem(StateFilterText(state, count), state);
      withState += count;
    }
    if (withState < shownReport_->recipients.size()) {
      stateFilter_->addItem(StateFilterText(sending::kNoStateYet, shownReport_->recipients.size() - withState),
                            sending::kNoStateYet);
    }
    stateFilter_->setCurrentIndex(std::max(0, stateFilter_->findData(chosen)));
  }
  reportModel_.SetReport(shownReport_);
  report_->setColumnWidth(ReportTableModel::kStateText, StateColumnWidth(report_->fontMetrics()));
  ShowReportRows();
  UpdateButtons();
}

void CampaignDialog::ShowReportRows() {
  const QVariant filter = stateFilter_->currentData();
  reportFilter_.SetState(filter.isValid() ? std::optional<sending::DeliveryState>(filter.toLongLong()) : std::nullopt);
}

void CampaignDialog::RefreshReport() {
  const std::optional<sending::CampaignRecord> campaign = SelectedCampaign();
  if (!campaign || job_.Busy()) return;
  auto failure = std::make_shared<std::optional<sms::Failure>>();
  reportLine_->setText(QStringLiteral("در حال پرسیدن از سرویس‌دهنده…"));
  refresh_->setEnabled(false);
  job_.Start(
      [failure, campaign = *campaign, folder = worker_.JournalFolder(), settings = settings_, trace = trace_,
       userName = account_.userName, password = account_.password](std::stop_token stop) {
        // A connection of this thread's own, as the campaign worker has.
        sending::SendJournal journal = sending::SendJournal::Open(folder);
        const sms::Client client(settings, trace, stop);
        *failure = sending::SendingDesk(&journal, client, {campaign.endpoint, userName, password}).RefreshReport(campaign);
      },
      [this, failure](std::exception_ptr error) {
        refresh_->setEnabled(true);
        reportLine_->clear();
        if (error) {
          try {
            std::rethrow_exception(error);
          } catch (const std::exception& thrown) {
            reportLine_->setText(QString::fromUtf8(thrown.what()));
          }
        } else if (*failure) {
          dialogs_.ShowFailure(QString::fromUtf8(sms::kExchangeFailureMessage),
                               QString::fromStdString((*failure)->detail));
        }
        ShowReport();
      });
}

void CampaignDialog::ExportReport() {
  if (!shownReport_) return;
  const QString file = dialogs_.SaveFile(QStringLiteral("خروجی گزارش"),
                                         QStringLiteral("CSV (*.csv);;XLSX (*.xlsx)"),
                                         QString::fromStdString(shownReport_->campaign.name) + QStringLiteral(".csv"));
  if (file.isEmpty()) return;
  try {
    ExportSheet(file);
  } catch (const sending::ExportError& error) {
    dialogs_.ShowMessage(QString::fromUtf8(error.what()));
    return;
  }
  reportLine_->setText(ExportedLine(file));
}

void CampaignDialog::ExportSheet(const QString& file) const {
  sending::Sheet sheet = sending::ReportSheetOf(*shownReport_);
  if (WritesSolarHijri()) AddSolarHijriSeenAt(sheet, *shownReport_);
  if (FormatOf(file) == sending::ListFormat::Xlsx) {
    sending::WriteXlsxFile(file.toStdString(), sheet);
  } else {
    sending::WriteCsvFile(file.toStdString(), sheet);
  }
}

void CampaignDialog::ResendToFailed() {
  if (!shownReport_ || worker_.Running()) return;
  const std::set<std::int32_t> states = FailedStates();
  const sending::CampaignPlan plan = sending::PlanFromReport(*shownReport_, states);
  if (plan.recipients == 0) {
    dialogs_.ShowMessage(QStringLiteral("گیرنده‌ای نیست که پیامک به او نرسیده باشد"));
    return;
  }
  const QString base = QString::fromStdString(shownReport_->campaign.name) + QStringLiteral(" — ناموفق‌ها");
  QString name = base;
  try {
    for (int n = 2; store_.Find(name.toStdString()); ++n) name = base + QStringLiteral(" ") + QString::number(n);
    // A resend made a minute ago holds the same recipients: it is named, and «خیر» the default.
    const std::vector<sending::HeldResend> earlier = sending::ResendsHolding(journal_, shownReport_->campaign, plan);
    const QString question = earlier.empty() ? ResendQuestion(plan.recipients, name)
                                             : ResendAgainQuestion(plan.recipients, name, earlier);
    if (!dialogs_.Ask(question)) return;
    const sending::CampaignRecord created =
        sending::SendingDesk(journal_).CreateCampaignFromReport(name.toStdString(), *shownReport_, states, plan);
    Run(created);
  } catch (const std::runtime_error& error) {  // the journal
    dialogs_.ShowMessage(QString::fromUtf8(error.what()));
  }
}

void CampaignDialog::ShowCampaigns() {
  const std::optional<sending::CampaignRecord> selected = SelectedCampaign();
  std::vector<CampaignSendsRow> rows;
  try {
    for (sending::CampaignRecord& campaign : store_.All()) {
      const bool running = worker_.Running() && worker_.CampaignName() == QString::fromStdString(campaign.name);
      const std::vector<sending::CampaignBatch> batches = store_.Batches(campaign.id);
      const std::optional<sending::CampaignSchedule> schedule = store_.Schedule(campaign.id);
      rows.push_back(SendsRowOf(std::move(campaign), batches, running));
      rows.back().schedule = schedule;
    }
  } catch (const sending::JournalError& error) {
    progressLine_->setText(QString::fromUtf8(error.what()));
  }
  sendsModel_.SetRows(std::move(rows));
  if (selected) SelectCampaign(selected->id);
  campaigns_->resizeColumnsToContents();
  UpdateButtons();
}

void CampaignDialog::ShowProgress(const sending::CampaignProgress& progress) {
  progress_->setRange(0, static_cast<int>(std::max<std::size_t>(progress.recipients, 1)));
  progress_->setValue(static_cast<int>(progress.recipientsDone));
  progressLine_->setText(worker_.CampaignName() + QStringLiteral(": ") + ProgressLine(progress));
  if (!followPending_) {
    followPending_ = true;
    QTimer::singleShot(0, this, &CampaignDialog::FollowRun);
  }
}

void CampaignDialog::FollowRun() {
  followPending_ = false;
  if (!worker_.Running()) {
    followTimer_->stop();
    return;  // the run's end shows every row anew
  }
  if (tabs_->currentIndex() != kCampaignsPage) return;  // read again when the table shows
  for (int row = 0; row < sendsModel_.rowCount(); ++row) {
    const sending::CampaignRecord& campaign = sendsModel_.Row(row).campaign;
    if (QString::fromStdString(campaign.name) != worker_.CampaignName()) continue;
    try {
      CampaignSendsRow followed = SendsRowOf(campaign, store_.Batches(campaign.id), true);
      followed.schedule = sendsModel_.Row(row).schedule;
      sendsModel_.UpdateRow(std::move(followed));
    } catch (const sending::JournalError& error) {
      progressLine_->setText(QString::fromUtf8(error.what()));
    }
    return;
  }
}

void CampaignDialog::ShowRunEnd(const sending::CampaignRunResult& result, const QString& problem) {
  if (progress_->maximum() == 0) progress_->setRange(0, 1);
  progressLine_->setText(worker_.CampaignName() + QStringLiteral(": ") + RunEndLine(result, problem));
  ShowCampaigns();
}

void CampaignDialog::UpdateButtons() {
  const bool running = worker_.Running();
  start_->setEnabled(planned_ && planned_->refusal.isEmpty() && !running);
  wrongRows_->setEnabled(planned_ && planned_->refusal.isEmpty() &&
                         !(planned_->plan.invalid.empty() && planned_->plan.incomplete.empty()));
  pause_->setEnabled(running);
  const std::optional<sending::CampaignRecord> selected = SelectedCampaign();
  runOn_->setEnabled(selected && !running);
  const int selectedRow = selected ? sendsModel_.RowOf(selected->id) : -1;
  const bool scheduled = selectedRow >= 0 && sendsModel_.Row(selectedRow).schedule.has_value();
  const bool open = selected && !selected->cancelledUtc;
  runNow_->setEnabled(scheduled && open && !running);
  move_->setEnabled(scheduled && open && !running);
  moveTo_->setEnabled(scheduled && open && !running);
  cancel_->setEnabled(open && !(running && worker_.CampaignName() == QString::fromStdString(selected->name)));
  refresh_->setEnabled(shownReport_ && !job_.Busy());
  export_->setEnabled(shownReport_ != nullptr);
  resend_->setEnabled(shownReport_ && !running);
}

std::optional<sending::CampaignRecord> CampaignDialog::SelectedCampaign() {
  const QModelIndexList rows = campaigns_->selectionModel()->selectedRows();
  if (rows.isEmpty()) return std::nullopt;
  return sendsModel_.Row(sendsOrder_.mapToSource(rows.front()).row()).campaign;
}
