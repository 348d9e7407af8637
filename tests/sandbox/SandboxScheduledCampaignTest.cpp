// Scheduled campaigns in the real window against the real sandbox: a campaign set a few
// seconds ahead in the campaign dialog is kept, sends nothing before its time and everything
// after it, once, run by the window's own timer; a send window that leaves out now sends
// nothing; a scheduled campaign run now, moved and cancelled from «ارسال‌ها»; and under a
// Persian locale its time picked and shown in the Solar Hijri calendar.
#include <QCalendar>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimeZone>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include <smsdesk/CampaignCounts.h>
#include <smsdesk/CampaignSchedule.h>
#include <smsdesk/CampaignStore.h>
#include <smsdesk/Client.h>
#include <smsdesk/JournalTime.h>
#include <smsdesk/SendJournal.h>

#include "CampaignDialog.h"
#include "CampaignScheduleFields.h"
#include "CampaignSendsModel.h"
#include "DueCampaigns.h"
#include "QtSandbox.h"
#include "WindowHarness.h"

namespace {

namespace sending = smsdesk::sending;
using namespace std::chrono_literals;

// The window signs in with these and Listed reads back with the same ones, so what the tests count
// is what this account sent from this line.
constexpr char kUser[] = "demo";
constexpr char kPassword[] = "demo-pass";
constexpr char kLine[] = "30001234";
// Recipients in each list. It is constexpr, so std::size_t{kCount} is a constant conversion and
// not a narrowing error.
constexpr int kCount = 7;
// Upper bound of one wait, not a delay: each wait returns as soon as its condition holds.
constexpr int kDeadlineMs = 60000;

// Writes kCount numbers, one a line, counting up from first padded to seven digits: first 200
// gives 09120000200 to 09120000206. Tests that plan several lists space their first values at
// least kCount apart so that no number repeats. An empty path comes back when the file can't be
// opened.
QString WriteList(const QTemporaryDir& folder, const QString& name, int first) {
  QString text;
  for (int i = 0; i < kCount; ++i) text += QStringLiteral("0912%1\n").arg(first + i, 7, 10, QLatin1Char('0'));
  const QString path = folder.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write(text.toUtf8());
  return path;
}

// Every receiver of the line's sent messages, counted, as the sandbox lists them.
std::map<std::string, int> Listed(const sms::ServiceSettings& settings) {
  // A failed read gives one entry with count 0. That fits neither the checks for an empty list nor
  // those for kCount numbers, so it can't pass as "nothing was sent".
  std::map<std::string, int> listed;
  const sms::Client client(settings);
  const auto page = client.GetMessages(kUser, kPassword, 2, {kLine}, 1, 1000);
  if (!page) return {{"the list could not be read", 0}};
  for (const sms::TMessageInfoRec& record : page.value()) {
    // One record may name several receivers, separated by commas, so numbers are counted rather
    // than records.
    for (const QString& number : QString::fromStdString(record.Receiver).split(u',')) ++listed[number.toStdString()];
  }
  return listed;
}

// The zone used both to fill the date editors and to build the expected texts, so the two sides of
// a comparison agree whatever zone the machine is in.
std::string Zone() { return sending::MachineTimeZone(std::getenv("TZ")); }

}  // namespace

