// The real sandbox process and the real window: send, delivery report, inbox count and
// message list, read back from the result area as a user would see them.
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QTextDocument>
#include <QRegularExpression>
#include <QTest>

#include <memory>

#include "WindowHarness.h"

namespace {

const QString kSendDone = QStringLiteral("ارسال با موفقيت انجام شد");
const QString kDeliveryDone = QStringLiteral("گزارش وضعيت تحويل انجام شد");
const QString kDelivered = QStringLiteral("رسيده به گوشي");
const QString kBlockedByDestination = QStringLiteral("مسدود شده توسط مقصد");
const QString kNumberLabel = QStringLiteral("شماره = ");
const QString kStateLabel = QStringLiteral(", وضعيت = ");
const QString kCreditPrefix = QStringLiteral("مانده اعتبار : ");
const QString kCreditSuffix = QStringLiteral(" پيامک");

const QString kMessage = QStringLiteral("سلام از آزمون سرتاسری");

// The demo account, its private line and the message, as a user types them.
void TypeDemoAccountAndMessage(WindowHarness& window) {
  window.Edit("edUserName")->setText(QStringLiteral("demo"));
  window.Edit("edPassword")->setText(QStringLiteral("demo-pass"));
  window.Edit("edSenderNumber")->setText(QStringLiteral("30001234"));
  window.Memo("memMessage")->setPlainText(kMessage);
}

}  // namespace

class SandboxWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void sendThenDeliveryThenInboxThenMessages();
  void pastedMixedListIsCheckedSentAndReported();

 private:
  // The built-in settings, pointed at the sandbox this test started.
  sms::ServiceSettings SandboxSettings() const;

  QProcess sandbox_;
  QString endpointUrl_;
};

void SandboxWindowTest::initTestCase() {
  // A week passes in about seventeen minutes, so two minutes take a fifth of a second.
  sandbox_.start(QStringLiteral(SANDBOX_EXECUTABLE),
                 {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--accounts"),
                  QStringLiteral(SANDBOX_DEMO_ACCOUNTS), QStringLiteral("--time-scale"), QStringLiteral("600")});
  QVERIFY2(sandbox_.waitForStarted(10000), qPrintable(sandbox_.errorString()));

  const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:[0-9]+/SendService\\.svc)"));
  QByteArray output;
  QTRY_VERIFY_WITH_TIMEOUT((output += sandbox_.readAllStandardOutput(), listening.match(output).hasMatch()), 10000);
  endpointUrl_ = listening.match(output).captured(1);
}

void SandboxWindowTest::cleanupTestCase() {
  sandbox_.terminate();
  if (!sandbox_.waitForFinished(10000)) sandbox_.kill();
  QCOMPARE(sandbox_.exitStatus(), QProcess::NormalExit);
}

sms::ServiceSettings SandboxWindowTest::SandboxSettings() const {
  sms::ServiceSettings settings = sms::BuiltInServiceSettings();
  settings.endpointUrl = endpointUrl_.toStdString();
  return settings;
}

