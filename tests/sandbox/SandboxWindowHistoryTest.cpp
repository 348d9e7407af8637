// The window's own history and opt-out list against the real sandbox: what the journal holds,
// shown with its states; a batch whose reply was lost, settled from the service's list with
// its verdict; and the opt-out list added to by hand and from a file, and taken from.
#include <QAbstractItemModel>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include <smsdesk/CampaignStore.h>
#include <smsdesk/Client.h>
#include <smsdesk/JournalledSend.h>
#include <smsdesk/SendJournal.h>

#include "HistoryDialog.h"
#include "OptOutDialog.h"
#include "QtSandbox.h"
#include "TypedKeys.h"
#include "WindowHarness.h"

namespace {

namespace sending = smsdesk::sending;

constexpr int kDeadlineMs = 30000;

sending::ReconcileOptions QuickChecks() {
  sending::ReconcileOptions options;
  options.pause = std::chrono::milliseconds(0);
  return options;
}

QStringList RowTexts(const QAbstractItemModel& model, int row) {
  QStringList texts;
  for (int column = 0; column < model.columnCount(); ++column) {
    texts << model.index(row, column).data().toString().remove(QChar(0x2066)).remove(QChar(0x2069));
  }
  return texts;
}

}  // namespace

class SandboxWindowHistoryTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
  }
  void historyShowsTheJournalAndSettlesALostReplyWithItsVerdict();
  void optOutListTakesTypedNumbersAndAFileAndGivesThemUp();

 private:
  std::shared_ptr<sending::SendJournal> Journal() {
    return std::make_shared<sending::SendJournal>(sending::SendJournal::Open(folder_->path().toStdString()));
  }

  std::unique_ptr<QTemporaryDir> folder_;
};

