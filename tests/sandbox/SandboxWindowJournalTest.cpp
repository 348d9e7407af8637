// The real window and the real sandbox losing requests and replies on purpose: SendSMS shows
// the failure box, then asks the service's list of sent messages and writes one line, with the
// send journal ending in the right state; a window closed mid-check leaves the batch unknown,
// which the next window says and settles; a journal that cannot be used leaves the send as it
// was, with a warning line.
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <smsdesk/SendJournal.h>

#include "QtSandbox.h"
#include "WindowHarness.h"

namespace {

namespace sending = smsdesk::sending;

const QString kFailure = QStringLiteral("خطا در ارتباط با سرويس دهنده");
const QString kCreditPrefix = QStringLiteral("مانده اعتبار : ");
const QString kCheckedSent = QStringLiteral("پيامک ارسال شده است، SmsId = ");
const QString kCheckedNotSent = QStringLiteral("پيامک ارسال نشده است و ارسال دوباره بي خطر است");
const QString kNotJournalled = QStringLiteral("هشدار: اين ارسال در دفتر ارسال ثبت نشد");
const QString kUnsettledAtStart = QStringLiteral("1 ارسال پيشين نامعلوم مانده است");
const QString kEarlierNotSent = QStringLiteral("): پيامک ارسال نشده است");

void TypeDemoSend(WindowHarness& window, const QString& text) {
  window.Edit("edUserName")->setText(QStringLiteral("demo"));
  window.Edit("edPassword")->setText(QStringLiteral("demo-pass"));
  window.Edit("edSenderNumber")->setText(QStringLiteral("30001234"));
  window.Memo("memMessage")->setPlainText(text);
  window.Recipients()->clear();
  window.Recipients()->addItem(QStringLiteral("09121234567"));
}

sending::ReconcileOptions QuickChecks() {
  sending::ReconcileOptions options;
  options.pause = std::chrono::milliseconds(0);
  return options;
}

}  // namespace

class SandboxWindowJournalTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
  }
  void lostReplyOfAnAcceptedBatchEndsSentWithItsId();
  void lostRequestEndsNotSentAndSafeToSendAgain();
  void closedMidCheckIsUnknownSaidAtTheNextStartAndSettledByItsSend();
  void unusableJournalSendsAsBeforeWithAWarningLine();
  void aBatchAcceptedAMomentAgoIsAskedAboutBeforeItGoesAgain_data();
  void aBatchAcceptedAMomentAgoIsAskedAboutBeforeItGoesAgain();
  void aBatchStillUnknownIsAskedAboutBeforeItGoesAgain_data();
  void aBatchStillUnknownIsAskedAboutBeforeItGoesAgain();

 private:
  std::shared_ptr<sending::SendJournal> Journal() {
    return std::make_shared<sending::SendJournal>(sending::SendJournal::Open(folder_->path().toStdString()));
  }

  // Sends text with every request lost, and closes the window while the service's list is
  // being asked about it: the batch is left unknown.
  static void CloseMidCheck(Sandbox& sandbox, const std::shared_ptr<sending::SendJournal>& journal,
                            const QString& text) {
    WindowHarness window(sandbox.Settings());
    QVERIFY(window.Activate());
    sending::ReconcileOptions slow;
    slow.pause = std::chrono::hours(1);  // the check waits between its looks at the list
    window.Window().UseSendJournal(journal, "", slow);
    TypeDemoSend(window, text);
    QTest::mouseClick(window.Find<QAbstractButton>("btnSendSMS"), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor(
        [&] {
          const auto rows = journal->Newest(1);
          return !rows.empty() && rows[0].checks > 0;
        },
        20000));
    QVERIFY(window.Window().CallInProgress());  // the busy state covers the check
    window.Destroy();
  }

  std::unique_ptr<QTemporaryDir> folder_;  // a fresh journal per test
};

