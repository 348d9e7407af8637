// The phone book offscreen, opened from the window over a journal in a fresh folder: found as
// typed with Arabic letters for Persian names, a group chosen, sorted by a column, an import
// and an export through the file boxes, the chosen numbers handed to the window's
// recipients, and a name for every control a screen reader meets.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <memory>

#include <smsdesk/ContactsDesk.h>
#include <smsdesk/SendJournal.h>

#include "PhoneBookDialog.h"
#include "WindowHarness.h"

using namespace smsdesk::sending;

class PhoneBookDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    harness_ = std::make_unique<WindowHarness>(sms::BuiltInServiceSettings());
    QVERIFY(harness_->Activate());
    journal_ = std::make_shared<SendJournal>(SendJournal::Open(folder_->path().toStdString()));
    ContactsDesk desk(*journal_);
    ImportOptions customers;
    customers.groups = {"customers"};
    desk.Import(ReadCsvList("mobile,name,city\n09120000001,علی کاظمی,تهران\n09120000002,مریم,شیراز\n"
                            "09120000003,رضا یزدانی,تبریز\n",
                            "people.csv"),
                "people.csv", customers);
    ContactChange staff;
    staff.name = "Sara";
    staff.joinGroups = {"staff"};
    desk.Add("09350000004", staff);
    harness_->Window().UseSendJournal(journal_, "", {});
  }
  void cleanup() {
    harness_.reset();
    journal_.reset();
    folder_.reset();
  }

  void withoutAJournalItDoesNotOpenAndSaysWhy() {
    harness_->Window().UseSendJournal(nullptr, "sending.sqlite: disk I/O error", {});
    harness_->Click("btnPhoneBook");
    QCOMPARE(harness_->dialogs.messages,
             QStringList{QStringLiteral("دفترچه تلفن مخاطبان را در دفتر ارسال نگه می‌دارد و بی آن ممکن نیست:\n"
                                        "sending.sqlite: disk I/O error")});
    QVERIFY(!Dialog());
  }

  void findsAsTypedWithinTheChosenGroupAndSortsByAColumn() {
    PhoneBookDialog* dialog = Open();
    QVERIFY(dialog);
    QVERIFY(!dialog->isModal());
    QCOMPARE(Shown(dialog), (QStringList{"09120000001", "09120000002", "09120000003", "09350000004"}));

    // An Arabic keyboard's kaf and yeh find the Persian spelling, one keystroke at a time.
    Type(Search(dialog), QStringLiteral("كاظمي"));
    QCOMPARE(Shown(dialog), QStringList{"09120000001"});
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("lblCount"))->text(), QStringLiteral("1 از 4 مخاطب"));
    Search(dialog)->clear();
    Type(Search(dialog), QStringLiteral("۰۹۳۵"));
    QCOMPARE(Shown(dialog), QStringList{"09350000004"});
    Search(dialog)->clear();

    auto* groups = dialog->findChild<QListWidget*>(QStringLiteral("lstGroups"));
    QCOMPARE(groups->count(), 3);  // every contact, customers, staff
    QCOMPARE(groups->item(1)->text(), QStringLiteral("customers (3)"));
    groups->setCurrentRow(1);
    QCOMPARE(Shown(dialog), (QStringList{"09120000001", "09120000002", "09120000003"}));
    Type(Search(dialog), QStringLiteral("تبريز"));
    QCOMPARE(Shown(dialog), QStringList{"09120000003"});
    Search(dialog)->clear();

    Table(dialog)->sortByColumn(ContactTableModel::Name, Qt::DescendingOrder);
    QCOMPARE(Table(dialog)->model()->index(0, ContactTableModel::Name).data().toString(), QStringLiteral("مریم"));
  }

  void theChosenNumbersGoToTheWindowsRecipients() {
    PhoneBookDialog* dialog = Open();
    QVERIFY(dialog);
    Type(Search(dialog), QStringLiteral("رضا"));
    Table(dialog)->selectRow(0);
    Press(dialog, "btnAddToRecipients");
    QCOMPARE(Recipients(), QStringList{"09120000003"});
    Search(dialog)->clear();
    Table(dialog)->clearSelection();
    Press(dialog, "btnAddToRecipients");  // nothing chosen: every one shown, each once
    QCOMPARE(Recipients(), (QStringList{"09120000003", "09120000001", "09120000002", "09350000004"}));
  }

  void importsIntoTheChosenGroupAndExportsWhatIsShown() {
    PhoneBookDialog* dialog = Open();
    QVERIFY(dialog);
    const QString list = folder_->filePath(QStringLiteral("more.csv"));
    std::ofstream(list.toStdString()) << "mobile,name\n09120000002,Maryam\n09129999999,نیما\nabc,x\n";
    dialog->findChild<QListWidget*>(QStringLiteral("lstGroups"))->setCurrentRow(2);  // staff
    harness_->dialogs.fileAnswer = list;
    Press(dialog, "btnImport");
    QCOMPARE(harness_->dialogs.messages.size(), 1);
    QVERIFY2(harness_->dialogs.messages.front().startsWith(
                 QStringLiteral("1 مخاطب تازه، 1 ادغام شده، 0 به‌روز شده؛ 1 شماره نادرست و 0 تکراری کنار ماند")),
             qPrintable(harness_->dialogs.messages.front()));
    QCOMPARE(Shown(dialog), (QStringList{"09120000002", "09129999999", "09350000004"}));
    QCOMPARE(ContactsDesk(*journal_).Find("09120000002")->name, "مریم");

    const QString out = folder_->filePath(QStringLiteral("staff.csv"));
    harness_->dialogs.fileAnswer = out;
    Press(dialog, "btnExport");
    const RecipientTable written = ReadListFile(out.toStdString(), ListFormat::Csv);
    QCOMPARE(written.rows.size(), std::size_t{3});
    QCOMPARE(written.rows[1].cells[1], std::string("نیما"));
  }

  void everyControlHasANameForScreenReaders() {
    PhoneBookDialog* dialog = Open();
    QVERIFY(dialog);
    QVERIFY(!harness_->Find<QWidget>("btnPhoneBook")->accessibleName().isEmpty());
    int named = 0;
    for (QWidget* control : dialog->findChildren<QWidget*>()) {
      const bool reached = qobject_cast<QAbstractButton*>(control) || qobject_cast<QLineEdit*>(control) ||
                           qobject_cast<QAbstractItemView*>(control) || qobject_cast<QLabel*>(control);
      if (!reached || control->parentWidget() != dialog) continue;
      QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
      ++named;
    }
    QCOMPARE(named, 9);
  }

 private:
  PhoneBookDialog* Dialog() { return harness_->Window().findChild<PhoneBookDialog*>(); }

  PhoneBookDialog* Open() {
    harness_->Click("btnPhoneBook");
    return Dialog();
  }

  // One key event a character, as a Persian or Arabic keyboard sends them.
  static void Type(QWidget* widget, const QString& text) {
    for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }

  static QLineEdit* Search(PhoneBookDialog* dialog) { return dialog->findChild<QLineEdit*>(QStringLiteral("edSearch")); }
  static QTableView* Table(PhoneBookDialog* dialog) {
    return dialog->findChild<QTableView*>(QStringLiteral("tblContacts"));
  }

  static QStringList Shown(PhoneBookDialog* dialog) {
    QStringList numbers;
    const QAbstractItemModel* model = Table(dialog)->model();
    for (int row = 0; row < model->rowCount(); ++row) numbers << model->index(row, 0).data().toString();
    return numbers;
  }

  QStringList Recipients() {
    QStringList numbers;
    for (int row = 0; row < harness_->Recipients()->count(); ++row) numbers << harness_->Recipients()->item(row)->text();
    return numbers;
  }

  static void Press(PhoneBookDialog* dialog, const char* button) {
    QTest::mouseClick(dialog->findChild<QAbstractButton*>(QString::fromLatin1(button)), Qt::LeftButton);
  }

  std::unique_ptr<QTemporaryDir> folder_;
  std::shared_ptr<SendJournal> journal_;
  std::unique_ptr<WindowHarness> harness_;
};

QTEST_MAIN(PhoneBookDialogTest)
#include "PhoneBookDialogTest.moc"