void SandboxWindowHistoryTest::historyShowsTheJournalAndSettlesALostReplyWithItsVerdict() {
  Sandbox sandbox({QStringLiteral("--drop-replies"), QStringLiteral("1")});
  QVERIFY(sandbox.Started());
  auto journal = Journal();
  // A batch the service took while its reply was lost, as a program that died left it, and
  // one the service refused.
  const std::vector<std::string> to{"09121234567"};
  const std::int64_t lost = journal->Begin({sandbox.Settings().endpointUrl, "demo", "30001234", to, "گم شده", false});
  const auto sent = sms::Client(sandbox.Settings()).SendBatchSms("demo", "demo-pass", to, "30001234", "گم شده", false);
  QVERIFY(!sent && sent.failure().requestSentInFull);
  QVERIFY(journal->MarkUnknown(lost, sent.failure().detail));
  const std::int64_t refused = journal->Begin({sandbox.Settings().endpointUrl, "demo", "30001234", to, "رد", false});
  QVERIFY(journal->MarkRefused(refused, 8));

  WindowHarness window(sandbox.Settings());
  QVERIFY(window.Activate());
  window.Window().UseSendJournal(journal, "", QuickChecks());
  window.Click("btnHistory");
  auto* dialog = window.Window().findChild<HistoryDialog*>();
  QVERIFY(dialog && dialog->isVisible());
  QVERIFY(!dialog->isModal());
  const QAbstractItemModel& batches = *dialog->findChild<QTableView*>(QStringLiteral("tblHistory"))->model();
  QCOMPARE(batches.rowCount(), 2);
  QStringList newest = RowTexts(batches, 0);
  QCOMPARE(newest.at(0), QString::number(refused));
  QCOMPARE(newest.mid(2), (QStringList{"پذیرفته نشد", "اعتبار کافي نيست (کد 8)", "30001234", "1", "رد"}));
  QCOMPARE(RowTexts(batches, 1).at(2), QStringLiteral("نامعلوم"));

  // Settling asks as the account the window's boxes hold.
  auto* settle = dialog->findChild<QPushButton*>(QStringLiteral("btnSettle"));
  QTest::mouseClick(settle, Qt::LeftButton);
  QCOMPARE(window.dialogs.messages, QStringList{"نام کاربري را وارد نماييد"});
  QVERIFY(!dialog->Busy());

  window.Edit("edUserName")->setText(QStringLiteral("demo"));
  window.Edit("edPassword")->setText(QStringLiteral("demo-pass"));
  QTest::mouseClick(settle, Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(!dialog->Busy(), kDeadlineMs);
  const auto settled = journal->Find(lost);
  QCOMPARE(settled->state, sending::BatchState::Accepted);
  const QString verdict = dialog->findChild<QPlainTextEdit*>(QStringLiteral("memVerdicts"))->toPlainText();
  QCOMPARE(verdict, QStringLiteral("ارسال پيشين (رديف %1 دفتر ارسال): پيامک ارسال شده است، SmsId = %2")
                        .arg(lost)
                        .arg(*settled->batchId));
  QCOMPARE(RowTexts(batches, 1).mid(2, 2),
           (QStringList{"پذیرفته شد (بنا بر فهرست سرویس)", QStringLiteral("SmsId = %1").arg(*settled->batchId)}));

  // Nothing left in doubt: said so, and nothing else asked.
  QTest::mouseClick(settle, Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(!dialog->Busy(), kDeadlineMs);
  QCOMPARE(dialog->findChild<QPlainTextEdit*>(QStringLiteral("memVerdicts"))->toPlainText(),
           QStringLiteral("هیچ ارسال نامعلومی از این حساب نمانده است"));

  // The window takes its keys meanwhile; a second press raises the same dialog.
  window.Click("btnHistory");
  QCOMPARE(window.Window().findChildren<HistoryDialog*>().size(), 1);
}

void SandboxWindowHistoryTest::optOutListTakesTypedNumbersAndAFileAndGivesThemUp() {
  WindowHarness window(sms::BuiltInServiceSettings());
  QVERIFY(window.Activate());
  auto journal = Journal();
  window.Window().UseSendJournal(journal, "", QuickChecks());
  window.Edit("edUserName")->setText(QStringLiteral("demo"));
  window.Click("btnOptOuts");
  auto* dialog = window.Window().findChild<OptOutDialog*>();
  QVERIFY(dialog && dialog->isVisible());
  QVERIFY(!dialog->isModal());
  auto* number = dialog->findChild<QLineEdit*>(QStringLiteral("edOptOutNumber"));
  auto* list = dialog->findChild<QListView*>(QStringLiteral("lstOptOuts"));
  auto* count = dialog->findChild<QLabel*>(QStringLiteral("lblOptOutCount"));
  const auto stored = [&] {
    sending::CampaignStore store(*journal);
    return store.OptOuts({sms::BuiltInServiceSettings().endpointUrl, "demo"});
  };

  // Typed as people write numbers, with the window's Persian digits: read as a paste reads it.
  number->setFocus();
  TypeKeys(number, QString::fromUtf8("+۹۸ 912 765 4321"));
  QTest::keyClick(number, Qt::Key_Return);
  QCOMPARE(stored(), std::vector<std::string>{"09127654321"});
  QCOMPARE(list->model()->rowCount(), 1);
  QCOMPARE(list->model()->index(0, 0).data().toString(), QStringLiteral("09127654321"));
  QVERIFY(number->text().isEmpty());
  QVERIFY(dialog->isVisible());  // Enter adds; it does not close the dialog

  // A mistyped number is refused, not stored.
  QTest::keyClicks(number, QStringLiteral("12345"));
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnOptOutAdd")), Qt::LeftButton);
  QCOMPARE(window.dialogs.messages, QStringList{"«12345» شماره همراه نیست و افزوده نشد"});
  QCOMPARE(stored().size(), std::size_t{1});

  // A customer list: its number column found, wrong rows left out and counted.
  const QString file = folder_->filePath(QStringLiteral("stop.csv"));
  QFile csv(file);
  QVERIFY(csv.open(QIODevice::WriteOnly));
  csv.write("name,mobile\nA,09351234567\nB,0098 912 000 0001\nC,12\nD,09351234567\n");
  csv.close();
  window.dialogs.fileAnswer = file;
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnOptOutImport")), Qt::LeftButton);
  QCOMPARE(stored(), (std::vector<std::string>{"09120000001", "09127654321", "09351234567"}));
  QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("lblOptOutLine"))->text(),
           QStringLiteral("2 شماره از فایل افزوده شد؛ 1 سطر شماره همراه نبود و کنار ماند"));
  QCOMPARE(count->text(), QStringLiteral("3 شماره در فهرست لغو اشتراک؛ ارسال به فهرست به آنها نمی‌فرستد"));

  // Taken off: the selected rows, with the button or Delete.
  list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnOptOutRemove")), Qt::LeftButton);
  QCOMPARE(stored(), (std::vector<std::string>{"09127654321", "09351234567"}));
  list->setFocus();
  list->selectionModel()->select(list->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
  QTest::keyClick(list, Qt::Key_Delete);
  QCOMPARE(stored(), std::vector<std::string>{"09127654321"});
  QCOMPARE(list->model()->rowCount(), 1);
}

QTEST_MAIN(SandboxWindowHistoryTest)
#include "SandboxWindowHistoryTest.moc"