void SandboxWindowJournalTest::lostReplyOfAnAcceptedBatchEndsSentWithItsId() {
  Sandbox sandbox({QStringLiteral("--drop-replies"), QStringLiteral("1")});
  QVERIFY(sandbox.Started());
  WindowHarness window(sandbox.Settings());
  QVERIFY(window.Activate());
  auto journal = Journal();
  window.Window().UseSendJournal(journal, "", QuickChecks());
  TypeDemoSend(window, QStringLiteral("پاسخ گم شده"));

  window.Click("btnSendSMS");
  QCOMPARE(window.dialogs.messages, QStringList{kFailure});  // the box comes first, unchanged
  const QStringList lines = window.Result().trimmed().split(QLatin1Char('\n'));
  QCOMPARE(lines.size(), 2);
  QCOMPARE(lines[0], kFailure);
  QVERIFY2(lines[1].contains(kCheckedSent), qPrintable(window.Result()));
  const auto rows = journal->Newest(10);
  QCOMPARE(rows.size(), std::size_t{1});
  QCOMPARE(rows[0].state, sending::BatchState::Accepted);
  QVERIFY(rows[0].reconciled);
  QVERIFY2(lines[1].endsWith(QString::number(*rows[0].batchId)), qPrintable(lines[1]));
  QCOMPARE(window.Edit("edSmsId")->text(), QString::number(*rows[0].batchId));

  window.Click("btnGetCredit");
  QCOMPARE(window.Result(), kCreditPrefix + QStringLiteral("4999 پيامک"));  // charged once
}

void SandboxWindowJournalTest::lostRequestEndsNotSentAndSafeToSendAgain() {
  Sandbox sandbox({QStringLiteral("--drop-requests"), QStringLiteral("1")});
  QVERIFY(sandbox.Started());
  WindowHarness window(sandbox.Settings());
  QVERIFY(window.Activate());
  auto journal = Journal();
  window.Window().UseSendJournal(journal, "", QuickChecks());
  TypeDemoSend(window, QStringLiteral("درخواست گم شده"));

  window.Click("btnSendSMS");
  QCOMPARE(window.dialogs.messages, QStringList{kFailure});
  QVERIFY2(window.Result().trimmed().endsWith(kCheckedNotSent), qPrintable(window.Result()));
  QCOMPARE(journal->Newest(10).at(0).state, sending::BatchState::NotSent);
  QCOMPARE(window.Edit("edSmsId")->text(), QString());

  window.Click("btnGetCredit");
  QCOMPARE(window.Result(), kCreditPrefix + QStringLiteral("5000 پيامک"));
}

void SandboxWindowJournalTest::closedMidCheckIsUnknownSaidAtTheNextStartAndSettledByItsSend() {
  Sandbox sandbox({QStringLiteral("--drop-requests"), QStringLiteral("1")});
  QVERIFY(sandbox.Started());
  auto journal = Journal();
  CloseMidCheck(sandbox, journal, QStringLiteral("بسته شد"));
  if (QTest::currentTestFailed()) return;
  QCOMPARE(journal->Newest(1).at(0).state, sending::BatchState::Unknown);

  WindowHarness next(sandbox.Settings());
  QVERIFY(next.Activate());
  next.Window().UseSendJournal(journal, "", QuickChecks());
  QVERIFY2(next.Result().startsWith(kUnsettledAtStart), qPrintable(next.Result()));

  TypeDemoSend(next, QStringLiteral("بعدي"));
  next.Click("btnSendSMS");
  QVERIFY2(next.Result().contains(kEarlierNotSent), qPrintable(next.Result()));
  const auto rows = journal->Newest(10);
  QCOMPARE(rows.size(), std::size_t{2});
  QCOMPARE(rows[1].state, sending::BatchState::NotSent);  // the earlier batch
  QCOMPARE(rows[0].state, sending::BatchState::NotSent);  // this one, dropped too
}

void SandboxWindowJournalTest::unusableJournalSendsAsBeforeWithAWarningLine() {
  Sandbox sandbox({});
  QVERIFY(sandbox.Started());
  WindowHarness window(sandbox.Settings());
  QVERIFY(window.Activate());
  window.Window().UseSendJournal(nullptr, "the send journal /x/sending.sqlite cannot be used: it is damaged", {});
  TypeDemoSend(window, QStringLiteral("بدون دفتر"));
  window.Click("btnSendSMS");
  const QStringList lines = window.Result().trimmed().split(QLatin1Char('\n'));
  QCOMPARE(lines.size(), 3);
  QCOMPARE(lines[0], QStringLiteral("ارسال با موفقيت انجام شد"));
  QVERIFY(lines[1].startsWith(QStringLiteral("SmsId = ")));
  QVERIFY2(lines[2].startsWith(kNotJournalled) && lines[2].contains(QStringLiteral("/x/sending.sqlite")),
           qPrintable(lines[2]));
  QVERIFY(window.dialogs.messages.isEmpty());
}

