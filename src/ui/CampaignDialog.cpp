#include "CampaignDialog.h"

#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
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
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <set>
#include <utility>

#include <smsdesk/CampaignCounts.h>
#include <smsdesk/CampaignLifecycle.h>
#include <smsdesk/Client.h>
#include <smsdesk/ReportExport.h>
#include <smsdesk/SendingDesk.h>

#include "CampaignTexts.h"
#include "CampaignWorker.h"
#include "CodeTexts.h"
#include "Dialogs.h"

namespace sending = smsdesk::sending;

namespace {

constexpr std::size_t kTextsShown = 3;
constexpr int kFinishedRole = Qt::UserRole;  // of a campaign's state cell

constexpr int kCampaignsPage = 1;
constexpr int kReportPage = 2;

enum ReportColumn { kNumber, kStateText, kBatch, kSeenAt, kReportColumns };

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

QString SeenText(const std::optional<sending::UtcTime>& seen) {
  if (!seen) return {};
  return QDateTime::fromMSecsSinceEpoch(seen->time_since_epoch().count(), Qt::UTC)
      .toLocalTime()
      .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

enum CampaignColumn { kName, kSender, kRecipients, kSent, kRefused, kPending, kUnknown, kState, kColumns };

sending::ListFormat FormatOf(const QString& file) {
  const QString suffix = QFileInfo(file).suffix().toLower();
  if (suffix == QStringLiteral("csv")) return sending::ListFormat::Csv;
  if (suffix == QStringLiteral("xlsx")) return sending::ListFormat::Xlsx;
  return sending::ListFormat::PlainText;
}

QString RecipientsListName() { return QStringLiteral("فهرست گیرندگان"); }

QTableWidgetItem* Cell(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  return item;
}

QTableWidgetItem* Cell(std::size_t number) { return Cell(QString::number(number)); }

// A read-only table chosen by whole rows, its columns named, the last one taking the width left.
QTableWidget* RowTable(const QString& name, const QStringList& headers) {
  auto* table = new QTableWidget(0, static_cast<int>(headers.size()));
  table->setObjectName(name);
  table->setHorizontalHeaderLabels(headers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->verticalHeader()->hide();
  table->horizontalHeader()->setStretchLastSection(true);
  return table;
}

}  // namespace

// A list read and planned on the worker, with the credit it is set beside.
struct CampaignDialog::Planned {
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
      store_(journal_) {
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
  });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addWidget(BuildRunBar());
  ApplyAccessibleTexts();

  connect(&worker_, &CampaignWorker::progressed, this, &CampaignDialog::ShowProgress);
  connect(&worker_, &CampaignWorker::finished, this, &CampaignDialog::ShowRunEnd);
  ShowCampaigns();
  if (worker_.LastProgress()) ShowProgress(*worker_.LastProgress());
  // Unfinished campaigns are what a new dialog is most likely opened for.
  for (int row = 0; row < campaigns_->rowCount(); ++row) {
    if (!campaigns_->item(row, kState)->data(kFinishedRole).toBool()) {
      tabs_->setCurrentIndex(kCampaignsPage);
      SelectRow(row);
      break;
    }
  }
  UpdateButtons();
  resize(640, 520);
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

  column_ = new QComboBox;
  column_->setObjectName(QStringLiteral("cbxColumn"));
  column_->addItem(QStringLiteral("خودکار"));
  form->addRow(QStringLiteral("ستون شماره‌ها"), column_);

  name_ = new QLineEdit(QStringLiteral("فهرست ") +
                        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
  name_->setObjectName(QStringLiteral("edCampaignName"));
  form->addRow(QStringLiteral("نام ارسال"), name_);

  template_ = new QPlainTextEdit(account_.text);
  template_->setObjectName(QStringLiteral("memTemplate"));
  template_->setTabChangesFocus(true);
  template_->setMaximumHeight(70);
  form->addRow(QStringLiteral("متن ({ستون} از سطر هر گیرنده)"), template_);

  plan_ = new QPushButton(QStringLiteral("بررسی فهرست"));
  plan_->setObjectName(QStringLiteral("btnPlan"));
  form->addRow(plan_);
  counts_ = new QLabel;
  counts_->setObjectName(QStringLiteral("lblCounts"));
  counts_->setWordWrap(true);
  form->addRow(counts_);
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
  start_ = new QPushButton(QStringLiteral("شروع ارسال"));
  start_->setObjectName(QStringLiteral("btnStart"));
  form->addRow(start_);

  connect(choose, &QAbstractButton::clicked, this, &CampaignDialog::ChooseList);
  connect(plan_, &QAbstractButton::clicked, this, &CampaignDialog::PlanList);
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

QWidget* CampaignDialog::BuildCampaignsPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  campaigns_ = RowTable(QStringLiteral("tblCampaigns"),
                        {QStringLiteral("نام"), QStringLiteral("فرستنده"), QStringLiteral("گیرندگان"),
                         QStringLiteral("ارسال شده"), QStringLiteral("پذیرفته نشده"), QStringLiteral("مانده"),
                         QStringLiteral("نامعلوم"), QStringLiteral("وضعیت")});
  Q_ASSERT(campaigns_->columnCount() == kColumns);
  campaigns_->setSelectionMode(QAbstractItemView::SingleSelection);
  layout->addWidget(campaigns_);
  runOn_ = new QPushButton(QStringLiteral("ادامه ارسال"));
  runOn_->setObjectName(QStringLiteral("btnRunOn"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(runOn_);
  buttons->addStretch();
  layout->addLayout(buttons);
  connect(runOn_, &QAbstractButton::clicked, this, &CampaignDialog::RunOn);
  connect(campaigns_, &QTableWidget::itemSelectionChanged, this, &CampaignDialog::UpdateButtons);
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
  report_ = RowTable(QStringLiteral("tblReport"), {QStringLiteral("شماره"), QStringLiteral("وضعیت"),
                                                    QStringLiteral("دسته"), QStringLiteral("دیده شده در")});
  Q_ASSERT(report_->columnCount() == kReportColumns);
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
  ForgetPlan();
  auto planned = std::make_shared<Planned>();
  planned->source = fromFile ? file.toStdString() : RecipientsListName().toStdString();
  if (column_->currentIndex() > 0) planned->column = column_->currentText().toStdString();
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
      [planned, options = std::move(options), fromFile, format = FormatOf(file),
       rows = account_.recipients.join(u'\n').toStdString(), settings = settings_, trace = trace_,
       userName = account_.userName, password = account_.password](std::stop_token stop) {
        try {
          planned->table = fromFile ? sending::ReadListFile(planned->source, format)
                                    : sending::ReadTextList(rows, planned->source);
          planned->plan = sending::MakePlan(planned->table, planned->source, options);
        } catch (const sending::ListFileError& error) {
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
  if (column_->count() == 1) {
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
  try {
    campaign = sending::SendingDesk(journal_).CreateCampaign(
        {name.toStdString(), settings_.endpointUrl, account_.userName, account_.sender, account_.flash,
         planned.source},
        planned.plan, sending::FieldsOfPlan(planned.table, planned.column, planned.source, planned.plan));
  } catch (const std::runtime_error& error) {  // a name taken, or the journal
    dialogs_.ShowMessage(QString::fromUtf8(error.what()));
    return;
  }
  ForgetPlan();
  Run(campaign);
}

void CampaignDialog::RunOn() {
  const std::optional<sending::CampaignRecord> campaign = SelectedCampaign();
  if (!campaign || worker_.Running()) return;
  if (campaign->endpoint != settings_.endpointUrl || campaign->userName != account_.userName) {
    dialogs_.ShowMessage(QStringLiteral("این ارسال از حساب %1 در %2 است")
                             .arg(QString::fromStdString(campaign->userName),
                                  QString::fromStdString(campaign->endpoint)));
    return;
  }
  Run(*campaign);
}

void CampaignDialog::Run(const sending::CampaignRecord& campaign) {
  worker_.Run(campaign, account_.password);
  progressLine_->setText(QString::fromStdString(campaign.name));
  progress_->setRange(0, 0);  // busy until the first batch is told
  tabs_->setCurrentIndex(kCampaignsPage);
  ShowCampaigns();
  for (int row = 0; row < campaigns_->rowCount(); ++row) {
    if (campaigns_->item(row, kName)->text() == QString::fromStdString(campaign.name)) SelectRow(row);
  }
}

// QTableView::selectRow picks its cell by the viewport's width, which a page not shown yet
// does not have.
void CampaignDialog::SelectRow(int row) {
  const QModelIndex index = campaigns_->model()->index(row, kName);
  campaigns_->selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void CampaignDialog::ShowReport() {
  shownReport_.reset();
  const std::optional<sending::CampaignRecord> campaign = SelectedCampaign();
  if (campaign) {
    try {
      shownReport_ = sending::SendingDesk(journal_).Report(*campaign);
    } catch (const sending::JournalError& error) {
      reportLine_->setText(QString::fromUtf8(error.what()));
    }
  }
  reportOf_->setText(campaign ? QString::fromStdString(campaign->name)
                              : QStringLiteral("ارسالی را در «ارسال‌ها» برگزینید"));
  totals_->setText(shownReport_ ? TotalsLine(shownReport_->totals) : QString());
  // The filter keeps its state while the report has recipients in it.
  const QVariant chosen = stateFilter_->currentData();
  stateFilter_->clear();
  if (shownReport_) {
    const sending::DeliveryTotals& totals = shownReport_->totals;
    stateFilter_->addItem(AllStatesText(shownReport_->recipients.size()));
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
  ShowReportRows();
  UpdateButtons();
}

void CampaignDialog::ShowReportRows() {
  report_->setRowCount(0);
  if (!shownReport_) return;
  const QVariant filter = stateFilter_->currentData();
  report_->setUpdatesEnabled(false);
  for (const sending::ReportRecipient& recipient : shownReport_->recipients) {
    if (filter.isValid() && filter.toInt() != recipient.state) continue;
    const int row = report_->rowCount();
    report_->insertRow(row);
    report_->setItem(row, kNumber, Cell(QString::fromStdString(recipient.number)));
    report_->setItem(row, kStateText, Cell(ReportStateText(recipient.state)));
    report_->setItem(row, kBatch, Cell(recipient.batchId ? QString::number(*recipient.batchId) : QString()));
    report_->setItem(row, kSeenAt, Cell(SeenText(recipient.seenUtc)));
  }
  report_->setUpdatesEnabled(true);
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
    const sending::Sheet sheet = sending::ReportSheetOf(*shownReport_);
    if (FormatOf(file) == sending::ListFormat::Xlsx) {
      sending::WriteXlsxFile(file.toStdString(), sheet);
    } else {
      sending::WriteCsvFile(file.toStdString(), sheet);
    }
  } catch (const sending::ExportError& error) {
    dialogs_.ShowMessage(QString::fromUtf8(error.what()));
    return;
  }
  reportLine_->setText(ExportedLine(file));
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
  campaigns_->setRowCount(0);
  try {
    for (const sending::CampaignRecord& campaign : store_.All()) {
      const sending::CampaignCounts counts = sending::CountsOf(store_.Batches(campaign.id));
      const QString name = QString::fromStdString(campaign.name);
      const int row = campaigns_->rowCount();
      campaigns_->insertRow(row);
      campaigns_->setItem(row, kName, Cell(name));
      campaigns_->setItem(row, kSender, Cell(QString::fromStdString(campaign.sender)));
      campaigns_->setItem(row, kRecipients, Cell(counts.recipients));
      campaigns_->setItem(row, kSent, Cell(counts.sent));
      campaigns_->setItem(row, kRefused, Cell(counts.refused));
      campaigns_->setItem(row, kPending, Cell(counts.pending));
      campaigns_->setItem(row, kUnknown, Cell(counts.unknown));
      campaigns_->setItem(
          row, kState, Cell(CampaignStateText(counts, worker_.Running() && worker_.CampaignName() == name)));
      campaigns_->item(row, kState)->setData(kFinishedRole, counts.Finished());
      if (selected && selected->id == campaign.id) SelectRow(row);
    }
  } catch (const sending::JournalError& error) {
    progressLine_->setText(QString::fromUtf8(error.what()));
  }
  campaigns_->resizeColumnsToContents();
  UpdateButtons();
}

void CampaignDialog::ShowProgress(const sending::CampaignProgress& progress) {
  progress_->setRange(0, static_cast<int>(std::max<std::size_t>(progress.recipients, 1)));
  progress_->setValue(static_cast<int>(progress.recipientsDone));
  progressLine_->setText(worker_.CampaignName() + QStringLiteral(": ") + ProgressLine(progress));
}

void CampaignDialog::ShowRunEnd(const sending::CampaignRunResult& result, const QString& problem) {
  if (progress_->maximum() == 0) progress_->setRange(0, 1);
  progressLine_->setText(worker_.CampaignName() + QStringLiteral(": ") + RunEndLine(result, problem));
  ShowCampaigns();
}

void CampaignDialog::UpdateButtons() {
  const bool running = worker_.Running();
  start_->setEnabled(planned_ && planned_->refusal.isEmpty() && !running);
  pause_->setEnabled(running);
  const std::optional<sending::CampaignRecord> selected = SelectedCampaign();
  runOn_->setEnabled(selected && !running);
  refresh_->setEnabled(shownReport_ && !job_.Busy());
  export_->setEnabled(shownReport_.has_value());
  resend_->setEnabled(shownReport_ && !running);
}

std::optional<sending::CampaignRecord> CampaignDialog::SelectedCampaign() {
  const QList<QTableWidgetItem*> items = campaigns_->selectedItems();
  if (items.isEmpty()) return std::nullopt;
  const QString name = campaigns_->item(items.front()->row(), kName)->text();
  try {
    return store_.Find(name.toStdString());
  } catch (const sending::JournalError&) {
    return std::nullopt;
  }
}
