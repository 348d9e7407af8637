// The window's actions end to end: real clicks, the real service layer, and a
// scripted loopback server in place of the service.
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QKeyEvent>
#include <QTest>

#include <QDir>
#include <QScrollBar>
#include <QSignalSpy>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "ScriptedServer.h"
#include "ServiceReplies.h"
#include "WindowHarness.h"

using sms::testing::Element;
using sms::testing::GetBatchDeliveryReply;
using sms::testing::GetMessagesReply;
using sms::testing::HttpReply;
using sms::testing::MessageMembers;
using sms::testing::OperationReply;
using sms::testing::RequestStringArray;
using sms::testing::ScriptedServer;
using sms::testing::ScriptStep;
using sms::testing::SettingsFor;

// Lets a QVariant carry the type, which the message column of messageFields_data needs. The macro
// has to stand outside any namespace, hence the full name.
Q_DECLARE_METATYPE(sms::testing::MessageMembers)

namespace {

const QString kFailure = QString::fromUtf8("خطا در ارتباط با سرويس دهنده");
const QString kHyphens = QString::fromUtf8("----------------------------------");

// Table columns hold replies as QByteArray, a type Qt's meta-type system knows already; Action
// turns them back into std::string for the server.
QByteArray Bytes(const std::string& reply) { return QByteArray::fromStdString(reply); }

// The reply of an operation that answers with its result element alone.
std::string ResultReply(const std::string& operation, const std::string& value) {
  // The result element is named after the operation: "GetCredit" gives GetCreditResult.
  return OperationReply(operation, {Element(operation + "Result", value)});
}

std::string SendReply(const std::string& code, const std::string& batchId) {
  return OperationReply("SendBatchSms",
                        {Element("SendBatchSmsResult", code), Element("batchSmsId", batchId)});
}

// The listed message the expected blocks below are written against.
MessageMembers SampleMessage() {
  MessageMembers message;
  message.Title = "line";
  return message;
}

// The sample message with one member changed.
template <typename Field>
MessageMembers With(Field MessageMembers::*member, std::type_identity_t<Field> value) {
  // Field is deduced from the member pointer alone, because std::type_identity_t keeps the value
  // out of deduction. That is what lets a row pass a string literal such as "true" for a member of
  // another type.
  MessageMembers message = SampleMessage();
  message.*member = std::move(value);
  return message;
}

// One action against a server that plays the given reply.
struct Action {
  explicit Action(const QByteArray& reply)
      : server(std::vector<std::string>{reply.toStdString()}), harness(SettingsFor(server)) {
    harness.FillValidInputs();
  }

  std::string RequestBody() const { return server.LastRequestBody(); }

  // Must stay declared before harness: members are built in this order, and the harness takes its
  // settings from the running server. Destruction goes the other way, so the window is gone before
  // the server.
  ScriptedServer server;
  WindowHarness harness;
};

// A server that reads the request and never answers, and a reply timeout far longer
// than any wait of these tests: only the window can end the call early.
struct StalledAction {
  // One scripted step with an empty reply stands for the stalled call. The one-minute timeout is
  // what the 5-second limit in closingDuringACallAbandonsIt is measured against.
  StalledAction()
      : server(std::vector<ScriptStep>{ScriptStep{"", false}}),
        harness(SettingsFor(server, std::chrono::minutes(1))) {
    harness.FillValidInputs();
  }

  // Starts the send and waits until the server holds its request.
  [[nodiscard]] bool StartSending() {
    // Clicks through QTest directly, since no answer will come and the test has to go on while the
    // call is still open.
    QTest::mouseClick(harness.Find<QAbstractButton>("btnSendSMS"), Qt::LeftButton);
    // Both halves are needed: the request has reached the server, and the window still counts the
    // call as running. Callers wrap this in QVERIFY, so a send that never started fails there and
    // not in a later check.
    return server.WaitForRequests(1, std::chrono::seconds(10)) && harness.Window().CallInProgress();
  }

  ScriptedServer server;
  WindowHarness harness;
};

// Runs once, when the answer of a service call reaches the GUI thread and before the
// window handles it.
class ServiceCallWatch : public QObject {
 public:
  explicit ServiceCallWatch(std::function<void()> atAnswer) : atAnswer_(std::move(atAnswer)) {
    // A filter on the application object sees events of the GUI thread's objects before the
    // receivers do, so the test needs no pointer to the window's internal runner object.
    QCoreApplication::instance()->installEventFilter(this);
  }
  // Taken off before atAnswer_ is destroyed, so no event can reach a callback that is gone.
  ~ServiceCallWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
  bool fired = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A queued call from another thread arrives as a MetaCall event. The receiver is matched by
    // its class name as text, so renaming that class would compile and leave fired false; the test
    // checks fired for this reason.
    if (!fired && event->type() == QEvent::MetaCall && watched->inherits("ServiceCallRunner")) {
      // Set before the callback runs, so events handled inside it cannot start it a second time.
      fired = true;
      atAnswer_();
    }
    // False passes the event on: the watch adds something before the answer but does not hold it
    // back.
    return false;
  }

 private:
  std::function<void()> atAnswer_;
};

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
 public:
  // Installed on the exact widget that paints; for a scrolling text area that is its viewport, not
  // the area itself.
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    paints += event->type() == QEvent::Paint ? 1 : 0;
    return false;
  }
};

// Linux lists each thread of a process as a directory here, so the count includes threads that Qt
// started by itself. Tests therefore compare two counts and do not expect a fixed number.
int ThreadsOfThisProcess() {
  return static_cast<int>(QDir(QStringLiteral("/proc/self/task"))
                              .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                              .size());
}

}  // namespace

