// The campaign dialog offscreen, without a service or against a scripted one: what keeps it
// from opening, a list it refuses before asking anything, a name for every control a screen
// reader meets; its tables sorted, searched and filtered, in compact rows, each with the
// keyboard; the sends table following a run batch by batch, with the batch in flight said so;
// and dates in the Solar Hijri calendar under a Persian locale; opened on a group of the phone
// book, as the phone book asks the window to, and what planning from it says is missing.
#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QCalendar>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include <memory>

#include <smsdesk/CampaignFields.h>
#include <smsdesk/CampaignPlan.h>
#include <smsdesk/ContactsDesk.h>
#include <smsdesk/RecipientTable.h>
#include <smsdesk/SendJournal.h>
#include <smsdesk/SendingDesk.h>

#include "CampaignDialog.h"
#include "ScriptedServer.h"
#include "ServiceReplies.h"
#include "WindowHarness.h"

namespace {

namespace sending = smsdesk::sending;
using sms::testing::ScriptedServer;
using sms::testing::Element;
using sms::testing::OperationReply;
using sms::testing::ScriptStep;

const QString kNeedsJournal = QStringLiteral("ارسال به فهرست جای خود را در دفتر ارسال نگه می‌دارد و بی آن ممکن نیست");

constexpr int kSendsPage = 1;
constexpr int kReportPage = 2;
// The sends table's columns.
constexpr int kRecipientsColumn = 2, kSentColumn = 3, kUnknownColumn = 6, kStateColumn = 7, kInFlightColumn = 8;

QString Cell(const QTableView* table, int row, int column) {
  return table->model()->index(row, column).data().toString();
}

// Typed a letter a key press, as a keyboard layout writing any script does.
void Type(QWidget* control, const QString& text) {
  for (const QChar letter : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(letter));
    QApplication::sendEvent(control, &press);
  }
}

QStringList Column(const QTableView* table, int column) {
  QStringList cells;
  for (int row = 0; row < table->model()->rowCount(); ++row) cells << Cell(table, row, column);
  return cells;
}

std::string CreditReply() {
  return OperationReply("GetCredit", {Element("GetCreditResult", "5000")});
}

std::string AcceptedReply(int batchId) {
  return OperationReply("SendBatchSms", {Element("SendBatchSmsResult", "0"),
                                         Element("batchSmsId", std::to_string(batchId))});
}

}  // namespace

class CampaignDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    harness_ = std::make_unique<WindowHarness>(sms::BuiltInServiceSettings());
    QVERIFY(harness_->Activate());
    harness_->FillValidInputs();
  }
  void cleanup() {
    harness_.reset();
    folder_.reset();
  }

  void theAccountIsCheckedFirstAsTheActionsCheckIt() {
    UseJournal();
    harness_->Edit("edPassword")->clear();
    harness_->Click("btnSendToList");
    QCOMPARE(harness_->dialogs.messages, QStringList{QStringLiteral("کلمه عبور را وارد نماييد")});
    QCOMPARE(QApplication::focusWidget(), harness_->Edit("edPassword"));
    QVERIFY(!Dialog());
  }

  void withoutAJournalItDoesNotOpenAndSaysWhy() {
    harness_->Window().UseSendJournal(nullptr, "sending.sqlite: disk I/O error", {});
    harness_->Click("btnSendToList");
    QCOMPARE(harness_->dialogs.messages,
             QStringList{kNeedsJournal + QStringLiteral(":\nsending.sqlite: disk I/O error")});
    QVERIFY(!Dialog());
  }

  void aRowWithoutAFieldTheTextUsesIsRefusedNamingItsRow() {
    UseJournal();
    CampaignDialog* dialog = Open();
    QVERIFY(dialog);
    QFile list(folder_->filePath(QStringLiteral("list.csv")));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write("mobile,name\n09121234567,Sara\n09351234567,\n");
    list.close();
    dialog->findChild<QLineEdit*>(QStringLiteral("edListFile"))->setText(list.fileName());
    dialog->findChild<QPlainTextEdit*>(QStringLiteral("memTemplate"))->setPlainText(QStringLiteral("Hi {name}"));
    Press(dialog, "btnPlan");
    QTRY_VERIFY(!dialog->Busy());
    const QString refusal = dialog->findChild<QLabel*>(QStringLiteral("lblCounts"))->text();
    QVERIFY2(refusal.startsWith(list.fileName() + QStringLiteral(": row 3: ")), qPrintable(refusal));
    QVERIFY2(refusal.contains(QStringLiteral("name")), qPrintable(refusal));
    QVERIFY(!dialog->findChild<QAbstractButton*>(QStringLiteral("btnStart"))->isEnabled());
  }

  void aListThatCannotBeReadIsRefusedAndTheChosenFileIsRead() {
    UseJournal();
    CampaignDialog* dialog = Open();
    QVERIFY(dialog);
    const QString missing = folder_->filePath(QStringLiteral("missing.xlsx"));
    harness_->dialogs.fileAnswer = missing;
    Press(dialog, "btnChooseList");
    QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("edListFile"))->text(), missing);
    Press(dialog, "btnPlan");
    QTRY_VERIFY(!dialog->Busy());
    QVERIFY2(dialog->findChild<QLabel*>(QStringLiteral("lblCounts"))->text().startsWith(missing + u':'),
             qPrintable(dialog->findChild<QLabel*>(QStringLiteral("lblCounts"))->text()));
    QVERIFY(!dialog->findChild<QAbstractButton*>(QStringLiteral("btnStart"))->isEnabled());
  }

  void everyControlThatTakesTheFocusHasAName() {
    UseJournal();
    CampaignDialog* dialog = Open();
    QVERIFY(dialog);
    int focusable = 0;
    for (QWidget* control : dialog->findChildren<QWidget*>()) {
      // A tab widget's own bar belongs to it, a combo box's list to its popup.
      if (control->focusPolicy() == Qt::NoFocus || control->objectName().startsWith(QStringLiteral("qt_")) ||
          control->window() != dialog) {
        continue;
      }
      ++focusable;
      QVERIFY2(!control->accessibleName().isEmpty(),
               qPrintable(control->metaObject()->className() + QStringLiteral(" ") + control->objectName()));
    }
    QVERIFY(focusable >= 18);
  }

  void aSecondPressRaisesTheDialogOpenAlready() {
    UseJournal();
    CampaignDialog* dialog = Open();
    QVERIFY(dialog);
    harness_->Click("btnSendToList");
    QCOMPARE(harness_->Window().findChildren<CampaignDialog*>().size(), 1);
  }

 void theReportShowsNamesInCompactRowsSearchedByNumberOrName() {
    UseJournal();
    StoreCampaign("customers", 243);
    CampaignDialog* dialog = Open();
    QVERIFY(dialog);
    auto* tabs = In<QTabWidget>(dialog, "tabCampaign");
    QCOMPARE(tabs->currentIndex(), kSendsPage);  // an unfinished campaign, selected
    tabs->setCurrentIndex(kReportPage);
    auto* table = In<QTableView>(dialog, "tblReport");
    QTRY_VERIFY(table->isVisible());
    QCOMPARE(table->model()->rowCount(), 243);
    QCOMPARE(table->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("نام"));
    QCOMPARE(Cell(table, 0, 0), QStringLiteral("09120000000"));
    QCOMPARE(Cell(table, 0, 1), QStringLiteral("مشتری 0"));
    QCOMPARE(Cell(table, 7, 1), QStringLiteral("مشتری 7"));
    // One line a row: at the dialog's own size well over the 9 rows tall ones showed.
    const int rowsShown = table->viewport()->height() / table->rowHeight(0);
    QVERIFY2(rowsShown >= 14, qPrintable(QString::number(rowsShown)));

    // Typed with the Persian keyboard's digits, a part of a number; then a part of a name.
    auto* search = In<QLineEdit>(dialog, "edReportSearch");
    Type(search, QStringLiteral("۰۰۰۰۰۱۲"));
    QCOMPARE(Column(table, 0), QStringList{QStringLiteral("09120000012")});
    search->clear();
    Type(search, QStringLiteral("مشتری 24"));
    QCOMPARE(Column(table, 1), (QStringList{QStringLiteral("مشتری 24"), QStringLiteral("مشتری 240"),
                                            QStringLiteral("مشتری 241"), QStringLiteral("مشتری 242")}));
    search->clear();
    QCOMPARE(table->model()->rowCount(), 243);

    // Sorted by a header's click, then the other way by a second.
    QTest::mouseClick(table->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      HeaderPoint(table, 0));
    const Qt::SortOrder first = table->horizontalHeader()->sortIndicatorOrder();
    const QString top = Cell(table, 0, 0);
    QCOMPARE(top, first == Qt::AscendingOrder ? QStringLiteral("09120000000") : QStringLiteral("09120000242"));
    QTest::mouseClick(table->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      HeaderPoint(table, 0));
    QCOMPARE(Cell(table, 0, 0), first == Qt::AscendingOrder ? QStringLiteral("09120000242") : QStringLiteral("09120000000"));

    // The filter's second entry is every recipient the message did not reach: none yet.
    auto* filter = In<QComboBox>(dialog, "cbxStateFilter");
    QCOMPARE(filter->itemText(1), QStringLiteral("همه نرسیده‌ها (0)"));
    filter->setCurrentIndex(1);
    emit filter->activated(1);
    QCOMPARE(table->model()->rowCount(), 0);
  }

  void theSendsTableSortsItsCountsAsNumbers() {
    UseJournal();
    StoreCampaign("thirty", 30);
    StoreCampaign("five", 5);
    CampaignDialog* dialog = Open();
    QVERIFY(dialog);
    auto* table = In<QTableView>(dialog, "tblCampaigns");
    table->sortByColumn(kRecipientsColumn, Qt::AscendingOrder);
    QCOMPARE(Column(table, kRecipientsColumn), (QStringList{"5", "30"}));
    table->sortByColumn(kRecipientsColumn, Qt::DescendingOrder);
    QCOMPARE(Column(table, 0), (QStringList{"thirty", "five"}));
    // The selection follows the campaign, not the place.
    QCOMPARE(table->selectionModel()->selectedRows().value(0).data().toString(), QStringLiteral("thirty"));
  }

  // Tab leaves the table for «ادامه ارسال», and the table shows it holds the focus.
  void theSendsTabIsWalkedWithTheKeyboardAndShowsItsFocus() {
    UseJournal();
    StoreCampaign("autumn", 3);
    CampaignDialog* dialog = Open();
    QVERIFY(dialog);
    dialog->windowHandle()->requestActivate();
    QTRY_COMPARE(QApplication::activeWindow(), dialog);
    auto* table = In<QTableView>(dialog, "tblCampaigns");
    QTRY_VERIFY(table->isVisible());
    In<QAbstractButton>(dialog, "btnRunOn")->setFocus();
    const QImage unfocused = table->grab().toImage();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), table);
    QVERIFY(table->grab().toImage() != unfocused);
    QTest::keyClick(table, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("btnRunOn"));
  }

  // A run of two batches whose second call the service never answers: the sends table shows
  // the first sent as soon as it is, and the second as being sent, not in doubt, in this
  // dialog and in the next one opened meanwhile; the pause button is a Tab away.
  void theSendsTableFollowsTheRunAndSaysWhatIsInFlight() {
    ScriptedServer server(std::vector<ScriptStep>{{CreditReply()}, {AcceptedReply(501)}, {"", false}});
    harness_ = std::make_unique<WindowHarness>(sms::testing::SettingsFor(server, std::chrono::minutes(1)));
    QVERIFY(harness_->Activate());
    harness_->FillValidInputs();
    harness_->Recipients()->clear();
    for (int i = 0; i < 200; ++i) harness_->Recipients()->addItem(QStringLiteral("0912%1").arg(i, 7, 10, QLatin1Char('0')));
    UseJournal();
    QPointer<CampaignDialog> dialog = Open();
    QVERIFY(dialog);
    In<QLineEdit>(dialog, "edCampaignName")->setText(QStringLiteral("winter"));
    In<QRadioButton>(dialog, "rbRecipientsList")->setChecked(true);
    Press(dialog, "btnPlan");
    QTRY_VERIFY(!dialog->Busy());
    Press(dialog, "btnStart");
    QVERIFY(harness_->Window().CampaignInProgress());

    auto* table = In<QTableView>(dialog, "tblCampaigns");
    QTRY_COMPARE(Cell(table, 0, kSentColumn), QStringLiteral("100"));
    QVERIFY(server.WaitForRequests(3, std::chrono::seconds(10)));
    QTRY_COMPARE(Cell(table, 0, kInFlightColumn), QStringLiteral("100"));
    QCOMPARE(Cell(table, 0, kUnknownColumn), QStringLiteral("0"));
    QCOMPARE(Cell(table, 0, kStateColumn), QStringLiteral("در حال ارسال"));
    // The pace as the command line gives it: batches a minute, and the time left once known.
    const QRegularExpression pace(QStringLiteral("^winter: دسته 1 از 2، گیرنده 100 از 200، [0-9]+\\.[0-9] دسته در دقیقه، "
                                                 "([0-9]+ دقیقه )?[0-9]+ ثانیه مانده$"));
    QTRY_VERIFY2(pace.match(In<QLabel>(dialog, "lblProgress")->text()).hasMatch(),
                 qPrintable(In<QLabel>(dialog, "lblProgress")->text()));

    // The pause button after the table, «ادامه ارسال» being off while the campaign runs.
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("btnPause"));

    dialog->close();
    QTRY_VERIFY(dialog.isNull());
    dialog = Open();
    QVERIFY(dialog);
    table = In<QTableView>(dialog, "tblCampaigns");
    QCOMPARE(Cell(table, 0, kSentColumn), QStringLiteral("100"));
    QCOMPARE(Cell(table, 0, kInFlightColumn), QStringLiteral("100"));
    QCOMPARE(Cell(table, 0, kUnknownColumn), QStringLiteral("0"));
    harness_.reset();  // the call in flight abandoned
  }

  void underAPersianLocaleTheDefaultNameIsInTheSolarHijriCalendar() {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
    UseJournal();
    CampaignDialog* dialog = Open();
    QLocale::setDefault(before);
    QVERIFY(dialog);
    const QString name = In<QLineEdit>(dialog, "edCampaignName")->text();
    const QDate today = QDate::currentDate();
    const QCalendar::YearMonthDay solar = QCalendar(QCalendar::System::Jalali).partsFromDate(today);
    QVERIFY2(name.startsWith(QStringLiteral("فهرست %1/%2/%3 ").arg(solar.year).arg(solar.month).arg(solar.day)),
             qPrintable(name));
  }

  // The plan page, its list the group: opened so, or turned so while open on another page and
  // list, for a group kept after it opened too; a group not kept is not chosen.
  void openedOnAGroupThePlanPageHasTheGroupAsItsList() {
    UseJournal();
    KeepGroup("vip", "mobile,name\n09121111111,Sara\n09122222222,Ali\n");
    harness_->Edit("edPassword")->clear();
    QVERIFY(!OpenOnGroup(QStringLiteral("vip")));  // checked first, as the button checks it
    QCOMPARE(harness_->dialogs.messages, QStringList{QStringLiteral("کلمه عبور را وارد نماييد")});
    harness_->Edit("edPassword")->setText(QStringLiteral("p1"));
    StoreCampaign("customers", 3);  // unfinished: the dialog opens on its sends otherwise

    QVERIFY(OpenOnGroup(QStringLiteral("vip")));
    CampaignDialog* dialog = Dialog();
    QVERIFY(dialog && dialog->isVisible());
    auto* tabs = In<QTabWidget>(dialog, "tabCampaign");
    auto* group = In<QComboBox>(dialog, "cbxGroup");
    QCOMPARE(tabs->currentIndex(), 0);
    QVERIFY(In<QRadioButton>(dialog, "rbPhoneBook")->isChecked());
    QCOMPARE(group->currentText(), QStringLiteral("vip (2 مخاطب)"));
    QVERIFY(!In<QComboBox>(dialog, "cbxColumn")->isEnabled());  // a group's numbers are its contacts'
    QCOMPARE(In<QComboBox>(dialog, "cbxExceptGroup")->currentText(), QStringLiteral("هیچ"));

    tabs->setCurrentIndex(kSendsPage);
    In<QRadioButton>(dialog, "rbListFile")->setChecked(true);
    KeepGroup("late", "mobile\n09123333333\n");
    QVERIFY(OpenOnGroup(QStringLiteral("late")));
    QCOMPARE(harness_->Window().findChildren<CampaignDialog*>().size(), 1);
    QCOMPARE(tabs->currentIndex(), 0);
    QVERIFY(In<QRadioButton>(dialog, "rbPhoneBook")->isChecked());
    QCOMPARE(group->currentData().toString(), QStringLiteral("late"));

    QVERIFY(OpenOnGroup(QStringLiteral("gone")));
    QCOMPARE(group->currentIndex(), -1);
    Press(dialog, "btnPlan");
    QCOMPARE(harness_->dialogs.messages.last(), QStringLiteral("گروهی از دفترچه تلفن را برگزینید"));
    QVERIFY(!dialog->Busy());
  }

  // Before the credit is asked: no group to choose, and a contact without a value the text uses.
  void planningFromThePhoneBookSaysWhatIsMissing() {
    UseJournal();
    CampaignDialog* dialog = Open();
    QVERIFY(dialog);
    In<QRadioButton>(dialog, "rbPhoneBook")->setChecked(true);
    Press(dialog, "btnPlan");
    QCOMPARE(harness_->dialogs.messages.size(), 1);
    QVERIFY2(harness_->dialogs.messages.front().startsWith(QStringLiteral("دفترچه تلفن گروهی ندارد")),
             qPrintable(harness_->dialogs.messages.front()));

    KeepGroup("customers", "mobile,name,city\n09120000001,Sara,Shiraz\n09120000002,Ali,\n");
    auto* group = In<QComboBox>(dialog, "cbxGroup");
    group->showPopup();  // read again as it opens
    group->hidePopup();
    QCOMPARE(group->count(), 1);
    group->setCurrentIndex(0);
    In<QPlainTextEdit>(dialog, "memTemplate")->setPlainText(QStringLiteral("{name} of {city}"));
    Press(dialog, "btnPlan");
    QTRY_VERIFY(!dialog->Busy());
    QCOMPARE(In<QLabel>(dialog, "lblCounts")->text(),
             QStringLiteral("group customers: the contact 09120000002 (row 3 of the group's list): no value for "
                            "{city}; nothing was sent"));
    QVERIFY(!In<QAbstractButton>(dialog, "btnStart")->isEnabled());
  }

 private:
  // A campaign stored from a CSV list of count customers named «مشتری N», numbers from 09120000000 on.
  void StoreCampaign(const std::string& name, int count) {
    QString csv = QStringLiteral("mobile,name\n");
    for (int i = 0; i < count; ++i) csv += QStringLiteral("0912%1,مشتری %2\n").arg(i, 7, 10, QLatin1Char('0')).arg(i);
    const QString path = folder_->filePath(QString::fromStdString(name) + QStringLiteral(".csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(csv.toUtf8());
    file.close();
    sending::SendJournal journal = sending::SendJournal::Open(folder_->path().toStdString());
    const sending::RecipientTable table = sending::ReadListFile(path.toStdString(), sending::ListFormat::Csv);
    sending::PlanOptions options;
    options.text = "salam {name}";
    const sending::CampaignPlan plan = sending::MakePlan(table, path.toStdString(), options);
    sending::SendingDesk(journal).CreateCampaign(
        {name, sms::BuiltInServiceSettings().endpointUrl, "u1", "30001", false, path.toStdString()}, plan,
        sending::FieldsOfPlan(table, std::nullopt, path.toStdString(), plan));
  }

  template <typename Control>
  static Control* In(CampaignDialog* dialog, const char* name) {
    return dialog->findChild<Control*>(QString::fromLatin1(name));
  }

  static QPoint HeaderPoint(const QTableView* table, int column) {
    const QHeaderView* header = table->horizontalHeader();
    return {header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2};
  }

  void UseJournal() {
    harness_->Window().UseSendJournal(std::make_shared<smsdesk::sending::SendJournal>(
                                          smsdesk::sending::SendJournal::Open(folder_->path().toStdString())),
                                      "", {});
  }

  // Contacts kept in the group, imported from the CSV text.
  void KeepGroup(const std::string& group, const std::string& csv) {
    sending::SendJournal journal = sending::SendJournal::Open(folder_->path().toStdString());
    sending::ImportOptions options;
    options.groups = {group};
    sending::ContactsDesk(journal).Import(sending::ReadCsvList(csv, "people.csv"), "people.csv", options);
  }

  // As the phone book asks the window to, by its campaignToGroupAsked.
  bool OpenOnGroup(const QString& group) {
    bool opened = false;
    const bool called = QMetaObject::invokeMethod(&harness_->Window(), "OpenCampaignDialogOnGroup",
                                                  Qt::DirectConnection, Q_RETURN_ARG(bool, opened), Q_ARG(QString, group));
    return called && opened;
  }

  CampaignDialog* Dialog() { return harness_->Window().findChild<CampaignDialog*>(); }

  CampaignDialog* Open() {
    harness_->Click("btnSendToList");
    return Dialog();
  }

  static void Press(CampaignDialog* dialog, const char* button) {
    QTest::mouseClick(dialog->findChild<QAbstractButton*>(QString::fromLatin1(button)), Qt::LeftButton);
  }

  std::unique_ptr<QTemporaryDir> folder_;
  std::unique_ptr<WindowHarness> harness_;
};

QTEST_MAIN(CampaignDialogTest)
#include "CampaignDialogTest.moc"