void SandboxWindowJournalTest::aBatchAcceptedAMomentAgoIsAskedAboutBeforeItGoesAgain_data() {
  QTest::addColumn<bool>("again");
  QTest::newRow("no: the second batch does not go") << false;
  QTest::newRow("yes: it goes") << true;
}

// Enter pressed twice on SendSMS once sent two identical batches.
void SandboxWindowJournalTest::aBatchAcceptedAMomentAgoIsAskedAboutBeforeItGoesAgain() {
  QFETCH(bool, again);
  Sandbox sandbox({});
  QVERIFY(sandbox.Started());
  WindowHarness window(sandbox.Settings());
  QVERIFY(window.Activate());
  auto journal = Journal();
  window.Window().UseSendJournal(journal, "", QuickChecks());
  TypeDemoSend(window, QStringLiteral("دوبار فشردن"));
  window.Click("btnSendSMS");
  QCOMPARE(window.dialogs.questions, QStringList());  // nothing like it was sent before
  const QString first = window.Result();
  QVERIFY2(first.startsWith(QStringLiteral("ارسال با موفقيت انجام شد")), qPrintable(first));
  const std::int32_t batchId = *journal->Newest(1).at(0).batchId;

  window.dialogs.askAnswer = again;
  window.Click("btnSendSMS");
  QCOMPARE(window.dialogs.questions,
           QStringList{QStringLiteral("همین پیامک از همین فرستنده به همین گیرندگان کمتر از یک "
                                      "دقیقه پیش ارسال شد (SmsId = %1).\nدوباره فرستاده شود؟")
                           .arg(batchId)});
  QCOMPARE(journal->Newest(10).size(), std::size_t(again ? 2 : 1));
  if (!again) QCOMPARE(window.Result(), first);

  // Another text is another message: no question.
  window.Memo("memMessage")->setPlainText(QStringLiteral("پیام دیگر"));
  window.Click("btnSendSMS");
  QCOMPARE(window.dialogs.questions.size(), 1);
  QCOMPARE(journal->Newest(10).size(), std::size_t(again ? 3 : 2));
}

void SandboxWindowJournalTest::aBatchStillUnknownIsAskedAboutBeforeItGoesAgain_data() {
  QTest::addColumn<bool>("again");
  QTest::newRow("no, the default: nothing goes") << false;
  QTest::newRow("yes: the open one is settled first, then it goes") << true;
}

// A window closed while the service's list was asked leaves the batch unknown; pressing
// SendSMS on the same batch in the next window might send it twice.
void SandboxWindowJournalTest::aBatchStillUnknownIsAskedAboutBeforeItGoesAgain() {
  QFETCH(bool, again);
  Sandbox sandbox({QStringLiteral("--drop-requests"), QStringLiteral("1")});
  QVERIFY(sandbox.Started());
  auto journal = Journal();
  CloseMidCheck(sandbox, journal, QStringLiteral("نامعلوم"));
  if (QTest::currentTestFailed()) return;
  const std::int64_t open = journal->Newest(1).at(0).row;

  WindowHarness next(sandbox.Settings());
  QVERIFY(next.Activate());
  next.Window().UseSendJournal(journal, "", QuickChecks());
  TypeDemoSend(next, QStringLiteral("نامعلوم"));
  next.dialogs.askAnswer = again;
  next.Click("btnSendSMS");
  QCOMPARE(next.dialogs.questions.size(), 1);
  QVERIFY2(next.dialogs.questions[0].contains(QStringLiteral("ردیف %1 دفتر ارسال").arg(open)),
           qPrintable(next.dialogs.questions[0]));
  QCOMPARE(journal->Newest(10).size(), std::size_t(again ? 2 : 1));
  QCOMPARE(journal->Find(open)->state, again ? sending::BatchState::NotSent : sending::BatchState::Unknown);
}

QTEST_MAIN(SandboxWindowJournalTest)
#include "SandboxWindowJournalTest.moc"