// QTest runs each private slot as a test. A slot ending in _data is not a test but fills the table
// for the slot of the same name, which then runs once per row; initTestCase runs before them all.
// The static helpers above the slots are not run by themselves.
class ActionsTest : public QObject {
  Q_OBJECT

  // The columns of a table whose rows are a reply and what the window then shows.
  static void AddOutcomeColumns() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("failed");  // the failure message box was shown
  }

  // Clicks the button with the row's reply waiting; the earlier result must go.
  static void ShowsOutcome(const char* button) {
    // Reads the current row, so this works only in a test whose _data slot called
    // AddOutcomeColumns and filled all three columns.
    QFETCH(QByteArray, reply);
    QFETCH(QString, shown);
    QFETCH(bool, failed);
    Action action(reply);
    // Without old text in the area, a row that expects an empty result would pass even if the
    // window never cleared it.
    action.harness.Memo("memResult")->setPlainText(QStringLiteral("earlier result"));
    action.harness.Click(button);

    QCOMPARE(action.harness.Result(), shown);
    // Compares the whole list, so a second box, or a box on a row that should have none, fails as
    // well.
    QCOMPARE(action.harness.dialogs.messages, failed ? QStringList{kFailure} : QStringList());
    QCOMPARE(action.harness.dialogs.errors, QStringList());
  }

 private slots:
  void initTestCase() {
    // Makes formatting visible: the service writes 1234.5 and the window has to show 1234,5. With
    // a point as the decimal sign, a number copied through unformatted would look right.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));  // decimal comma
    // Message times are read against the local offset now in force: pin it to UTC.
    qputenv("TZ", "UTC");
    // Makes the C library read the changed TZ now; local-time functions could otherwise keep the
    // earlier zone.
    tzset();
  }

  void credit_data() {
    AddOutcomeColumns();

    const QString remaining = QString::fromUtf8("مانده اعتبار : ");
    const QString unit = QString::fromUtf8(" پيامک");
    // In this table exactly -1 and -2 are codes with a text of their own. The row with -1.5 below
    // guards the border: it is shown as an amount, so a test for "below zero" or a cut to an
    // integer would be wrong.
    QTest::newRow("wrong credentials") << Bytes(ResultReply("GetCredit", "-1"))
                                       << QString::fromUtf8("نام کاربري يا کلمه عبور اشتباه مي باشد") << false;
    QTest::newRow("inactive user") << Bytes(ResultReply("GetCredit", "-2"))
                                   << QString::fromUtf8("کاربر شما فعال نمي باشد") << false;
    QTest::newRow("credit in the locale's format") << Bytes(ResultReply("GetCredit", "1234.5"))
                                                   << remaining + "1234,5" + unit << false;
    QTest::newRow("negative credit other than a code") << Bytes(ResultReply("GetCredit", "-1.5"))
                                                       << remaining + "-1,5" + unit << false;
    // The exponent's plus sign goes too: 1E+15 is shown as 1E15.
    QTest::newRow("large credit in scientific form") << Bytes(ResultReply("GetCredit", "1E+15"))
                                                     << remaining + "1E15" + unit << false;
    QTest::newRow("a credit of 0 from the service") << Bytes(ResultReply("GetCredit", "0"))
                                                    << remaining + "0" + unit << false;
    // This row and the 0 above belong together: a failed call must not end up as the number 0,
    // which is a valid credit.
    QTest::newRow("HTTP 500: failure, not a credit of 0") << Bytes(HttpReply(500, "fault"))
                                                          << kFailure << true;
    // A reply that is well formed but has no number in it counts as a failed call, with the
    // message box, and not as 0.
    QTest::newRow("empty result element: failure") << Bytes(ResultReply("GetCredit", ""))
                                                   << kFailure << true;
  }

  void credit() { ShowsOutcome("btnGetCredit"); }

  void inbox_data() {
    AddOutcomeColumns();
    QTest::newRow("count") << Bytes(ResultReply("GetInboxCount", "3")) << "3" << false;
    QTest::newRow("none") << Bytes(ResultReply("GetInboxCount", "0")) << "0" << false;
    QTest::newRow("wrong credentials") << Bytes(ResultReply("GetInboxCount", "-1"))
                                       << QString::fromUtf8("نام کاربري يا کلمه عبور اشتباه مي باشد") << false;
    // The value -1 already means wrong credentials, so a failed call must not be turned into it on
    // the way to the window.
    QTest::newRow("HTTP 500: failure, not wrong credentials") << Bytes(HttpReply(500, ""))
                                                              << kFailure << true;
    QTest::newRow("non-numeric count: failure") << Bytes(ResultReply("GetInboxCount", "abc"))
                                                << kFailure << true;
  }

  void inbox() { ShowsOutcome("btnGetInboxCount"); }

  void inboxCountsReadMessages() {
    Action action(Bytes(ResultReply("GetInboxCount", "3")));
    action.harness.Click("btnGetInboxCount");
    // The flag is fixed by the window and not by an input, so the request body is the only place
    // where it can be checked.
    QVERIFY(action.RequestBody().find("<isRead>true</isRead>") != std::string::npos);
  }

  void accountQueriesSendTheCredentialsUntrimmed() {
    Action action(Bytes(ResultReply("GetCredit", "5")));
    action.harness.Edit("edUserName")->setText(QStringLiteral(" u1 "));
    action.harness.Edit("edPassword")->setText(QString::fromUtf8("رمز "));
    action.harness.Click("btnGetCredit");
    // One search string covers both elements, so it checks their order, the spaces around the name
    // and after the password, and the Persian letters sent as UTF-8.
    QVERIFY(action.RequestBody().find("<userName> u1 </userName><password>رمز </password>") !=
            std::string::npos);
  }

  void send_data() {
    AddOutcomeColumns();
    const auto reply = [](const char* code, const char* id) { return Bytes(SendReply(code, id)); };
    // The batch id goes on a second line of the result area; the rows for refused sends show no id
    // although their replies carry one.
    QTest::newRow("success shows the batch id") << reply("0", "987")
                                                << QString::fromUtf8("ارسال با موفقيت انجام شد") + "\nSmsId = 987"
                                                << false;
    QTest::newRow("recipient limit") << reply("5", "0") << QString::fromUtf8("تعداد گيرندگان حداکثر 100 شماره مي باشد")
                                     << false;
    // A code without a text is no failure of the call: the old result is cleared, nothing replaces
    // it, and no box appears.
    QTest::newRow("unlisted code 12 leaves the area empty") << reply("12", "0") << ""
                                                             << false;
    QTest::newRow("HTTP 500") << Bytes(HttpReply(500, "")) << kFailure << true;
  }

  void send() { ShowsOutcome("btnSendSMS"); }

  void sendPassesEveryRowAndTheWholeMessage() {
    Action action(Bytes(SendReply("0", "1")));
    auto* recipients = action.harness.Recipients();
    recipients->clear();
    // Neither row is a full mobile number and the second is only blanks; both have to reach the
    // service unchanged, with none dropped or trimmed.
    recipients->addItems({"0912", "   "});
    // The phrase has 10 characters, so 60 copies make 600, which is 100 more than the message box
    // keeps.
    const QString persian = QString::fromUtf8("سلام دنيا ").repeated(60);
    auto* message = action.harness.Memo("memMessage");
    message->clear();
    message->setFocus();
    // The text is pasted, because the limit has to hold for what a user puts in at once and not
    // just for single keys. The first 500 of the 600 characters stay.
    QGuiApplication::clipboard()->setText(persian);
    QTest::keyClick(message, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(message->toPlainText(), persian.left(500));
    QTest::mouseClick(action.harness.Find<QCheckBox>("chkFlash"), Qt::LeftButton);

    action.harness.Click("btnSendSMS");

    // Spans neighbouring elements in one string, which fixes their order as well as their values.
    // The cut message ends in a space, and that space must be sent too.
    const std::string expected = RequestStringArray("toNumbers", {"0912", "   "}) + "<messageContent>" +
                                 persian.left(500).toStdString() +
                                 "</messageContent><isFlash>true</isFlash><batchSmsId/>";
    QVERIFY2(action.RequestBody().find(expected) != std::string::npos,
             action.RequestBody().c_str());
    QCOMPARE(action.harness.dialogs.messages, QStringList());
  }

  // 16 red rows of 36 were once sent and charged without a word.
  void wrongRowsAskBeforeSending_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("asked");  // the wrong rows the question counts; 0: no question
    QTest::addColumn<bool>("sent");
    QTest::addColumn<int>("selected");
    // Rows 1 and 3, counted from 0, are wrong: "0912" is too short and "abc" is no number. That
    // gives the count of 2 and the first wrong row 1 in the rows below.
    const QStringList mixed{"09121234567", "0912", "09351234567", "abc"};
    // The answer is set to no on purpose: should a question be asked here after all, the send
    // would stop and the row would fail. The -1 is a filler, as the selection is checked only when
    // nothing is sent.
    QTest::newRow("all well-formed: no question") << QStringList{"09121234567", "09351234567"}
                                                  << false << 0 << true << -1;
    QTest::newRow("no: nothing sent, the first wrong row selected") << mixed << false << 2
                                                                    << false << 1;
    QTest::newRow("yes: every row sent") << mixed << true << 2 << true << -1;
  }

  void wrongRowsAskBeforeSending() {
    QFETCH(QStringList, rows);
    QFETCH(bool, answer);
    QFETCH(int, asked);
    QFETCH(bool, sent);
    QFETCH(int, selected);
    Action action(Bytes(SendReply("0", "987")));
    auto* recipients = action.harness.Recipients();
    recipients->clear();
    recipients->addItems(rows);
    action.harness.Memo("memResult")->setPlainText(QStringLiteral("earlier result"));
    action.harness.dialogs.askAnswer = answer;

    action.harness.Click("btnSendSMS");

    if (asked == 0) {
      QCOMPARE(action.harness.dialogs.questions, QStringList());
    } else {
      // The full text is compared, so the number of wrong rows in it is checked along with the
      // wording.
      QCOMPARE(action.harness.dialogs.questions,
               QStringList{QString::fromUtf8("%1 گیرنده شبیه شماره همراه نیست و ارسال به آن هم "
                                             "هزینه دارد.\nبا این حال پیامک به همه گیرندگان "
                                             "فرستاده شود؟").arg(asked)});
    }
    // Counted at the server, so this shows what really went out and not what the window says about
    // it.
    QCOMPARE(action.server.Requests().size(), sent ? 1u : 0u);
    if (sent) {
      std::vector<std::string> numbers;
      for (const QString& row : rows) numbers.push_back(row.toStdString());
      // After a yes the wrong rows go along with the others, in list order and as typed.
      QVERIFY(action.RequestBody().find(RequestStringArray("toNumbers", numbers)) != std::string::npos);
      QVERIFY(action.harness.Result().startsWith(QString::fromUtf8("ارسال با موفقيت انجام شد")));
    } else {
      // Saying no leaves the window as it was, so the old result stays; compare ShowsOutcome,
      // where a finished call replaces it.
      QCOMPARE(action.harness.Result(), QStringLiteral("earlier result"));
      // The user should be able to correct the row at once: the list has the focus, and the first
      // wrong row is both current and the single selected one.
      QCOMPARE(action.harness.Window().focusWidget(), recipients);
      QCOMPARE(recipients->currentRow(), selected);
      QCOMPARE(recipients->selectedItems().size(), 1);
      QVERIFY(recipients->item(selected)->isSelected());
    }
  }

  // Rows typed with +98, spaces or dashes read as mobile numbers once put right; the question
  // offers to put them right first, and asks again about what is still wrong.
  void wrongRowsThatReadAsNumbersCanBeMendedBeforeSending_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("answer");  // 0 send as they are, 1 mend and send, 2 send nothing
    QTest::addColumn<bool>("askedAgain");
    QTest::addColumn<QStringList>("sent");  // empty: nothing sent
    // Rows 0 and 2 are wrong as typed, row 1 is fine. Without blanks and with +98 turned into 0,
    // the first reads 09127654321; without dashes and with 0098 turned into 0, the last reads
    // 09121234567.
    const QStringList mendable{"+98 912 765 4321", "09351234567", "0098-912-123-4567"};
    QTest::newRow("mend and send") << mendable << 1 << false
                                   << QStringList{"09127654321", "09351234567", "09121234567"};
    QTest::newRow("send as they are") << mendable << 0 << false << mendable;
    QTest::newRow("send nothing") << mendable << 2 << false << QStringList{};
    // Mending helps only the first row. "abc" is still wrong, so a second question follows; the
    // test answers yes, and "abc" is sent beside the mended number.
    QTest::newRow("mended, then asked about the rest")
        << QStringList{"+98 912 765 4321", "abc"} << 1 << true << QStringList{"09127654321", "abc"};
  }

  void wrongRowsThatReadAsNumbersCanBeMendedBeforeSending() {
    QFETCH(QStringList, rows);
    QFETCH(int, answer);
    QFETCH(bool, askedAgain);
    QFETCH(QStringList, sent);
    Action action(Bytes(SendReply("0", "987")));
    auto* recipients = action.harness.Recipients();
    recipients->clear();
    recipients->addItems(rows);
    // The position of the chosen button in the list compared below: 0 yes, 1 mend and send, 2 no.
    // Changing the order of the buttons changes what these numbers mean.
    action.harness.dialogs.chooseAnswer = answer;
    action.harness.dialogs.askAnswer = true;  // the question about rows still wrong

    action.harness.Click("btnSendSMS");

    // The list has one entry, so the three-way choice is offered once; the question about the rest
    // is a plain yes or no and does not show up here.
    QCOMPARE(action.harness.dialogs.choices,
             (QList<QStringList>{{QString::fromUtf8("بله"), QString::fromUtf8("اصلاح و ارسال"),
                                  QString::fromUtf8("خیر")}}));
    // Each table row has two wrong numbers, hence the fixed 2. The second figure is how many of
    // them can be mended: both, or one when "abc" is among them.
    QCOMPARE(action.harness.dialogs.questions.front(),
             QString::fromUtf8("%1 گیرنده شبیه شماره همراه نیست و ارسال به آن هم هزینه دارد؛ %2 از "
                               "آنها با برداشتن +98، 0098، فاصله و خط تیره شماره همراه می‌شود.\n"
                               "با این حال پیامک به همه گیرندگان فرستاده شود، یا نخست شماره‌ها "
                               "اصلاح شود؟")
                 .arg(2)
                 .arg(rows.contains(QStringLiteral("abc")) ? 1 : 2));
    QCOMPARE(action.harness.dialogs.questions.size(), askedAgain ? 2 : 1);
    if (askedAgain) {
      // The count has gone down from 2 to 1, which shows that the rows were checked again after
      // mending.
      QVERIFY(action.harness.dialogs.questions.back().startsWith(QString::fromUtf8("1 گیرنده شبیه")));
    }
    QCOMPARE(action.server.Requests().size(), sent.isEmpty() ? 0u : 1u);
    if (!sent.isEmpty()) {
      std::vector<std::string> numbers;
      for (const QString& row : sent) numbers.push_back(row.toStdString());
      QVERIFY(action.RequestBody().find(RequestStringArray("toNumbers", numbers)) != std::string::npos);
    }
    // The list shows what went: put right only when asked.
    QStringList shown;
    for (int row = 0; row < recipients->count(); ++row) shown << recipients->item(row)->text();
    // On the other two answers the list must keep the typed form, so mending may not touch it
    // before the user has chosen it.
    QCOMPARE(shown, answer == 1 ? sent : rows);
  }

  // Enter pressed twice on a focused SendSMS once sent two identical batches: the second
  // press waited in the queue behind the first one's answer.
  void enterQueuedBehindTheAnswerSendsNothingMore() {
    const QByteArray reply = Bytes(SendReply("0", "987"));
    // Two replies are scripted, so a second batch sent by mistake would succeed and be counted.
    // The deliberate second send at the end needs the other reply.
    ScriptedServer server(std::vector<std::string>{reply.toStdString(), reply.toStdString()});
    WindowHarness harness(SettingsFor(server));
    harness.FillValidInputs();
    harness.Recipients()->clear();
    harness.Recipients()->addItem(QStringLiteral("09121234567"));
    auto* send = harness.Find<QPushButton>("btnSendSMS");
    send->setFocus();

    // Just as the answer comes back to the window, a second Enter is already queued.
    ServiceCallWatch watch([send] {
      for (const auto type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        // The events are posted, not sent, so they wait in the queue behind the answer being
        // delivered. Qt takes ownership of a posted event and deletes it, hence the plain new.
        QCoreApplication::postEvent(send, new QKeyEvent(type, Qt::Key_Return, Qt::NoModifier));
      }
    });
    QTest::keyClick(send, Qt::Key_Return);
    QVERIFY(harness.WaitUntilIdle());
    // Without this the test could pass with no second Enter ever queued.
    QVERIFY(watch.fired);
    // Delivers what is still waiting in the queue; the wait after it lets a call finish, should
    // the second Enter have started one, so that it is in the count below.
    QCoreApplication::processEvents();
    QVERIFY(harness.WaitUntilIdle());

    QCOMPARE(server.Requests().size(), 1u);
    QVERIFY(harness.Result().startsWith(QString::fromUtf8("ارسال با موفقيت انجام شد")));

    // Once the result shows, Enter sends again.
    QTest::keyClick(send, Qt::Key_Return);
    // The guard must end with the answer: a button that stayed blocked would pass the first half
    // and fail here.
    QVERIFY(harness.WaitUntilIdle());
    QCOMPARE(server.Requests().size(), 2u);
  }

  void successPutsTheBatchIdIntoSmsId() {
    Action action(Bytes(SendReply("0", "987")));
    action.harness.Edit("edSmsId")->setText(QStringLiteral("15"));
    action.harness.Click("btnSendSMS");
    QCOMPARE(action.harness.Edit("edSmsId")->text(), QStringLiteral("987"));
  }

  void refusedSendLeavesSmsIdAlone() {
    // The reply carries an id beside the refusal code 8. Only a code of 0 makes the id one to
    // keep, so the 15 typed earlier has to survive.
    Action action(Bytes(SendReply("8", "987")));
    action.harness.Edit("edSmsId")->setText(QStringLiteral("15"));
    action.harness.Click("btnSendSMS");
    QCOMPARE(action.harness.Edit("edSmsId")->text(), QStringLiteral("15"));
  }

  // toPlainText() would turn the no-break space into a space, and the text would then be
  // blank; a line typed with Shift+Return is a line break too.
  void messageIsSentAsTyped() {
    Action action(Bytes(SendReply("0", "1")));
    auto* message = action.harness.Memo("memMessage");
    message->clear();
    message->setFocus();
    // Typed key by key, so the document holds a no-break space, a line break, "b", a paragraph
    // break and another no-break space. Qt stores the two kinds of break as different characters.
    QTest::keyClicks(message, QString(QChar(0x00A0)));
    QTest::keyClick(message, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(message, QStringLiteral("b"));
    QTest::keyClick(message, Qt::Key_Return);
    QTest::keyClicks(message, QString(QChar(0x00A0)));

    action.harness.Click("btnSendSMS");

    QCOMPARE(action.harness.dialogs.messages, QStringList());
    // Both kinds of break are sent as a plain newline. The tags on either side make this the whole
    // content, so trimming at the start or end would show.
    const std::string expected = "<messageContent>\u00A0\nb\n\u00A0</messageContent>";
    QVERIFY2(action.RequestBody().find(expected) != std::string::npos, action.RequestBody().c_str());
  }

  void oneNoBreakSpaceIsAMessage() {
    Action action(Bytes(SendReply("0", "1")));
    action.harness.Memo("memMessage")->setPlainText(QString(QChar(0x00A0)));
    action.harness.Click("btnSendSMS");
    // No box means that the check for an empty message let it through; a test for white space in
    // general would treat U+00A0 as blank and refuse.
    QCOMPARE(action.harness.dialogs.messages, QStringList());
    QVERIFY(action.RequestBody().find("<messageContent>\u00A0</messageContent>") != std::string::npos);
  }

  void failureBoxCarriesTheDetail() {
    Action action(Bytes(HttpReply(500, "")));
    action.harness.Click("btnGetCredit");
    QCOMPARE(action.harness.dialogs.messages, QStringList{kFailure});
    QCOMPARE(action.harness.dialogs.failureDetails.size(), 1);
    // The box's main text is the same for each kind of failure here, so the HTTP status in the
    // detail is what tells them apart.
    QVERIFY2(action.harness.dialogs.failureDetails.front().contains(QStringLiteral("500")),
             qPrintable(action.harness.dialogs.failureDetails.front()));
  }

  // Under a Persian locale the detail says in Persian what kind of failure it was, and keeps
  // the technical line below; elsewhere it is the technical line alone.
  void failureDetailIsPersianUnderAPersianLocale_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("reply");  // "500", or "junk": a reply that is no XML
    QTest::addColumn<QString>("sentence");
    QTest::newRow("fa_IR, HTTP 500") << QLocale(QLocale::Persian, QLocale::Iran) << "500"
                                     << QString::fromUtf8("سرویس‌دهنده درخواست را با خطای HTTP پاسخ داد.");
    // The server answers with status 200 here, so the failure lies in reading the reply; it gets
    // another sentence than an HTTP error.
    QTest::newRow("fa_IR, not the service's reply")
        << QLocale(QLocale::Persian, QLocale::Iran) << "junk"
        << QString::fromUtf8("پاسخی که رسید پاسخ سرویس پیامک نبود یا خوانده نشد.");
    QTest::newRow("en_US keeps the technical line") << QLocale(QLocale::English, QLocale::UnitedStates) << "500"
                                                    << QString();
  }

  void failureDetailIsPersianUnderAPersianLocale() {
    QFETCH(QLocale, locale);
    QFETCH(QString, reply);
    QFETCH(QString, sentence);
    // A default-constructed QLocale takes the current default, here the German one set in
    // initTestCase.
    const QLocale before;
    QLocale::setDefault(locale);
    Action action(reply == "500" ? Bytes(HttpReply(500, "")) : Bytes(HttpReply(200, "not xml")));
    action.harness.Click("btnGetCredit");
    // Put back before the first check: a failing QCOMPARE leaves the function at once, and the
    // tests after it would then run under the wrong locale.
    QLocale::setDefault(before);
    QCOMPARE(action.harness.dialogs.messages, QStringList{kFailure});
    // value(0) gives an empty string when no detail was recorded, so the checks below fail in the
    // normal way instead of reading past the end of the list.
    const QStringList lines = action.harness.dialogs.failureDetails.value(0).split(u'\n');
    if (sentence.isEmpty()) {
      QCOMPARE(lines.size(), 1);
      QVERIFY2(lines[0].contains(QStringLiteral("500")), qPrintable(lines[0]));
      return;
    }
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], sentence);
    // The Persian label with its colon and space is 12 characters long, so a longer line means
    // that technical text really follows it.
    QVERIFY2(lines[1].startsWith(QString::fromUtf8("جزئیات فنی: ")) && lines[1].size() > 12, qPrintable(lines[1]));
  }

  void resultAreaShowsTheStartOfAListing() {
    std::vector<MessageMembers> many(10, SampleMessage());
    Action action(Bytes(GetMessagesReply(many)));
    auto* result = action.harness.Memo("memResult");
    result->setPlainText(QStringLiteral("earlier\n").repeated(400));
    // Starts halfway down the 400 old lines, so that the position 0 expected below has to come
    // from the window and is not just where the area began.
    result->verticalScrollBar()->setValue(result->verticalScrollBar()->maximum() / 2);

    action.harness.Click("btnGetMessages");

    // Ten messages must be more than the area can show; if everything fitted, a scroll value of 0
    // would prove nothing.
    QVERIFY(result->verticalScrollBar()->maximum() > 0);
    QCOMPARE(result->verticalScrollBar()->value(), 0);
    QCOMPARE(result->textCursor().position(), 0);
    QVERIFY(action.harness.Result().startsWith(QStringLiteral("--------------------(1)")));
  }

  void windowRepaintsAndRefusesInputDuringACall() {
    StalledAction action;
    // The window has to be active first, because the keyboard part of this test depends on focus.
    QVERIFY(action.harness.Activate());
    QVERIFY(action.StartSending());
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);

    auto* result = action.harness.Memo("memResult");
    PaintCounter counter(result->viewport());
    // Only asks for a repaint. The paint event comes when the event loop runs, so the wait below
    // passes only if the GUI thread is not blocked by the call.
    result->viewport()->update();
    QTRY_VERIFY(counter.paints > 0);

    auto* credit = action.harness.Find<QAbstractButton>("btnGetCredit");
    // Counts clicks at the button itself, so input that was let through shows even if the window
    // then ignored it.
    QSignalSpy clicks(credit, &QAbstractButton::clicked);
    QTest::mouseClick(credit, Qt::LeftButton);
    credit->setFocus();
    // Return and Space are tried besides the mouse, since a focused button can be pressed from the
    // keyboard as well.
    QTest::keyClick(credit, Qt::Key_Return);
    QTest::keyClick(credit, Qt::Key_Space);
    QTest::keyClicks(action.harness.Edit("edUserName"), QStringLiteral("typed"));
    QCOMPARE(clicks.count(), 0);
    QCOMPARE(action.harness.Edit("edUserName")->text(), QStringLiteral("u1"));
    // The one request is the stalled send; nothing done since then has reached the server.
    QCOMPARE(action.server.Requests().size(), 1u);

    // Destroyed with the call still open: the wait cursor belongs to the application and not to
    // the window, so it would outlive the window unless it is taken back.
    action.harness.Destroy();
    QVERIFY(!QGuiApplication::overrideCursor());
  }

  void closingDuringACallAbandonsIt() {
    StalledAction action;
    QVERIFY(action.harness.Activate());
    // Counted after the window is up and before the send, so the difference is what the call
    // itself adds.
    const int threadsBefore = ThreadsOfThisProcess();
    QVERIFY(action.StartSending());

    action.harness.Window().close();
    // Far less than the reply timeout: the call was abandoned, not timed out.
    QTRY_VERIFY_WITH_TIMEOUT(!action.harness.Window().CallInProgress(), 5000);

    // Compared at once, without a wait: when the window no longer reports a call, its worker
    // thread must already have ended.
    QCOMPARE(ThreadsOfThisProcess(), threadsBefore);
    // Giving up a call is the user's choice and not a failure, so neither a text nor a message box
    // may appear.
    QCOMPARE(action.harness.Result(), QString());
    QCOMPARE(action.harness.dialogs.messages, QStringList());
    QVERIFY(!QGuiApplication::overrideCursor());
  }

  void destroyingTheWindowDuringACallEndsTheWorker() {
    StalledAction action;
    QVERIFY(action.harness.Activate());
    const int threadsBefore = ThreadsOfThisProcess();
    QVERIFY(action.StartSending());
    action.harness.Destroy();
    // There is no waiting here either, so destroying the window has to end the worker before
    // Destroy returns.
    QCOMPARE(ThreadsOfThisProcess(), threadsBefore);
  }

  void smsIdRefusedByTheIntegerRule_data() {
    QTest::addColumn<QString>("smsId");
    QTest::newRow("letters after digits") << "12a";
    // A blank after the number is refused, while one before it is accepted;
    // smsIdWithALeadingSpaceAsksForThatBatch covers that other side.
    QTest::newRow("trailing space") << "15 ";
  }

  void smsIdRefusedByTheIntegerRule() {
    QFETCH(QString, smsId);
    Action action(Bytes(GetBatchDeliveryReply("0", {}, {})));
    action.harness.Edit("edSmsId")->setText(smsId);
    action.harness.Memo("memResult")->setPlainText(QStringLiteral("earlier result"));
    action.harness.Click("btnGetDelivery");

    // This goes to the error list and not to the messages, which hold the failure text of service
    // calls.
    QCOMPARE(action.harness.dialogs.errors,
             QStringList{"'" + smsId + "' is not a valid integer value."});
    QCOMPARE(action.harness.dialogs.messages, QStringList());
    // The old result is cleared although no call is made, unlike a send stopped at the question
    // about wrong rows.
    QCOMPARE(action.harness.Result(), QString());
    QVERIFY(action.server.Requests().empty());
  }

  void smsIdWithALeadingSpaceAsksForThatBatch() {
    Action action(Bytes(GetBatchDeliveryReply("0", {}, {})));
    action.harness.Edit("edSmsId")->setText(QStringLiteral(" 15"));
    action.harness.Click("btnGetDelivery");
    // The blank is gone and the number is sent as 15. The index and count ask for the first ten
    // rows, which matters for the full-page rows in delivery_data.
    QVERIFY2(action.RequestBody().find("<batchSmsId>15</batchSmsId><numbers/><deliveryStatus/>"
                                       "<index>1</index><count>10</count>") != std::string::npos,
             action.RequestBody().c_str());
    QCOMPARE(action.harness.dialogs.errors, QStringList());
  }

  void delivery_data() {
    AddOutcomeColumns();

    const QString done = QString::fromUtf8("گزارش وضعيت تحويل انجام شد");
    const QString number = QString::fromUtf8("شماره = ");
    const QString state = QString::fromUtf8(", وضعيت = ");
    QTest::newRow("two rows") << Bytes(GetBatchDeliveryReply("0", {"0912", "0935"}, {"1", "2"}))
                              << done + "\n" + kHyphens + "\n" + number + "0912" + state +
                                     QString::fromUtf8("رسيده به گوشي") + "\n" + number + "0935" +
                                     state + QString::fromUtf8("نرسيده به گوشي") + "\n\n"
                              << false;
    // The line of hyphens belongs to the header and is shown even when no row follows.
    QTest::newRow("no rows") << Bytes(GetBatchDeliveryReply("0", {}, {}))
                             << done + "\n" + kHyphens + "\n\n" << false;
    // An unreadable state does not fail the call: the row keeps its number, and the text after the
    // equals sign stays empty.
    QTest::newRow("non-numeric state has no text")
        << Bytes(GetBatchDeliveryReply("0", {"0912"}, {"x"}))
        << done + "\n" + kHyphens + "\n" + number + "0912" + state + "\n\n" << false;
    // The reply has a row in it, but with a code other than success that row must not be listed.
    QTest::newRow("unknown batch") << Bytes(GetBatchDeliveryReply("-2", {"0912"}, {"1"}))
                                   << QString::fromUtf8("پيام با اين کد وجود ندارد (SmsId نامعتبر است)") + "\n" + kHyphens + "\n"
                                   << false;
    std::vector<std::string> tenNumbers;
    QString tenLines;
    for (int i = 0; i < 10; ++i) {
      // Starting at 10 keeps the suffix at two digits, so the numbers run from 09120000010 to
      // 09120000019, each 11 digits long.
      tenNumbers.push_back("091200000" + std::to_string(10 + i));
      tenLines += number + QString::fromStdString(tenNumbers.back()) + state +
                  QString::fromUtf8("رسيده به گوشي") + "\n";
    }
    const QString listed = done + "\n" + kHyphens + "\n" + tenLines + "\n";
    // Ten rows are as many as were asked for, so the reply cannot tell whether the batch goes on;
    // the extra line says so.
    QTest::newRow("a full page says where the rest is")
        << Bytes(GetBatchDeliveryReply("0", tenNumbers, std::vector<std::string>(10, "1")))
        << listed + QString::fromUtf8("شاید گیرندگان بیشتری هم باشند؛ همه را با smsdesk-cli delivery 15 --all ببینید") + "\n"
        << false;
    // With nine rows the page is not full, so the hint must be missing. The expected text is made
    // by cutting the last line off: each line starts with the label searched for, so its last
    // occurrence is where line ten begins.
    tenNumbers.pop_back();
    QTest::newRow("nine rows are the whole batch")
        << Bytes(GetBatchDeliveryReply("0", tenNumbers, std::vector<std::string>(9, "1")))
        << done + "\n" + kHyphens + "\n" + tenLines.left(tenLines.lastIndexOf(number)) + "\n"
        << false;
    // No code was read, so the failure text stands where the code's text would be, above the
    // hyphens. In the row below the code was fine but two numbers came with one state, and the
    // failure replaces the whole report.
    QTest::newRow("HTTP 500 before the code") << Bytes(HttpReply(500, ""))
                                              << kFailure + "\n" + kHyphens + "\n" << true;
    QTest::newRow("lists broken off: the failure alone")
        << Bytes(GetBatchDeliveryReply("0", {"0912", "0935"}, {"1"})) << kFailure << true;
  }

  void delivery() { ShowsOutcome("btnGetDelivery"); }

  void twoMessagesGiveTwoNumberedBlocks() {
    MessageMembers second = SampleMessage();
    second.MessageId = "1002";
    second.Content = "hi";
    Action action(Bytes(GetMessagesReply({SampleMessage(), second})));
    action.harness.Click("btnGetMessages");

    // Written out in full to fix the order and the names of the lines. A true value is shown as -1
    // and a false one as 0, and the tariff has the decimal comma of the German locale.
    const QString firstBlock = QString::fromUtf8(
        "--------------------(1)--------------------\n"
        "MessageId = 1001\n"
        "UserId = 7\n"
        "Tariff = 12,5\n"
        "Content = سلام\n"
        "ActionDateTime = 30.05.16 07:04:22\n"
        "MessageType = 2\n"
        "Sender = 30001\n"
        "Receiver = 09120000001\n"
        "Flash = 0\n"
        "Pages = 1\n"
        "Lang = 1\n"
        "Status = 1\n"
        "Title = line\n"
        "Count = 1\n"
        "Sent = 1\n"
        "Description = \n"
        "NotSent = 0\n"
        "MoneyIsRefunded = 0\n"
        "IsRead = -1\n");
    // Derived from the first block, so the two may differ in the running number, the id and the
    // content and in nothing else.
    QString secondBlock = firstBlock;
    secondBlock.replace(QStringLiteral("(1)"), QStringLiteral("(2)"))
        .replace(QStringLiteral("MessageId = 1001"), QStringLiteral("MessageId = 1002"))
        .replace(QString::fromUtf8("Content = سلام"), QStringLiteral("Content = hi"));

    // A blank line follows each block, the last one too.
    QCOMPARE(action.harness.Result(), firstBlock + "\n" + secondBlock + "\n");
    QCOMPARE(action.harness.dialogs.messages, QStringList());
  }

  void messageFields_data() {
    QTest::addColumn<MessageMembers>("message");
    QTest::addColumn<QString>("line");
    QTest::newRow("flash true") << With(&MessageMembers::Flash, "true") << "Flash = -1";
    QTest::newRow("read false") << With(&MessageMembers::IsRead, "false") << "IsRead = 0";
    // The digit 1 is read as true, just like the word in the row for Flash, and is shown as -1.
    QTest::newRow("refunded true") << With(&MessageMembers::MoneyIsRefunded, "1")
                                   << "MoneyIsRefunded = -1";
    // A status name that is not known gets the number -10 and does not make the listing fail.
    QTest::newRow("unknown status name") << With(&MessageMembers::Status, "Sent")
                                         << "Status = -10";
    QTest::newRow("language in lower case") << With(&MessageMembers::Lang, "fa") << "Lang = 1";
    QTest::newRow("empty description") << With(&MessageMembers::Description, "")
                                       << "Description = ";
    QTest::newRow("description") << With(&MessageMembers::Description, "note")
                                 << "Description = note";
    // With local time pinned to UTC the 04:30 of the reply becomes 00:00, and a time of exactly
    // midnight is left off. The sample message shows the other case, a date with its time.
    QTest::newRow("midnight shows the date only")
        << With(&MessageMembers::ActionDateTime, "2016-05-30T04:30:00")
        << "ActionDateTime = 30.05.16";
    // The sign of a negative exponent stays while its leading zero goes: 1.5E-07 becomes 1,5E-7.
    QTest::newRow("tariff in scientific form") << With(&MessageMembers::Tariff, "1.5E-07")
                                               << "Tariff = 1,5E-7";
  }

  void messageFields() {
    QFETCH(MessageMembers, message);
    QFETCH(QString, line);
    Action action(Bytes(GetMessagesReply({message})));
    action.harness.Click("btnGetMessages");

    // Looks for a complete line, so an expected "Description = " cannot be satisfied by a longer
    // line that merely starts that way.
    const QStringList lines = action.harness.Result().split(u'\n');
    QVERIFY2(lines.contains(line), qPrintable(action.harness.Result()));
    QCOMPARE(action.harness.dialogs.messages, QStringList());
  }

  void messageListFailures_data() {
    AddOutcomeColumns();
    QTest::newRow("no messages leave the area empty") << Bytes(GetMessagesReply({})) << ""
                                                      << false;
    // The box appears but the area stays empty, unlike the two rows below, where the failure text
    // is also written into it.
    QTest::newRow("HTTP 500: nothing counted, nothing listed")
        << Bytes(HttpReply(500, "")) << "" << true;
    QTest::newRow("broken first record: the failure alone")
        << Bytes(GetMessagesReply({With(&MessageMembers::UserId, "x")})) << kFailure << true;
    // The first record is good and still must not be listed: a listing is shown whole or not at
    // all. "2.0" breaks the second one because a page count has to be an integer.
    QTest::newRow("broken second record: the failure alone")
        << Bytes(GetMessagesReply({SampleMessage(), With(&MessageMembers::Pages, "2.0")}))
        << kFailure << true;
  }

  void messageListFailures() { ShowsOutcome("btnGetMessages"); }

  void messageListAsksForTheSenderLine() {
    Action action(Bytes(GetMessagesReply({})));
    action.harness.Click("btnGetMessages");
    // The sender line goes into fromNumbers as a list of one, and the request asks for the first
    // ten messages.
    const std::string expected = "<messageType>2</messageType>" +
                                 RequestStringArray("fromNumbers", {"30001"}) +
                                 "<index>1</index><count>10</count>";
    QVERIFY2(action.RequestBody().find(expected) != std::string::npos,
             action.RequestBody().c_str());
  }
};

QTEST_MAIN(ActionsTest)
#include "ActionsTest.moc"
