// The campaign dialog of the real window against the real sandbox: a CSV list with merge
// fields planned, run and listed by the sandbox with each recipient once; a dialog closed
// mid-run whose campaign goes on; a paused campaign, a window closed mid-run, and the next
// window that lists it and runs it on from the journal; and the delivery report, refreshed
// from a sandbox whose clock runs fast, filtered, exported and read back by another program,
// and sent again to the recipients it failed to reach; and a group of the phone book with a
// kept template, opened as the phone book asks the window to, reaching each of its contacts
// with their own fields.
#include <QComboBox>
#include <QRadioButton>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QCalendar>
#include <QDateTime>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>

#include <smsdesk/CampaignCounts.h>
#include <smsdesk/CampaignStore.h>
#include <smsdesk/Client.h>
#include <smsdesk/ContactsDesk.h>
#include <smsdesk/SendJournal.h>

#include "CampaignDialog.h"
#include "QtSandbox.h"
#include "WindowHarness.h"

namespace {

namespace sending = smsdesk::sending;

constexpr char kUser[] = "demo";
constexpr char kPassword[] = "demo-pass";
constexpr char kLine[] = "30001234";
constexpr int kRunDeadlineMs = 60000;
const QString kAllAccepted = QStringLiteral("همه دسته‌ها پذیرفته شد");

// A CSV list of count numbers from 09120000000 on, each with one of two names (so two texts),
// then the rows a plan leaves out: a duplicate of the first number and a row that is no
// mobile number.
QString WriteList(const QTemporaryDir& folder, int count) {
  QString csv = QStringLiteral("name;mobile\r\n");
  for (int i = 0; i < count; ++i) {
    csv += QStringLiteral("\"Name, %1\";0912%2\r\n").arg(i % 2 ? u'B' : u'A').arg(i, 7, 10, QLatin1Char('0'));
  }
  csv += QStringLiteral("again;09120000000\r\nwrong;12345\r\n");
  const QString path = folder.filePath(QStringLiteral("list.csv"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write(QByteArray("\xEF\xBB\xBF") + csv.toUtf8());
  return path;
}

// The demo accounts with a daily limit that lets a test send a few thousand.
QString WriteAccounts(const QTemporaryDir& folder) {
  QFile demo(QStringLiteral(SANDBOX_DEMO_ACCOUNTS));
  if (!demo.open(QIODevice::ReadOnly)) return {};
  const QString path = folder.filePath(QStringLiteral("accounts.txt"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write(demo.readAll().replace("daily-limit 1000\n", "daily-limit 100000\n"));
  return path;
}

// Each receiver of the line's sent messages with its text, as the sandbox lists them; false
// when the list could not be read.
bool ForEachSent(const sms::ServiceSettings& settings,
                 const std::function<void(const std::string& receiver, const std::string& text)>& take) {
  const sms::Client client(settings);
  for (std::int32_t index = 1;; index += 1000) {
    const auto page = client.GetMessages(kUser, kPassword, 2, {kLine}, index, 1000);
    if (!page) return false;
    for (const sms::TMessageInfoRec& record : page.value()) {
      for (const QString& number : QString::fromStdString(record.Receiver).split(u',')) {
        take(number.toStdString(), record.Content);
      }
    }
    if (page.value().size() < 1000) return true;
  }
}

// Every receiver of the line's sent messages, counted.
std::map<std::string, int> Listed(const sms::ServiceSettings& settings) {
  std::map<std::string, int> listed;
  if (!ForEachSent(settings, [&](const std::string& number, const std::string&) { ++listed[number]; })) return {};
  return listed;
}

// The text sent to each receiver; a receiver sent two texts is kept under "twice".
std::map<std::string, std::string> SentTexts(const sms::ServiceSettings& settings) {
  std::map<std::string, std::string> sent;
  const bool read = ForEachSent(settings, [&](const std::string& number, const std::string& text) {
    if (!sent.emplace(number, text).second) sent["twice"] += number + " ";
  });
  return read ? sent : std::map<std::string, std::string>{};
}

std::string CustomerNumber(int at) { return QStringLiteral("0912%1").arg(at, 7, 10, QLatin1Char('0')).toStdString(); }

// Chooses the combo box's item of that name as a click on it does.
bool ChooseItem(QComboBox* box, const QString& name) {
  const int at = box->findData(name);
  if (at < 0) return false;
  box->setCurrentIndex(at);
  emit box->activated(at);
  return true;
}

// The sandbox's test numbers 090000000NN end in state NN; 00 and 05 are not final, and an
// ordinary number ends delivered (1).
std::map<QString, int> ReportedStates() {
  std::map<QString, int> states{{QStringLiteral("09121234567"), 1}, {QStringLiteral("09351234567"), 1}};
  for (int state : {1, 2, 3, 4, 6, 7, 8, 9, 10}) {
    states[QStringLiteral("090000000%1").arg(state, 2, 10, QLatin1Char('0'))] = state;
  }
  return states;
}

// The sheet a file holds, as another program reads it: its rows, the header first.
QJsonArray ReadBack(const QString& kind, const QString& file) {
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(READ_SHEET_SCRIPT), kind, file});
  if (!python.waitForFinished(30000) || python.exitCode() != 0) {
    qWarning() << python.readAllStandardError();
    return {};
  }
  return QJsonDocument::fromJson(python.readAllStandardOutput()).object().value(QStringLiteral("rows")).toArray();
}

// The text of a table's cell, as the view shows it.
QString Cell(const QTableView* table, int row, int column) {
  return table->model()->index(row, column).data().toString();
}

// Number and state of each row below the header; state is the fourth cell from the end.
std::map<QString, int> StatesOf(const QJsonArray& rows) {
  std::map<QString, int> states;
  for (qsizetype i = 1; i < rows.size(); ++i) {
    const QJsonArray row = rows[i].toArray();
    states[row.first().toVariant().toString()] = row[row.size() - 3].toVariant().toString().toInt();
  }
  return states;
}

}  // namespace

class SandboxCampaignDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void aCsvListIsPlannedRunAndListedByTheServiceWithEachRecipientOnce();
  void thePlansWrongRowsAreShownBehindTheirButton();
  void aDialogClosedMidRunLeavesTheCampaignRunning();
  void aPausedCampaignAndAWindowClosedMidRunAreRunOnByTheNextWindow();
  void theReportIsRefreshedFilteredExportedAndSentAgainToTheFailed();
  void underAPersianLocaleTheReportAndItsFilesGiveSolarHijriTimes();
  void aGroupWithATemplateReachesExactlyItsContactsWithTheirOwnFields();

 private:
  // A window of the demo account on the sandbox, with the test's journal.
  std::unique_ptr<WindowHarness> OpenWindow() {
    auto window = std::make_unique<WindowHarness>(sandbox_->Settings());
    if (!window->Activate()) return nullptr;
    // A window closed mid-run abandons a request the sandbox may still be checking the
    // password of; the next window's looks at the list must leave it time to record it,
    // as the program's own seconds between looks do, or a sent batch reads as not sent.
    sending::ReconcileOptions checks;
    checks.pause = std::chrono::milliseconds(500);
    window->Window().UseSendJournal(std::make_shared<sending::SendJournal>(Journal()), "", checks);
    window->Edit("edUserName")->setText(QString::fromLatin1(kUser));
    window->Edit("edPassword")->setText(QString::fromLatin1(kPassword));
    window->Edit("edSenderNumber")->setText(QString::fromLatin1(kLine));
    window->Memo("memMessage")->setPlainText(QStringLiteral("سلام {name}"));
    return window;
  }

  static CampaignDialog* OpenDialog(WindowHarness& window) {
    window.Click("btnSendToList");
    return window.Window().findChild<CampaignDialog*>();
  }

  template <typename Control>
  static Control* In(CampaignDialog* dialog, const char* name) {
    return dialog->findChild<Control*>(QString::fromLatin1(name));
  }

  static void Press(CampaignDialog* dialog, const char* button) {
    QTest::mouseClick(In<QPushButton>(dialog, button), Qt::LeftButton);
  }

  // Plans the list and starts it; false when the plan was not what the list makes.
  [[nodiscard]] static bool PlanAndStart(CampaignDialog* dialog, const QString& list, int count) {
    In<QLineEdit>(dialog, "edListFile")->setText(list);
    Press(dialog, "btnPlan");
    if (!QTest::qWaitFor([&] { return !dialog->Busy(); }, kRunDeadlineMs)) return false;
    const QString counts = In<QLabel>(dialog, "lblCounts")->text();
    if (counts != QStringLiteral("سطرها: %1، درست: %2، نادرست: 1، تکراری: 1، لغو اشتراک: 0")
                      .arg(count + 2)
                      .arg(count)) {
      qWarning() << counts;
      return false;
    }
    Press(dialog, "btnStart");
    return true;
  }

  // Plans the list as name, runs it, and refreshes its report until the service's states are
  // final; false when one of them did not come in time.
  [[nodiscard]] static bool RunToAFinalReport(CampaignDialog* dialog, const QString& name, const QString& list) {
    In<QLineEdit>(dialog, "edCampaignName")->setText(name);
    In<QLineEdit>(dialog, "edListFile")->setText(list);
    Press(dialog, "btnPlan");
    if (!QTest::qWaitFor([&] { return !dialog->Busy(); }, kRunDeadlineMs)) return false;
    Press(dialog, "btnStart");
    if (!QTest::qWaitFor([&] { return In<QLabel>(dialog, "lblProgress")->text().endsWith(kAllAccepted); },
                         kRunDeadlineMs)) {
      return false;
    }
    In<QTabWidget>(dialog, "tabCampaign")->setCurrentIndex(2);
    auto* totals = In<QLabel>(dialog, "lblTotals");
    return QTest::qWaitFor(
        [&] {
          if (dialog->Busy()) return false;
          if (totals->text().endsWith(QStringLiteral("پایانی"))) return true;
          Press(dialog, "btnRefresh");
          return false;
        },
        kRunDeadlineMs);
  }

  sending::SendJournal Journal() { return sending::SendJournal::Open(folder_->path().toStdString()); }

  sending::CampaignCounts Counts() {
    sending::SendJournal journal = Journal();
    sending::CampaignStore store(journal);
    const auto campaigns = store.All();
    return campaigns.empty() ? sending::CampaignCounts{} : sending::CountsOf(store.Batches(campaigns.back().id));
  }

  void VerifyEachListedOnce(int count) {
    const std::map<std::string, int> listed = Listed(sandbox_->Settings());
    QCOMPARE(listed.size(), static_cast<std::size_t>(count));
    for (const auto& [number, times] : listed) QVERIFY2(times == 1, number.c_str());
  }

  std::unique_ptr<QTemporaryDir> folder_;
  std::unique_ptr<Sandbox> sandbox_;
};

void SandboxCampaignDialogTest::init() {
  folder_ = std::make_unique<QTemporaryDir>();
  QVERIFY(folder_->isValid());
  // States move ten minutes a second, so that a report becomes final within the test.
  sandbox_ = std::make_unique<Sandbox>(QStringList{QStringLiteral("--time-scale"), QStringLiteral("600")},
                                       WriteAccounts(*folder_));
  QVERIFY(sandbox_->Started());
}

void SandboxCampaignDialogTest::cleanup() {
  QLocale::setDefault(QLocale::c());
  sandbox_.reset();
  folder_.reset();
}

void SandboxCampaignDialogTest::aCsvListIsPlannedRunAndListedByTheServiceWithEachRecipientOnce() {
  constexpr int kCount = 250;
  const auto window = OpenWindow();
  QVERIFY(window);
  CampaignDialog* dialog = OpenDialog(*window);
  QVERIFY(dialog && dialog->isVisible());
  In<QLineEdit>(dialog, "edCampaignName")->setText(QStringLiteral("spring"));
  QVERIFY(PlanAndStart(dialog, WriteList(*folder_, kCount), kCount));

  QTRY_VERIFY_WITH_TIMEOUT(In<QLabel>(dialog, "lblProgress")->text().endsWith(kAllAccepted), kRunDeadlineMs);
  QCOMPARE(window->dialogs.messages, QStringList{});
  VerifyEachListedOnce(kCount);
  const sending::CampaignCounts counts = Counts();
  QCOMPARE(counts.sent, std::size_t{kCount});
  QCOMPARE(counts.batches, std::size_t{4});  // 125 of each text, in batches of 100
  auto* campaigns = In<QTableView>(dialog, "tblCampaigns");
  QCOMPARE(campaigns->model()->rowCount(), 1);
  QCOMPARE(Cell(campaigns, 0, 0), QStringLiteral("spring"));
  QCOMPARE(Cell(campaigns, 0, 7), QStringLiteral("پایان یافته"));
}

// The counts line says how many rows are wrong; the button shows which, and why.
void SandboxCampaignDialogTest::thePlansWrongRowsAreShownBehindTheirButton() {
  const auto window = OpenWindow();
  QVERIFY(window);
  CampaignDialog* dialog = OpenDialog(*window);
  QVERIFY(dialog);
  auto* wrongRows = In<QPushButton>(dialog, "btnWrongRows");
  QVERIFY(wrongRows);
  QCOMPARE(wrongRows->text(), QStringLiteral("نمایش ردیف‌های نادرست"));
  QVERIFY(!wrongRows->isEnabled());
  In<QLineEdit>(dialog, "edListFile")->setText(WriteList(*folder_, 3));
  Press(dialog, "btnPlan");
  QTRY_VERIFY_WITH_TIMEOUT(!dialog->Busy(), kRunDeadlineMs);
  QVERIFY(wrongRows->isEnabled());
  Press(dialog, "btnWrongRows");
  QCOMPARE(window->dialogs.messages,
           QStringList{QStringLiteral("ردیف‌های نادرست: 1\nردیف 6: 12345 — شماره همراه با 09 آغاز می‌شود")});
}

void SandboxCampaignDialogTest::aDialogClosedMidRunLeavesTheCampaignRunning() {
  constexpr int kCount = 3000;
  const auto window = OpenWindow();
  QVERIFY(window);
  QPointer<CampaignDialog> dialog = OpenDialog(*window);
  QVERIFY(dialog);
  QVERIFY(PlanAndStart(dialog, WriteList(*folder_, kCount), kCount));
  QVERIFY(window->Window().CampaignInProgress());
  dialog->close();
  QTRY_VERIFY(dialog.isNull());

  QTRY_VERIFY_WITH_TIMEOUT(!window->Window().CampaignInProgress(), kRunDeadlineMs);
  QVERIFY(Counts().Finished());
  VerifyEachListedOnce(kCount);
  // A dialog opened again shows where the campaign ended.
  dialog = OpenDialog(*window);
  QVERIFY(dialog);
  QVERIFY2(In<QLabel>(dialog, "lblProgress")->text().contains(QStringLiteral("گیرنده 3000 از 3000")),
           qPrintable(In<QLabel>(dialog, "lblProgress")->text()));
}

void SandboxCampaignDialogTest::aPausedCampaignAndAWindowClosedMidRunAreRunOnByTheNextWindow() {
  constexpr int kCount = 3000;
  auto window = OpenWindow();
  QVERIFY(window);
  CampaignDialog* dialog = OpenDialog(*window);
  QVERIFY(dialog);
  In<QLineEdit>(dialog, "edCampaignName")->setText(QStringLiteral("autumn"));
  QVERIFY(PlanAndStart(dialog, WriteList(*folder_, kCount), kCount));
  Press(dialog, "btnPause");
  QTRY_VERIFY_WITH_TIMEOUT(!window->Window().CampaignInProgress(), kRunDeadlineMs);
  QVERIFY2(In<QLabel>(dialog, "lblProgress")->text().contains(QStringLiteral("متوقف شد")),
           qPrintable(In<QLabel>(dialog, "lblProgress")->text()));
  QVERIFY(Counts().pending > 0);

  // Run on, and the window closed while batches are in flight.
  Press(dialog, "btnRunOn");
  QVERIFY(window->Window().CampaignInProgress());
  window.reset();
  QVERIFY(!Counts().Finished());

  window = OpenWindow();
  QVERIFY(window);
  QVERIFY2(window->Result().contains(QStringLiteral("1 ارسال به فهرست ناتمام مانده است (autumn)")),
           qPrintable(window->Result()));
  dialog = OpenDialog(*window);
  QVERIFY(dialog);
  auto* campaigns = In<QTableView>(dialog, "tblCampaigns");
  QCOMPARE(campaigns->selectionModel()->selectedRows().value(0).data().toString(), QStringLiteral("autumn"));
  QCOMPARE(Cell(campaigns, 0, 7), QStringLiteral("ناتمام"));
  Press(dialog, "btnRunOn");
  QTRY_VERIFY_WITH_TIMEOUT(In<QLabel>(dialog, "lblProgress")->text().endsWith(kAllAccepted), kRunDeadlineMs);
  QCOMPARE(Cell(campaigns, 0, 7), QStringLiteral("پایان یافته"));
  VerifyEachListedOnce(kCount);
}

void SandboxCampaignDialogTest::theReportIsRefreshedFilteredExportedAndSentAgainToTheFailed() {
  const std::map<QString, int> expected = ReportedStates();
  QString csv = QStringLiteral("mobile,name\n");
  for (const auto& [number, state] : expected) csv += number + QStringLiteral(",Dear\n");
  const QString list = folder_->filePath(QStringLiteral("states.csv"));
  QFile file(list);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(csv.toUtf8());
  file.close();

  const auto window = OpenWindow();
  QVERIFY(window);
  CampaignDialog* dialog = OpenDialog(*window);
  QVERIFY(dialog);
  QVERIFY(RunToAFinalReport(dialog, QStringLiteral("states"), list));
  auto* totals = In<QLabel>(dialog, "lblTotals");
  QCOMPARE(totals->text(), QStringLiteral("رسیده به گوشی: 3، نرسیده: 8، در انتظار: 0؛ پایانی"));
  auto* table = In<QTableView>(dialog, "tblReport");
  QCOMPARE(table->model()->rowCount(), static_cast<int>(expected.size()));
  for (int row = 0; row < table->model()->rowCount(); ++row) {
    const QString number = Cell(table, row, 0);
    QCOMPARE(Cell(table, row, 1), QStringLiteral("Dear"));
    QCOMPARE(Cell(table, row, 2), TfrmMain::GetDeliveryStateText(expected.at(number)));
    QVERIFY(!Cell(table, row, 3).isEmpty());
    QVERIFY(!Cell(table, row, 4).isEmpty());
  }
  // Only the recipients in the chosen state.
  auto* filter = In<QComboBox>(dialog, "cbxStateFilter");
  const int notDelivered = filter->findData(2);
  QVERIFY(notDelivered > 0);
  filter->setCurrentIndex(notDelivered);
  emit filter->activated(notDelivered);
  QCOMPARE(table->model()->rowCount(), 1);
  QCOMPARE(Cell(table, 0, 0), QStringLiteral("09000000002"));
  // Every recipient the message did not reach, whatever its state, sorted by state.
  QCOMPARE(filter->itemText(1), QStringLiteral("همه نرسیده‌ها (8)"));
  filter->setCurrentIndex(1);
  emit filter->activated(1);
  table->sortByColumn(2, Qt::AscendingOrder);
  QCOMPARE(table->model()->rowCount(), 8);
  for (int row = 0; row < table->model()->rowCount(); ++row) {
    const int state = expected.at(Cell(table, row, 0));
    QVERIFY2(state != 1, qPrintable(Cell(table, row, 0)));
    if (row > 0) QVERIFY(expected.at(Cell(table, row - 1, 0)) < state);
  }
  // Searched within the filter, by a part of the number.
  auto* search = In<QLineEdit>(dialog, "edReportSearch");
  search->setText(QStringLiteral("0007"));
  QCOMPARE(table->model()->rowCount(), 1);
  QCOMPARE(Cell(table, 0, 0), QStringLiteral("09000000007"));
  search->clear();

  // The files, read back by another program, hold every recipient with its state.
  for (const QString& kind : {QStringLiteral("csv"), QStringLiteral("xlsx")}) {
    const QString exported = folder_->filePath(QStringLiteral("report.") + kind);
    window->dialogs.fileAnswer = exported;
    Press(dialog, "btnExport");
    // The path between a left-to-right isolate and its end, so it reads as written.
    QCOMPARE(In<QLabel>(dialog, "lblReportLine")->text(),
             QStringLiteral("گزارش نوشته شد: ") + QChar(0x2066) + exported + QChar(0x2069));
    const QJsonArray rows = ReadBack(kind, exported);
    QVERIFY2(!rows.isEmpty(), qPrintable(kind));
    QCOMPARE(rows[0].toArray().first().toString(), QStringLiteral("number"));
    QCOMPARE(rows[0].toArray()[2].toString(), QStringLiteral("name"));
    std::map<QString, int> states = StatesOf(rows);
    QCOMPARE(states.size(), expected.size());
    for (const auto& [number, state] : expected) QCOMPARE(states[number], state);
  }

  // Sent again to those it did not reach, but for the one who blocked it.
  Press(dialog, "btnResend");
  QCOMPARE(window->dialogs.questions.size(), 1);
  QTRY_VERIFY_WITH_TIMEOUT(In<QLabel>(dialog, "lblProgress")->text().endsWith(kAllAccepted), kRunDeadlineMs);
  sending::SendJournal journal = Journal();
  sending::CampaignStore store(journal);
  const auto again = store.Find("states — ناموفق‌ها");
  QVERIFY(again);
  std::set<QString> resent;
  for (const sending::CampaignBatch& batch : store.Batches(again->id)) {
    for (const std::string& number : batch.recipients) resent.insert(QString::fromStdString(number));
  }
  std::set<QString> failed;
  for (const auto& [number, state] : expected) {
    if (state != 1 && state != 7) failed.insert(number);
  }
  QCOMPARE(resent, failed);

  // Asked again for the same report, the question names the resend that holds them, and its
  // default, «خیر», makes none.
  window->dialogs.askAnswer = false;
  auto* tabs = In<QTabWidget>(dialog, "tabCampaign");
  tabs->setCurrentIndex(1);
  auto* campaigns = In<QTableView>(dialog, "tblCampaigns");
  const QModelIndexList states = campaigns->model()->match(campaigns->model()->index(0, 0), Qt::DisplayRole,
                                                           QStringLiteral("states"), -1, Qt::MatchExactly);
  QCOMPARE(states.size(), 1);
  campaigns->selectionModel()->setCurrentIndex(states.first(),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  tabs->setCurrentIndex(2);
  QCOMPARE(In<QLabel>(dialog, "lblReportOf")->text(), QStringLiteral("states"));
  Press(dialog, "btnResend");
  QCOMPARE(window->dialogs.questions.size(), 2);
  const QString question = window->dialogs.questions.last();
  QVERIFY2(question.contains(QStringLiteral("«states — ناموفق‌ها»")), qPrintable(question));
  QVERIFY2(question.contains(QString::number(failed.size()) + QStringLiteral(" گیرنده از این ") +
                             QString::number(failed.size())),
           qPrintable(question));
  QCOMPARE(store.All().size(), 2u);
}

void SandboxCampaignDialogTest::underAPersianLocaleTheReportAndItsFilesGiveSolarHijriTimes() {
  QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
  const QString list = folder_->filePath(QStringLiteral("two.csv"));
  QFile file(list);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("mobile,name\n09121234567,Sara\n09351234567,Ali\n");
  file.close();
  const auto window = OpenWindow();
  QVERIFY(window);
  CampaignDialog* dialog = OpenDialog(*window);
  QVERIFY(dialog);
  QVERIFY(RunToAFinalReport(dialog, QStringLiteral("dey"), list));

  // The year of the Solar Hijri calendar, today (or yesterday, near midnight).
  const QCalendar solar(QCalendar::System::Jalali);
  const QString year = QString::number(solar.partsFromDate(QDate::currentDate().addDays(-1)).year);
  const QString seen = Cell(In<QTableView>(dialog, "tblReport"), 0, 4);
  QVERIFY2(seen.startsWith(year + u'/') || seen.startsWith(QString::number(year.toInt() + 1) + u'/'),
           qPrintable(seen));

  // The file keeps the ISO time and adds the Solar Hijri one.
  const QString exported = folder_->filePath(QStringLiteral("dey.csv"));
  window->dialogs.fileAnswer = exported;
  Press(dialog, "btnExport");
  const QJsonArray rows = ReadBack(QStringLiteral("csv"), exported);
  QCOMPARE(rows.size(), 3);
  const QJsonArray header = rows[0].toArray();
  const qsizetype iso = header.toVariantList().indexOf(QStringLiteral("seen at"));
  const qsizetype hijri = header.toVariantList().indexOf(QStringLiteral("seen at (solar hijri)"));
  QVERIFY(iso > 0 && hijri > iso);
  for (qsizetype row = 1; row < rows.size(); ++row) {
    const QJsonArray cells = rows[row].toArray();
    const QDateTime isoTime = QDateTime::fromString(cells[iso].toString(), Qt::ISODateWithMs);
    QVERIFY2(isoTime.isValid(), qPrintable(cells[iso].toString()));
    QVERIFY2(cells[hijri].toString().startsWith(seen.left(4)), qPrintable(cells[hijri].toString()));
  }
}

// The phone book's customers less its staff, one of them opted out, each sent the kept
// template as edited in the dialog, with their own name and city.
void SandboxCampaignDialogTest::aGroupWithATemplateReachesExactlyItsContactsWithTheirOwnFields() {
  constexpr int kCustomers = 30;
  const std::vector<std::string> cities{"تهران", "شیراز", "تبریز"};
  {
    sending::SendJournal journal = Journal();
    sending::ContactsDesk contacts(journal);
    std::string csv = "mobile,name,city\n";
    for (int at = 0; at < kCustomers; ++at) {
      csv += CustomerNumber(at) + ",مشتری " + std::to_string(at) + "," + cities[at % cities.size()] + "\n";
    }
    sending::ImportOptions customers;
    customers.groups = {"customers"};
    contacts.Import(sending::ReadCsvList(csv, "customers.csv"), "customers.csv", customers);
    sending::ContactChange other;
    other.name = "other";
    other.fields = {{"city", "کرج"}};
    other.joinGroups = {"others"};
    contacts.Add("09350000001", other);
    sending::ContactChange staff;
    staff.joinGroups = {"staff"};
    for (int at : {3, 4}) contacts.Edit(CustomerNumber(at), staff);
    contacts.AddTemplate("hello", "سلام {name} از {city}");
    sending::CampaignStore(journal).AddOptOuts({sandbox_->Settings().endpointUrl, kUser}, {CustomerNumber(7)});
  }
  const auto window = OpenWindow();
  QVERIFY(window);
  bool opened = false;
  QVERIFY(QMetaObject::invokeMethod(&window->Window(), "OpenCampaignDialogOnGroup", Qt::DirectConnection,
                                    Q_RETURN_ARG(bool, opened), Q_ARG(QString, QStringLiteral("customers"))));
  QVERIFY(opened);
  auto* dialog = window->Window().findChild<CampaignDialog*>();
  QVERIFY(dialog && dialog->isVisible());
  QVERIFY(In<QRadioButton>(dialog, "rbPhoneBook")->isChecked());
  QCOMPARE(In<QComboBox>(dialog, "cbxGroup")->currentText(), QStringLiteral("customers (30 مخاطب)"));
  QVERIFY(ChooseItem(In<QComboBox>(dialog, "cbxExceptGroup"), QStringLiteral("staff")));
  auto* templates = In<QComboBox>(dialog, "cbxPlanTemplate");
  QVERIFY(ChooseItem(templates, QStringLiteral("hello")));
  auto* text = In<QPlainTextEdit>(dialog, "memTemplate");
  QCOMPARE(text->toPlainText(), QStringLiteral("سلام {name} از {city}"));
  // Edited after it was chosen: the box holds the text that goes, and names no template.
  text->moveCursor(QTextCursor::End);
  text->insertPlainText(QStringLiteral("!"));
  QCOMPARE(templates->currentIndex(), 0);
  In<QLineEdit>(dialog, "edCampaignName")->setText(QStringLiteral("customers"));
  Press(dialog, "btnPlan");
  QTRY_VERIFY_WITH_TIMEOUT(!dialog->Busy(), kRunDeadlineMs);
  QCOMPARE(In<QLabel>(dialog, "lblCounts")->text(),
           QStringLiteral("سطرها: 28، درست: 27، نادرست: 0، تکراری: 0، لغو اشتراک: 1"));
  QVERIFY2(In<QPlainTextEdit>(dialog, "memPreview")->toPlainText().startsWith(QStringLiteral("سلام مشتری 0 از تهران!")),
           qPrintable(In<QPlainTextEdit>(dialog, "memPreview")->toPlainText()));
  Press(dialog, "btnStart");
  QTRY_VERIFY_WITH_TIMEOUT(In<QLabel>(dialog, "lblProgress")->text().endsWith(kAllAccepted), kRunDeadlineMs);
  QCOMPARE(window->dialogs.messages, QStringList{});

  std::map<std::string, std::string> expected;
  for (int at = 0; at < kCustomers; ++at) {
    if (at == 3 || at == 4 || at == 7) continue;
    expected[CustomerNumber(at)] = "سلام مشتری " + std::to_string(at) + " از " + cities[at % cities.size()] + "!";
  }
  QCOMPARE(SentTexts(sandbox_->Settings()), expected);
  sending::SendJournal journal = Journal();
  QCOMPARE(sending::CampaignStore(journal).All().back().source, std::string("group customers except staff"));
}

QTEST_MAIN(SandboxCampaignDialogTest)
#include "SandboxCampaignDialogTest.moc"