// Each test drives the dialog as a user would and then checks the outcome from outside the window:
// in the journal on disk, in the sends table and in the sandbox's own list of messages.
class SandboxScheduledCampaignTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls init before and cleanup after each test function, so these two are not tests
  // themselves.
  void init();
  void cleanup();
  void aCampaignSetSecondsAheadSendsNothingBeforeAndEverythingAfterOnce();
  void aSendWindowLeavingOutNowSendsNothing();
  void aScheduledCampaignIsRunNowMovedAndCancelled();
  void underAPersianLocaleTheTimeIsPickedAndShownInTheSolarHijriCalendar();

 private:
  // Needs sandbox_ and folder_ from init. The window writes its journal in the folder that
  // Journal() opens, which is how the tests can read what it stored. Null when the window could
  // not be activated, so callers check it first.
  std::unique_ptr<WindowHarness> OpenWindow() {
    auto window = std::make_unique<WindowHarness>(sandbox_->Settings());
    if (!window->Activate()) return nullptr;
    window->Window().UseSendJournal(std::make_shared<sending::SendJournal>(Journal()), "", {});
    window->Edit("edUserName")->setText(QString::fromLatin1(kUser));
    window->Edit("edPassword")->setText(QString::fromLatin1(kPassword));
    window->Edit("edSenderNumber")->setText(QString::fromLatin1(kLine));
    window->Memo("memMessage")->setPlainText(QStringLiteral("later"));
    return window;
  }

  // Found by object name; the window keeps ownership, so the pointer is good only while the window
  // lives.
  static DueCampaigns* Due(WindowHarness& window) {
    return window.Window().findChild<DueCampaigns*>(QStringLiteral("dueCampaigns"));
  }

  // Finds a control by object name and type; a subclass of Control matches too. A wrong name or
  // type gives null, and the helpers below use the result unchecked, so renaming a control in the
  // dialog means renaming it here.
  template <typename Control>
  static Control* In(CampaignDialog* dialog, const char* name) {
    return dialog->findChild<Control*>(QString::fromLatin1(name));
  }

  // Looks for QAbstractButton so that any kind of button will do. The click is delivered before
  // this returns, but work that the button starts in the background must still be waited for. A
  // disabled button ignores the click.
  static void Press(CampaignDialog* dialog, const char* button) {
    QTest::mouseClick(In<QAbstractButton>(dialog, button), Qt::LeftButton);
  }

  // The dialog with a list of kCount planned as name; false when the plan did not come.
  [[nodiscard]] static bool Plan(CampaignDialog* dialog, const QString& name, const QString& list) {
    // Name and file go in before the press, since planning works from them. Afterwards the enabled
    // Start button is the sign that a plan came; it is looked at only if the dialog stopped being
    // busy in time.
    In<QLineEdit>(dialog, "edCampaignName")->setText(name);
    In<QLineEdit>(dialog, "edListFile")->setText(list);
    Press(dialog, "btnPlan");
    return QTest::qWaitFor([&] { return !dialog->Busy(); }, kDeadlineMs) &&
           In<QPushButton>(dialog, "btnStart")->isEnabled();
  }

  // Takes a UTC moment and shows it in the editor as local time of Zone(). Callers that compare
  // the stored time exactly pass whole seconds or minutes.
  static void ScheduleAt(CampaignDialog* dialog, sending::UtcTime at) {
    In<QRadioButton>(dialog, "rbSendLater")->setChecked(true);
    ShowMomentIn(*In<QDateTimeEdit>(dialog, "dteSendAt"), at, Zone());
  }

  // A look of the window's timer finished, and what it started, if anything, begun.
  static bool LookedOnce(WindowHarness& window) {
    Due(window)->Look();
    return QTest::qWaitFor([&] { return !Due(window)->Busy(); }, kDeadlineMs);
  }

  // Opens the journal anew at each call, so a check sees what is stored and not what the window
  // holds in memory.
  sending::SendJournal Journal() { return sending::SendJournal::Open(folder_->path().toStdString()); }

  // The journal is a named local so that it outlives the store built on it. The result is empty
  // when no campaign has that name.
  std::optional<sending::CampaignRecord> Campaign(const std::string& name) {
    sending::SendJournal journal = Journal();
    return sending::CampaignStore(journal).Find(name);
  }

  // Summed afresh from the stored batches, so it can be polled while a campaign runs. An unknown
  // name gives default counts instead of failing.
  sending::CampaignCounts Counts(const std::string& name) {
    sending::SendJournal journal = Journal();
    sending::CampaignStore store(journal);
    const auto campaign = store.Find(name);
    return campaign ? sending::CountsOf(store.Batches(campaign->id)) : sending::CampaignCounts{};
  }

  // Searches by name on each call, because rows may move as campaigns are added or changed; -1
  // when the name is not listed.
  static int RowOf(CampaignDialog* dialog, const QString& name) {
    QAbstractItemModel* model = In<QTableView>(dialog, "tblCampaigns")->model();
    for (int row = 0; row < model->rowCount(); ++row) {
      if (model->index(row, CampaignSendsModel::kName).data().toString() == name) return row;
    }
    return -1;
  }

  // The text as the table shows it. A name without a row leads to row -1, which is no valid index
  // in a Qt table model, so the text is empty and the comparison fails.
  static QString Cell(CampaignDialog* dialog, const QString& name, int column) {
    QAbstractItemModel* model = In<QTableView>(dialog, "tblCampaigns")->model();
    return model->index(RowOf(dialog, name), column).data().toString();
  }

  // Makes the row both current and the only selected one, so the buttons pressed next act on this
  // campaign.
  static void Select(CampaignDialog* dialog, const QString& name) {
    auto* table = In<QTableView>(dialog, "tblCampaigns");
    table->selectionModel()->setCurrentIndex(table->model()->index(RowOf(dialog, name), 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }

  // Both are made anew for each test: the journal starts without campaigns and the sandbox without
  // messages, which the exact counts rely on.
  std::unique_ptr<QTemporaryDir> folder_;
  std::unique_ptr<Sandbox> sandbox_;
};

void SandboxScheduledCampaignTest::init() {
  folder_ = std::make_unique<QTemporaryDir>();
  QVERIFY(folder_->isValid());
  sandbox_ = std::make_unique<Sandbox>(QStringList{});
  QVERIFY(sandbox_->Started());
}

// Runs even when a check made the test return early, so the process-wide locale is put back here
// and not at the end of the Persian test. The window, a local of the test, is already gone when
// the sandbox stops.
void SandboxScheduledCampaignTest::cleanup() {
  QLocale::setDefault(QLocale::c());
  sandbox_.reset();
  folder_.reset();
}

void SandboxScheduledCampaignTest::aCampaignSetSecondsAheadSendsNothingBeforeAndEverythingAfterOnce() {
  const auto window = OpenWindow();
  QVERIFY(window);
  window->Click("btnSendToList");
  auto* dialog = window->Window().findChild<CampaignDialog*>();
  QVERIFY(dialog);
  QVERIFY(Plan(dialog, QStringLiteral("soon"), WriteList(*folder_, QStringLiteral("soon.txt"), 0)));
  // Cut to whole seconds because the time is compared exactly after passing through the editor. At
  // 10:00:00.7 this gives 10:00:04, so 3.3 seconds remain to schedule it and look.
  const sending::UtcTime at = std::chrono::floor<std::chrono::seconds>(sending::UtcNow()) + 4s;
  ScheduleAt(dialog, at);
  Press(dialog, "btnStart");

  // Kept, not started: its time is in the sends table and nothing went.
  QVERIFY(!window->Window().CampaignInProgress());
  const auto stored = Campaign("soon");
  QVERIFY(stored);
  {
    sending::SendJournal journal = Journal();
    const auto schedule = sending::CampaignStore(journal).Schedule(stored->id);
    QVERIFY(schedule && schedule->at);
    QCOMPARE(*schedule->at, at);
    QCOMPARE(schedule->timeZone, Zone());
  }
  QCOMPARE(Cell(dialog, QStringLiteral("soon"), CampaignSendsModel::kScheduled),
           QString::fromStdString(sending::LocalTimeText(at, Zone(), false)));
  QCOMPARE(Counts("soon").pending, std::size_t{kCount});
  if (sending::UtcNow() < at) {  // a look before its time leaves it waiting
    QVERIFY(LookedOnce(*window));
    // The clock is read again because the look itself takes time: only if the moment still lies
    // ahead was the look surely too early to start anything.
    if (sending::UtcNow() < at) QVERIFY(!window->Window().CampaignInProgress());
  }
  QCOMPARE(Listed(sandbox_->Settings()).size(), std::size_t{0});

  // The window's own timer runs it once its time has come.
  Due(*window)->SetInterval(200ms);
  // The counts come from the journal, and waiting also runs the event loop that the window's timer
  // needs. The window may still be busy after the last batch is stored, hence the second wait.
  QTRY_VERIFY_WITH_TIMEOUT(Counts("soon").Finished(), kDeadlineMs);
  QTRY_VERIFY_WITH_TIMEOUT(!window->Window().CampaignInProgress(), kDeadlineMs);
  QVERIFY(sending::UtcNow() >= at);
  QCOMPARE(Counts("soon").sent, std::size_t{kCount});
  // Later looks find nothing due: each recipient got it once.
  QVERIFY(LookedOnce(*window));
  QVERIFY(LookedOnce(*window));
  QVERIFY(!window->Window().CampaignInProgress());
  const auto listed = Listed(sandbox_->Settings());
  QCOMPARE(listed.size(), std::size_t{kCount});
  for (const auto& [number, times] : listed) QVERIFY2(times == 1, number.c_str());
  QCOMPARE(window->dialogs.messages, QStringList{});
}

void SandboxScheduledCampaignTest::aSendWindowLeavingOutNowSendsNothing() {
  const auto window = OpenWindow();
  QVERIFY(window);
  window->Click("btnSendToList");
  auto* dialog = window->Window().findChild<CampaignDialog*>();
  QVERIFY(dialog);
  QVERIFY(Plan(dialog, QStringLiteral("by day"), WriteList(*folder_, QStringLiteral("day.txt"), 100)));
  // From two hours ahead to three, local hours of the campaign's zone: now is outside it.
  const QTime local = QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone(QByteArray::fromStdString(Zone()))).time();
  In<QCheckBox>(dialog, "chkSendWindow")->setChecked(true);
  // At 22:40 this gives 00:00 to 01:00, as QTime wraps at midnight. Counting from the full hour
  // leaves more than an hour before the window opens, so a slow run can't drift into it.
  In<QTimeEdit>(dialog, "tmeWindowFrom")->setTime(QTime(local.hour(), 0).addSecs(2 * 3600));
  In<QTimeEdit>(dialog, "tmeWindowTo")->setTime(QTime(local.hour(), 0).addSecs(3 * 3600));
  Press(dialog, "btnStart");
  QTRY_VERIFY_WITH_TIMEOUT(!window->Window().CampaignInProgress(), kDeadlineMs);
  QVERIFY(LookedOnce(*window));
  QTRY_VERIFY_WITH_TIMEOUT(!window->Window().CampaignInProgress(), kDeadlineMs);

  // Still pending, so the recipients were held back and not dropped or marked as failed.
  QCOMPARE(Counts("by day").pending, std::size_t{kCount});
  QCOMPARE(Counts("by day").sent, std::size_t{0});
  QCOMPARE(Listed(sandbox_->Settings()).size(), std::size_t{0});
  const QString window2 = Cell(dialog, QStringLiteral("by day"), CampaignSendsModel::kWindow);
  // The modulo follows the same wrap past midnight: at hour 22 the text begins 00:00-01:00.
  QCOMPARE(window2, QStringLiteral("%1:00-%2:00 %3")
                        .arg((local.hour() + 2) % 24, 2, 10, QLatin1Char('0'))
                        .arg((local.hour() + 3) % 24, 2, 10, QLatin1Char('0'))
                        .arg(QString::fromStdString(Zone())));
  // Run now holds its window too.
  Select(dialog, QStringLiteral("by day"));
  Press(dialog, "btnRunNow");
  QTRY_VERIFY_WITH_TIMEOUT(!window->Window().CampaignInProgress(), kDeadlineMs);
  QCOMPARE(Counts("by day").sent, std::size_t{0});
  QCOMPARE(Listed(sandbox_->Settings()).size(), std::size_t{0});
}

