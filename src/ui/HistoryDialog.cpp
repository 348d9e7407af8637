#include "HistoryDialog.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <chrono>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include <smsdesk/Client.h>
#include <smsdesk/SendJournal.h>

#include "AccessibleTexts.h"
#include "DateTimeFormat.h"
#include "HintTexts.h"

namespace sending = smsdesk::sending;

namespace {

enum Column { kRow, kWritten, kState, kOutcome, kSender, kRecipients, kText };

// A journal time on this machine's clock, as the window writes the service's times.
QString LocalTimeText(sending::UtcTime utc) {
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(utc.time_since_epoch().count()).toLocalTime();
  const auto offset = std::chrono::seconds(local.offsetFromUtc());
  return FormatDateTime(sms::LocalDateTime(utc.time_since_epoch() + offset));
}

QStandardItem* Cell(const QString& text) {
  auto* cell = new QStandardItem(text);
  cell->setEditable(false);
  cell->setToolTip(text);
  return cell;
}

// Numbers, times and ids read left to right inside the right-to-left table.
QStandardItem* LeftToRightCell(const QString& text) {
  return Cell(QChar(0x2066) + text + QChar(0x2069));  // left-to-right isolate
}

QList<QStandardItem*> BatchRow(const sending::JournalBatch& batch) {
  QString text = QString::fromStdString(batch.batch.text);
  text.replace(u'\n', u' ');
  return {LeftToRightCell(QString::number(batch.row)),
          LeftToRightCell(LocalTimeText(batch.writtenUtc)),
          Cell(BatchStateText(batch.state, batch.reconciled)),
          Cell(BatchOutcomeText(batch)),
          LeftToRightCell(QString::fromStdString(batch.batch.sender)),
          LeftToRightCell(QString::number(batch.batch.recipients.size())),
          Cell(text)};
}

}  // namespace

HistoryDialog::HistoryDialog(std::filesystem::path journalFolder, sms::ServiceSettings settings,
                             sms::ExchangeTrace trace, sending::ReconcileOptions options, AccountSource account,
                             QWidget* parent)
    : QDialog(parent),
      journalFolder_(std::move(journalFolder)),
      settings_(std::move(settings)),
      trace_(std::move(trace)),
      options_(options),
      account_(std::move(account)) {
  setObjectName(QStringLiteral("dlgHistory"));
  setWindowTitle(QStringLiteral("ارسال‌های پیشین"));
  setLayoutDirection(Qt::RightToLeft);
  setAttribute(Qt::WA_WindowPropagation);

  batches_.setHorizontalHeaderLabels(HistoryColumns());
  table_ = new QTableView;
  table_->setObjectName(QStringLiteral("tblHistory"));
  table_->setModel(&batches_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setTabKeyNavigation(false);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
  table_->horizontalHeader()->setStretchLastSection(true);

  shown_ = new QLabel;
  shown_->setObjectName(QStringLiteral("lblHistoryShown"));
  settle_ = new QPushButton(QStringLiteral("بررسی نامعلوم‌ها"));
  settle_->setObjectName(QStringLiteral("btnSettle"));
  settle_->setAutoDefault(false);
  reload_ = new QPushButton(QStringLiteral("خواندن دوباره"));
  reload_->setObjectName(QStringLiteral("btnReloadHistory"));
  reload_->setAutoDefault(false);
  verdicts_ = new QPlainTextEdit;
  verdicts_->setObjectName(QStringLiteral("memVerdicts"));
  verdicts_->setReadOnly(true);
  verdicts_->setTabChangesFocus(true);
  verdicts_->setMaximumHeight(5 * fontMetrics().lineSpacing());
  verdicts_->setPlaceholderText(QStringLiteral("نتیجه بررسی ارسال‌های نامعلوم اینجا نوشته می‌شود"));

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(shown_, 1);
  buttons->addWidget(settle_);
  buttons->addWidget(reload_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_, 1);
  layout->addLayout(buttons);
  layout->addWidget(verdicts_);
  NameControls(*this, HistoryAccessibleTexts());

  connect(settle_, &QAbstractButton::clicked, this, &HistoryDialog::Settle);
  connect(reload_, &QAbstractButton::clicked, this, &HistoryDialog::ShowBatches);
  ShowBatches();
  resize(720, 420);
}

HistoryDialog::~HistoryDialog() = default;

void HistoryDialog::ShowBatches() {
  batches_.removeRows(0, batches_.rowCount());
  try {
    sending::SendJournal journal = sending::SendJournal::Open(journalFolder_);
    const std::vector<sending::JournalBatch> newest = journal.Newest(kShownBatches);
    for (const sending::JournalBatch& batch : newest) batches_.appendRow(BatchRow(batch));
    shown_->setText(HistoryShownText(newest.size()));
  } catch (const sending::JournalError& error) {
    shown_->setText(JournalNeededText(error.what()));
  }
  table_->resizeColumnsToContents();
  if (batches_.rowCount() > 0) table_->setCurrentIndex(batches_.index(0, kRow));
}

void HistoryDialog::Settle() {
  if (job_.Busy()) return;
  std::optional<sending::Account> account = account_();
  if (!account) return;
  settle_->setEnabled(false);
  verdicts_->setPlainText(SettlingText());
  struct Settled {
    std::vector<sending::SettledRow> rows;
    QString problem;
  };
  auto settled = std::make_shared<Settled>();
  job_.Start(
      [settled, folder = journalFolder_, settings = settings_, trace = trace_, options = options_,
       account = std::move(*account)](std::stop_token stop) {
        try {
          // A connection of this thread's own, as the campaign worker keeps.
          sending::SendJournal journal = sending::SendJournal::Open(folder);
          const sms::Client client(settings, trace, stop);
          settled->rows = sending::SendingDesk(&journal, client, account, options).SettleOpenBatches(stop);
        } catch (const sending::JournalError& error) {
          settled->problem = JournalNeededText(error.what());
        }
      },
      [this, settled](std::exception_ptr error) {
        settle_->setEnabled(true);
        QStringList lines;
        if (error) {
          try {
            std::rethrow_exception(error);
          } catch (const std::exception& thrown) {
            lines << QString::fromUtf8(thrown.what());
          } catch (...) {
            lines << QStringLiteral("Unknown error");
          }
        }
        for (const sending::SettledRow& row : settled->rows) lines << SettledLine(row);
        if (!settled->problem.isEmpty()) lines << settled->problem;
        if (lines.isEmpty()) lines << NothingToSettleText();  // settled->rows was empty
        verdicts_->setPlainText(lines.join(u'\n'));
        ShowBatches();
      });
}