void SandboxWindowTest::sendThenDeliveryThenInboxThenMessages() {
  WindowHarness window(SandboxSettings());
  QVERIFY(window.Activate());

  TypeDemoAccountAndMessage(window);
  for (const char* number : {"09121234567", "09000000007"}) {
    window.dialogs.inputAnswer = QString::fromLatin1(number);
    window.Click("btnAddNumber");
  }
  QCOMPARE(window.Recipients()->count(), 2);

  window.Click("btnSendSMS");
  QVERIFY2(window.Result().startsWith(kSendDone), qPrintable(window.Result()));
  const QRegularExpressionMatch id = QRegularExpression(QStringLiteral("SmsId = ([0-9]+)")).match(window.Result());
  QVERIFY2(id.hasMatch(), qPrintable(window.Result()));
  const QString batchId = id.captured(1);

  // Asked again until the sandbox's clock has carried both messages to their final states.
  window.Edit("edSmsId")->setText(batchId);
  const QString delivered = kNumberLabel + QStringLiteral("09121234567") + kStateLabel + kDelivered;
  const QString blocked = kNumberLabel + QStringLiteral("09000000007") + kStateLabel + kBlockedByDestination;
  QTRY_VERIFY_WITH_TIMEOUT((window.Click("btnGetDelivery"), window.Result().contains(blocked)), 20000);
  QVERIFY2(window.Result().startsWith(kDeliveryDone), qPrintable(window.Result()));
  QVERIFY2(window.Result().contains(delivered), qPrintable(window.Result()));

  window.Click("btnGetInboxCount");
  QCOMPARE(window.Result(), QStringLiteral("3"));

  window.Click("btnGetCredit");
  // One part to each of the two recipients: two of the demo account's 5000 SMS.
  QCOMPARE(window.Result(), kCreditPrefix + QStringLiteral("4998") + kCreditSuffix);

  window.Click("btnGetMessages");
  const QString listing = window.Result();
  QVERIFY2(listing.startsWith(QStringLiteral("--------------------(1)--------------------")), qPrintable(listing));
  for (const QString& line : {QStringLiteral("MessageId = ") + batchId, QStringLiteral("Content = ") + kMessage,
                              QStringLiteral("MessageType = 2"), QStringLiteral("Sender = 30001234"),
                              QStringLiteral("Receiver = 09121234567,09000000007"), QStringLiteral("Lang = 1")}) {
    QVERIFY2(listing.contains(line), qPrintable(line + QStringLiteral(" not in:\n") + listing));
  }
  QVERIFY2(!listing.contains(QStringLiteral("(2)")), qPrintable(listing));

  QVERIFY2(window.dialogs.messages.isEmpty(), qPrintable(window.dialogs.messages.join(QLatin1Char('\n'))));
  QVERIFY(window.dialogs.errors.isEmpty());
}

// A list pasted as a user copies it from a spreadsheet or a chat: Persian digits, a
// country code, separators of every kind, a repeat and a number too short to be a mobile.
void SandboxWindowTest::pastedMixedListIsCheckedSentAndReported() {
  WindowHarness window(SandboxSettings());
  QVERIFY(window.Activate());
  TypeDemoAccountAndMessage(window);

  QGuiApplication::clipboard()->setText(QStringLiteral("۰۹۱۲۱۲۳۴۵۶۷\r\n+989000000007, 0912\t09121234567"));
  window.Recipients()->setFocus();
  QTest::keyClick(window.Recipients(), Qt::Key_V, Qt::ControlModifier);

  QStringList rows;
  for (int row = 0; row < window.Recipients()->count(); ++row) rows << window.Recipients()->item(row)->text();
  QCOMPARE(rows, (QStringList{"09121234567", "09000000007", "0912"}));
  QVERIFY(window.Recipients()->item(0)->toolTip().isEmpty());
  QVERIFY(!window.Recipients()->item(2)->toolTip().isEmpty());
  QTextDocument label;
  label.setHtml(window.Find<QLabel>("lblMessageCost")->text());
  QVERIFY2(label.toPlainText().contains(QStringLiteral("1 پیامک × 3 گیرنده = 3 پیامک")), qPrintable(label.toPlainText()));
  QVERIFY2(label.toPlainText().contains(QStringLiteral("1 شماره نادرست")), qPrintable(label.toPlainText()));

  window.Click("btnSendSMS");
  QVERIFY2(window.Result().startsWith(kSendDone), qPrintable(window.Result()));
  const QString batchId =
      QRegularExpression(QStringLiteral("SmsId = ([0-9]+)")).match(window.Result()).captured(1);
  QVERIFY2(!batchId.isEmpty(), qPrintable(window.Result()));
  QCOMPARE(window.Edit("edSmsId")->text(), batchId);

  // The delivery report asks for the batch the send left in edSmsId.
  const QString blocked = kNumberLabel + QStringLiteral("09000000007") + kStateLabel + kBlockedByDestination;
  QTRY_VERIFY_WITH_TIMEOUT((window.Click("btnGetDelivery"), window.Result().contains(blocked)), 20000);
  for (const QString& number : {QStringLiteral("09121234567"), QStringLiteral("0912")}) {
    QVERIFY2(window.Result().contains(kNumberLabel + number + kStateLabel + kDelivered), qPrintable(window.Result()));
  }
  QVERIFY2(window.dialogs.messages.isEmpty(), qPrintable(window.dialogs.messages.join(QLatin1Char('\n'))));
  QVERIFY(window.dialogs.errors.isEmpty());
}

QTEST_MAIN(SandboxWindowTest)
#include "SandboxWindowTest.moc"