void SandboxScheduledCampaignTest::aScheduledCampaignIsRunNowMovedAndCancelled() {
  const auto window = OpenWindow();
  QVERIFY(window);
  window->Click("btnSendToList");
  auto* dialog = window->Window().findChild<CampaignDialog*>();
  QVERIFY(dialog);
  // Whole minutes leave no seconds to lose in the editors before the exact comparison. A day ahead
  // keeps both campaigns from falling due during the test.
  const sending::UtcTime tomorrow = std::chrono::floor<std::chrono::minutes>(sending::UtcNow()) + 24h;
  QVERIFY(Plan(dialog, QStringLiteral("moved"), WriteList(*folder_, QStringLiteral("moved.txt"), 200)));
  ScheduleAt(dialog, tomorrow);
  Press(dialog, "btnStart");
  QVERIFY(Plan(dialog, QStringLiteral("cancelled"), WriteList(*folder_, QStringLiteral("cancelled.txt"), 300)));
  ScheduleAt(dialog, tomorrow);
  Press(dialog, "btnStart");
  QVERIFY(!window->Window().CampaignInProgress());
  QCOMPARE(In<QTabWidget>(dialog, "tabCampaign")->currentIndex(), 1);

  // Moved: a new time stored and shown; still not due.
  Select(dialog, QStringLiteral("moved"));
  QVERIFY(In<QPushButton>(dialog, "btnMoveCampaign")->isEnabled());
  const sending::UtcTime later = tomorrow + 3h;
  ShowMomentIn(*In<QDateTimeEdit>(dialog, "dteMoveTo"), later, Zone());
  Press(dialog, "btnMoveCampaign");
  {
    sending::SendJournal journal = Journal();
    QCOMPARE(*sending::CampaignStore(journal).Schedule(Campaign("moved")->id)->at, later);
  }
  QCOMPARE(Cell(dialog, QStringLiteral("moved"), CampaignSendsModel::kScheduled),
           QString::fromStdString(sending::LocalTimeText(later, Zone(), false)));
  QVERIFY(LookedOnce(*window));
  QVERIFY(!window->Window().CampaignInProgress());

  // Cancelled: it sends no more, whatever is pressed.
  Select(dialog, QStringLiteral("cancelled"));
  Press(dialog, "btnCancelCampaign");
  // One question so far in the whole test: cancelling asks first, while scheduling and moving
  // asked nothing.
  QCOMPARE(window->dialogs.questions.size(), qsizetype{1});
  QVERIFY(Campaign("cancelled")->cancelledUtc);
  // Selected again so that the button state checked next belongs to this row, whatever cancelling
  // did to the selection.
  Select(dialog, QStringLiteral("cancelled"));
  QVERIFY(!In<QPushButton>(dialog, "btnRunNow")->isEnabled());

  // Run now: everything goes before its time, once.
  Select(dialog, QStringLiteral("moved"));
  Press(dialog, "btnRunNow");
  QTRY_VERIFY_WITH_TIMEOUT(Counts("moved").Finished(), kDeadlineMs);
  QTRY_VERIFY_WITH_TIMEOUT(!window->Window().CampaignInProgress(), kDeadlineMs);
  QCOMPARE(Counts("moved").sent, std::size_t{kCount});
  QCOMPARE(Counts("cancelled").sent, std::size_t{0});
  const auto listed = Listed(sandbox_->Settings());
  // Fourteen recipients were planned in two lists, but only the seven of the campaign run now
  // arrive.
  QCOMPARE(listed.size(), std::size_t{kCount});
  for (const auto& [number, times] : listed) {
    QVERIFY2(times == 1 && QString::fromStdString(number).startsWith(QStringLiteral("09120000")), number.c_str());
  }
}

