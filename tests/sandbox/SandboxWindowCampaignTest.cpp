// The real window following a campaign against the real sandbox: its status line names the
// campaign and its progress and stays when the dialog goes with Escape, and a click on it opens
// the dialog on that campaign; closing the window mid-run asks, keeps it open by default, and
// on a yes stops once the batch in flight is recorded, leaving no batch in doubt.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>

#include <smsdesk/CampaignCounts.h>
#include <smsdesk/CampaignPlan.h>
#include <smsdesk/CampaignStore.h>
#include <smsdesk/RecipientTable.h>
#include <smsdesk/SendJournal.h>

#include "CampaignDialog.h"
#include "CampaignSendsModel.h"
#include "QtSandbox.h"
#include "RecordingDialogs.h"
#include "SendGate.h"
#include "uMain.h"

namespace {

namespace sending = smsdesk::sending;

constexpr int kDeadlineMs = 30000;
const QString kCloseQuestion = QStringLiteral("ارسال به فهرست در جریان است؛ پس از دستهٔ در راه متوقف شود؟");

// count numbers from 09120000000 on, one a line.
QString WriteList(const QTemporaryDir& folder, int count) {
  QString text;
  for (int i = 0; i < count; ++i) text += QStringLiteral("0912%1\n").arg(i, 7, 10, QLatin1Char('0'));
  const QString path = folder.filePath(QStringLiteral("list.txt"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write(text.toUtf8());
  return path;
}

}  // namespace

class SandboxWindowCampaignTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void theStatusLineFollowsTheRunAndOpensTheDialogOnIt();
  void closingMidRunAsksAndStopsOnlyAfterTheBatchInFlight();

 private:
  sending::SendJournal Journal() { return sending::SendJournal::Open(folder_->path().toStdString()); }

  sending::CampaignCounts Counts(const std::string& name) {
    sending::SendJournal journal = Journal();
    sending::CampaignStore store(journal);
    return sending::CountsOf(store.Batches(store.Find(name)->id));
  }

  // Plans the list in the dialog under this name and starts it.
  [[nodiscard]] bool Start(CampaignDialog* dialog, const QString& name, int count) {
    dialog->findChild<QLineEdit*>(QStringLiteral("edCampaignName"))->setText(name);
    dialog->findChild<QLineEdit*>(QStringLiteral("edListFile"))->setText(WriteList(*folder_, count));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnPlan")), Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return !dialog->Busy(); }, kDeadlineMs)) return false;
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnStart")), Qt::LeftButton);
    return window_->CampaignInProgress();
  }

  CampaignDialog* OpenDialog() {
    QTest::mouseClick(window_->findChild<QPushButton*>(QStringLiteral("btnSendToList")), Qt::LeftButton);
    return window_->findChild<CampaignDialog*>();
  }

  QPushButton* Status() { return window_->findChild<QPushButton*>(QStringLiteral("btnCampaignStatus")); }

  std::unique_ptr<QTemporaryDir> folder_;
  std::unique_ptr<Sandbox> sandbox_;
  SendGate gate_;
  RecordingDialogs dialogs_;
  std::unique_ptr<TfrmMain> window_;
};

void SandboxWindowCampaignTest::init() {
  folder_ = std::make_unique<QTemporaryDir>();
  QVERIFY(folder_->isValid());
  sandbox_ = std::make_unique<Sandbox>(QStringList{});
  QVERIFY(sandbox_->Started());
  gate_.Allow(2);
  dialogs_ = RecordingDialogs();
  window_ = std::make_unique<TfrmMain>(sandbox_->Settings(), dialogs_, nullptr, gate_.Trace());
  window_->show();
  QVERIFY(QTest::qWaitForWindowActive(window_.get()));
  window_->UseSendJournal(std::make_shared<sending::SendJournal>(Journal()), "", {});
  window_->findChild<QLineEdit*>(QStringLiteral("edUserName"))->setText(QStringLiteral("demo"));
  window_->findChild<QLineEdit*>(QStringLiteral("edPassword"))->setText(QStringLiteral("demo-pass"));
  window_->findChild<QLineEdit*>(QStringLiteral("edSenderNumber"))->setText(QStringLiteral("30001234"));
  window_->findChild<QPlainTextEdit*>(QStringLiteral("memMessage"))->setPlainText(QStringLiteral("سلام"));
}

void SandboxWindowCampaignTest::cleanup() {
  gate_.Allow(-1);
  window_.reset();
  sandbox_.reset();
  folder_.reset();
}

void SandboxWindowCampaignTest::theStatusLineFollowsTheRunAndOpensTheDialogOnIt() {
  // An unfinished campaign older than the one to run: a new dialog would select it first.
  {
    sending::SendJournal journal = Journal();
    sending::CampaignStore store(journal);
    sending::PlanOptions options;
    options.text = "old";
    const sending::RecipientTable table = sending::ReadTextList("09350000001\n", "old.txt");
    store.Create({"older", sandbox_->Settings().endpointUrl, "demo", "30001234", false, "old.txt"},
                 sending::MakePlan(table, "old.txt", options));
  }
  QVERIFY(!Status()->isVisible());
  CampaignDialog* dialog = OpenDialog();
  QVERIFY(dialog);
  QVERIFY(Start(dialog, QStringLiteral("winter"), 500));
  QTRY_VERIFY_WITH_TIMEOUT(gate_.Held(), kDeadlineMs);  // two batches in, the third held

  QPointer<CampaignDialog> shown = dialog;
  QTest::keyClick(dialog, Qt::Key_Escape);
  QTRY_VERIFY(shown.isNull());
  QVERIFY(window_->CampaignInProgress());
  QVERIFY(Status()->isVisible());
  // The pace follows the counts, and changes with the machine's speed.
  const QString expected = QStringLiteral("ارسال به فهرست «winter»\nدسته 2 از 5، گیرنده 200 از 500");
  QVERIFY2(Status()->text().startsWith(expected), qPrintable(Status()->text()));
  QCOMPARE(Status()->accessibleDescription(), Status()->text());  // read out as it changes
  auto* progress = window_->findChild<QProgressBar*>(QStringLiteral("pbCampaign"));
  QVERIFY(progress->isVisible());
  QCOMPARE(progress->value(), 200);
  QCOMPARE(progress->maximum(), 500);

  QTest::mouseClick(Status(), Qt::LeftButton);
  dialog = window_->findChild<CampaignDialog*>();
  QVERIFY(dialog && dialog->isVisible());
  QCOMPARE(dialog->findChild<QTabWidget*>(QStringLiteral("tabCampaign"))->currentIndex(), 1);
  auto* campaigns = dialog->findChild<QTableView*>(QStringLiteral("tblCampaigns"));
  QCOMPARE(campaigns->model()->rowCount(), 2);
  const QModelIndexList selected = campaigns->selectionModel()->selectedRows(CampaignSendsModel::kName);
  QCOMPARE(selected.size(), 1);
  QCOMPARE(selected.front().data().toString(), QStringLiteral("winter"));

  gate_.Allow(-1);
  QTRY_VERIFY_WITH_TIMEOUT(!window_->CampaignInProgress(), kDeadlineMs);
  QCOMPARE(Status()->text(), QStringLiteral("ارسال به فهرست «winter»\nهمه دسته‌ها پذیرفته شد"));
  QVERIFY(!progress->isVisible());
  QVERIFY(window_->isVisible());
  QVERIFY(dialogs_.questions.isEmpty());
}

void SandboxWindowCampaignTest::closingMidRunAsksAndStopsOnlyAfterTheBatchInFlight() {
  CampaignDialog* dialog = OpenDialog();
  QVERIFY(dialog);
  QVERIFY(Start(dialog, QStringLiteral("spring"), 500));
  QTRY_VERIFY_WITH_TIMEOUT(gate_.Held(), kDeadlineMs);

  // The default answer keeps the window open and the campaign going.
  dialogs_.askAnswer = false;
  QVERIFY(!window_->close());
  QCOMPARE(dialogs_.questions, QStringList{kCloseQuestion});
  QVERIFY(window_->isVisible());
  QVERIFY(window_->CampaignInProgress());

  dialogs_.askAnswer = true;
  QVERIFY(!window_->close());
  QCOMPARE(dialogs_.questions.size(), 2);
  QVERIFY(window_->isVisible());  // the batch in flight is not cut off
  QVERIFY(Status()->text().endsWith(QStringLiteral("دسته در راه به پایان می‌رسد و ثبت می‌شود، سپس پنجره بسته می‌شود")));
  gate_.Allow(-1);
  QTRY_VERIFY_WITH_TIMEOUT(!window_->isVisible(), kDeadlineMs);
  QVERIFY(!window_->CampaignInProgress());
  const sending::CampaignCounts counts = Counts("spring");
  QCOMPARE(counts.sent, std::size_t{300});  // the two let through and the one held
  QCOMPARE(counts.pending, std::size_t{200});
  QCOMPARE(counts.unknown, std::size_t{0});
}

QTEST_MAIN(SandboxWindowCampaignTest)
#include "SandboxWindowCampaignTest.moc"