void SandboxScheduledCampaignTest::underAPersianLocaleTheTimeIsPickedAndShownInTheSolarHijriCalendar() {
  // Set before the window is built, since the editor's calendar is checked as soon as the dialog
  // is open.
  QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
  const auto window = OpenWindow();
  QVERIFY(window);
  window->Click("btnSendToList");
  auto* dialog = window->Window().findChild<CampaignDialog*>();
  QVERIFY(dialog);
  auto* at = In<QDateTimeEdit>(dialog, "dteSendAt");
  QCOMPARE(at->calendar().name(), QCalendar(QCalendar::System::Jalali).name());
  // 2027-01-05 09:00 in Tehran is 1405/10/15 09:00.
  QVERIFY(Plan(dialog, QStringLiteral("dey"), WriteList(*folder_, QStringLiteral("dey.txt"), 400)));
  // This is 05:30 UTC. Zone() need not be Tehran, so the day shown may be the 14th or the 15th;
  // the checks below therefore fix only year and month, 1405/10.
  const sending::UtcTime when = sending::ParseScheduleTime("2027-01-05T09:00", "Asia/Tehran");
  In<QRadioButton>(dialog, "rbSendLater")->setChecked(true);
  ShowMomentIn(*at, when, Zone());
  QVERIFY2(at->text().startsWith(QStringLiteral("1405/10/")), qPrintable(at->text()));
  Press(dialog, "btnStart");
  const QString shown = Cell(dialog, QStringLiteral("dey"), CampaignSendsModel::kScheduled);
  QVERIFY2(shown.startsWith(QStringLiteral("1405/10/")), qPrintable(shown));
  // The last argument is true here and false in the other tests: it asks for the Solar Hijri text.
  QCOMPARE(shown, QString::fromStdString(sending::LocalTimeText(when, Zone(), true)));
}

// Supplies main with the application object that widgets need. The moc file is included because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(SandboxScheduledCampaignTest)
#include "SandboxScheduledCampaignTest.moc"
