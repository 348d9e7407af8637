// The phone book offscreen, opened from the window over a journal in a fresh folder: found as
// typed with Arabic letters for Persian names, a group chosen, sorted by a column, an import
// through its preview and an export through the file boxes, contacts added and edited,
// groups made, renamed and removed, the chosen numbers handed to the window's recipients, a
// group handed on for a campaign, and a name for every control a screen reader meets.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTableWidget>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <xlsxwriter.h>

#include <fstream>
#include <memory>

#include <smsdesk/ContactsDesk.h>
#include <smsdesk/SendJournal.h>

#include "CampaignDialog.h"
#include "ContactEditDialog.h"
#include "ContactImportDialog.h"
#include "PhoneBookDialog.h"
#include "WindowHarness.h"

using namespace smsdesk::sending;

// Drives the phone book by simulated keys and clicks, then checks what the table shows and what
// the journal holds. Qt Test calls init before and cleanup after each test slot, so each test
// starts from the same four contacts and two groups in a new temporary folder. Tests that open the
// dialog do so through the main window's button, and they set the harness's answers for file, text
// and yes-no boxes before the press that asks for them. Results are read from the table's model or
// through a ContactsDesk over the journal the window shares. Widgets are found by object name, so
// renaming one in a dialog breaks the tests that look it up.
class PhoneBookDialogTest : public QObject {
  Q_OBJECT

 private slots:
  // The folder and the harness come first, because the journal is opened inside the one and handed
  // to the window of the other. A check that fails here makes Qt Test skip the test body.
  void init() {
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    harness_ = std::make_unique<WindowHarness>(sms::BuiltInServiceSettings());
    QVERIFY(harness_->Activate());
    // Shared, because the window is given this same journal below while the tests go on reading
    // it, so what a dialog saves can be read back here.
    journal_ = std::make_shared<SendJournal>(SendJournal::Open(folder_->path().toStdString()));
    ContactsDesk desk(*journal_);
    ImportOptions customers;
    // Each contact read from the list joins the groups named here, which is why the tests expect
    // "customers (3)".
    customers.groups = {"customers"};
    // The city column is neither number nor name, so it is kept as a field of the contact. The
    // search and edit tests both rely on that field.
    desk.Import(ReadCsvList("mobile,name,city\n09120000001,علی کاظمی,تهران\n09120000002,مریم,شیراز\n"
                            "09120000003,رضا یزدانی,تبریز\n",
                            "people.csv"),
                "people.csv", customers);
    // Sara is the one contact outside customers and the one whose number begins with 0935, so a
    // group filter or a search that did nothing would show up as extra rows.
    ContactChange staff;
    staff.name = "Sara";
    staff.joinGroups = {"staff"};
    desk.Add("09350000004", staff);
    harness_->Window().UseSendJournal(journal_, "", {});
  }
  // The order matters: the window goes before the journal it was given, and the folder goes last
  // because its destructor deletes the directory and the files in it.
  void cleanup() {
    harness_.reset();
    journal_.reset();
    folder_.reset();
  }

  void withoutAJournalItDoesNotOpenAndSaysWhy() {
    // Takes the place of the journal given in init, so the press meets a window that has only the
    // reason for its absence.
    harness_->Window().UseSendJournal(nullptr, "sending.sqlite: disk I/O error", {});
    harness_->Click("btnPhoneBook");
    QCOMPARE(harness_->dialogs.messages,
             QStringList{QStringLiteral("دفترچه تلفن مخاطبان را در دفتر ارسال نگه می‌دارد و بی آن ممکن نیست:\n"
                                        "sending.sqlite: disk I/O error")});
    // This looks among all the window's children, so it also rules out a dialog that was made but
    // kept hidden.
    QVERIFY(!Dialog());
  }

  void findsAsTypedWithinTheChosenGroupAndSortsByAColumn() {
    PhoneBookDialog* dialog = Open();
    QVERIFY(dialog);
    // A dialog that is not modal leaves the main window usable while the phone book is open.
    QVERIFY(!dialog->isModal());
    // With no group and no search text, all four contacts appear in ascending order of number.
    QCOMPARE(Shown(dialog), (QStringList{"09120000001", "09120000002", "09120000003", "09350000004"}));

    // An Arabic keyboard's kaf and yeh find the Persian spelling, one keystroke at a time.
    Type(Search(dialog), QStringLiteral("كاظمي"));
    QCOMPARE(Shown(dialog), QStringList{"09120000001"});
    // The label sets the rows shown against the whole book: one match out of four contacts.
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("lblCount"))->text(), QStringLiteral("1 از 4 مخاطب"));
    // Typing adds to the text already there, so without this the next search would be for both
    // words run together.
    Search(dialog)->clear();
    // Persian digits must match a number kept in ASCII: ۰۹۳۵ is 0935, which only Sara's number
    // contains.
    Type(Search(dialog), QStringLiteral("۰۹۳۵"));
    QCOMPARE(Shown(dialog), QStringList{"09350000004"});
    Search(dialog)->clear();

    auto* groups = dialog->findChild<QListWidget*>(QStringLiteral("lstGroups"));
    QCOMPARE(groups->count(), 3);  // every contact, customers, staff
    QCOMPARE(groups->item(1)->text(), QStringLiteral("customers (3)"));
    groups->setCurrentRow(1);
    QCOMPARE(Shown(dialog), (QStringList{"09120000001", "09120000002", "09120000003"}));
    // The word is typed with an Arabic yeh and stands in the city field, so the search must reach
    // the extra fields as well as names and numbers. It works together with the chosen group.
    Type(Search(dialog), QStringLiteral("تبريز"));
    QCOMPARE(Shown(dialog), QStringList{"09120000003"});
    Search(dialog)->clear();

    // Customers is still chosen, so three names are sorted. In the alphabet م comes after ر and ع,
    // so descending order puts مریم on top.
    Table(dialog)->sortByColumn(ContactTableModel::Name, Qt::DescendingOrder);
    QCOMPARE(Table(dialog)->model()->index(0, ContactTableModel::Name).data().toString(), QStringLiteral("مریم"));
  }

  // The button has two meanings, both checked here: with rows selected it adds those, and with
  // none selected it adds every row shown.
  void theChosenNumbersGoToTheWindowsRecipients() {
    PhoneBookDialog* dialog = Open();
    QVERIFY(dialog);
    Type(Search(dialog), QStringLiteral("رضا"));
    Table(dialog)->selectRow(0);
    Press(dialog, "btnAddToRecipients");
    QCOMPARE(Recipients(), QStringList{"09120000003"});
    Search(dialog)->clear();
    // A selection left standing would limit the next press to that one row, so it is dropped along
    // with the search text.
    Table(dialog)->clearSelection();
    Press(dialog, "btnAddToRecipients");  // nothing chosen: every one shown, each once
    // 09120000003 keeps the first place it got from the earlier press and is not added again; the
    // other three follow in table order.
    QCOMPARE(Recipients(), (QStringList{"09120000003", "09120000001", "09120000002", "09350000004"}));
  }

  void importsIntoTheChosenGroupAndExportsWhatIsShown() {
    PhoneBookDialog* dialog = Open();
    QVERIFY(dialog);
    const QString list = folder_->filePath(QStringLiteral("more.csv"));
    // The stream is a temporary that closes at the end of the statement, so the list is on disk
    // before the dialog reads it. Its rows are a number already kept, a new one, and one that is
    // no number.
    std::ofstream(list.toStdString()) << "mobile,name\n09120000002,Maryam\n09129999999,نیما\nabc,x\n";
    dialog->findChild<QListWidget*>(QStringLiteral("lstGroups"))->setCurrentRow(2);  // staff
    // Pressing the import button asks for a file at once, so the answer has to be in place
    // beforehand.
    harness_->dialogs.fileAnswer = list;
    Press(dialog, "btnImport");
    // Press has returned with the preview still up, so the preview blocks input to its parent
    // without blocking the caller, and the test can go on to drive it.
    ContactImportDialog* preview = Showing<ContactImportDialog>(dialog);
    QVERIFY(preview);
    QVERIFY(preview->isModal());
    Press(preview, "btnImportOk");
    QCOMPARE(harness_->dialogs.messages.size(), 1);
    // The counts trace the three rows: 09129999999 is new, 09120000002 is merged into the kept
    // contact, and abc is the wrong number. Only the beginning is compared, so more text may
    // follow.
    QVERIFY2(harness_->dialogs.messages.front().startsWith(
                 QStringLiteral("1 مخاطب تازه، 1 ادغام شده، 0 به‌روز شده؛ 1 شماره نادرست و 0 تکراری کنار ماند")),
             qPrintable(harness_->dialogs.messages.front()));
    // Staff is still the chosen group. 09120000002 has joined it through the import, and the new
    // contact stands between the two older ones because the rows go by number.
    QCOMPARE(Shown(dialog), (QStringList{"09120000002", "09129999999", "09350000004"}));
    // A merge keeps the name already stored: the file's "Maryam" does not replace مریم.
    QCOMPARE(ContactsDesk(*journal_).Find("09120000002")->name, "مریم");

    // The book now has five contacts, but staff is chosen, so three rows are expected in the
    // exported file.
    const QString out = folder_->filePath(QStringLiteral("staff.csv"));
    harness_->dialogs.fileAnswer = out;
    Press(dialog, "btnExport");
    // Reading the file back through the list reader checks the cells themselves and leaves details
    // such as quoting open.
    const RecipientTable written = ReadListFile(out.toStdString(), ListFormat::Csv);
    QCOMPARE(written.rows.size(), std::size_t{3});
    // The rows leave out the header line, so index 1 is the second contact, 09129999999, and cell
    // 1 is its name.
    QCOMPARE(written.rows[1].cells[1], std::string("نیما"));
  }

  // Two columns of numbers: the preview finds the first, and the one chosen is imported.
  void thePreviewShowsTheFirstRowsAndImportsTheChosenColumnIntoTheChosenAndTypedGroups() {
    PhoneBookDialog* dialog = Open();
    QVERIFY(dialog);
    const QString list = folder_->filePath(QStringLiteral("branches.csv"));
    {
      // The inner block closes the stream, so all rows are written out before the dialog opens the
      // file.
      std::ofstream out(list.toStdString());
      out << "mobile,second,name\n";
      for (int row = 1; row <= 25; ++row) {
        // The first arg call fills both %1 markers with the row padded to four digits, and the
        // second fills %2 unpadded. Row 7 gives 09121000007, 09352000007 and n7.
        out << QStringLiteral("0912100%1,0935200%1,n%2\n").arg(row, 4, 10, QChar(u'0')).arg(row).toStdString();
      }
    }
    dialog->findChild<QListWidget*>(QStringLiteral("lstGroups"))->setCurrentRow(2);  // staff
    harness_->dialogs.fileAnswer = list;

    Press(dialog, "btnImport");  // looked at, then cancelled: nothing kept
    QVERIFY(Showing<ContactImportDialog>(dialog));
    Press(Showing<ContactImportDialog>(dialog), "btnImportCancel");
    QVERIFY(!Showing<ContactImportDialog>(dialog));
    // These are still the four contacts from init: the file was read for the preview, but nothing
    // is stored before the OK button is pressed.
    QCOMPARE(ContactsDesk(*journal_).Contacts().size(), std::size_t{4});

    Press(dialog, "btnImport");
    // The preview is looked up again, because the cancelled one is a different object that may
    // already be deleted.
    ContactImportDialog* preview = Showing<ContactImportDialog>(dialog);
    QVERIFY(preview);
    auto* rows = preview->findChild<QTableWidget*>(QStringLiteral("tblPreview"));
    // The table holds kPreviewRows rows, while the label checked below gives the count for the
    // whole file, 25.
    QCOMPARE(rows->rowCount(), ContactImportDialog::kPreviewRows);
    QCOMPARE(rows->item(0, 1)->text(), QStringLiteral("09352000001"));
    // The header line is row 1 of the file, so the first contact is labelled 2.
    QCOMPARE(rows->verticalHeaderItem(0)->text(), QStringLiteral("2"));  // the file's row
    QVERIFY(preview->findChild<QLabel*>(QStringLiteral("lblPreviewRows"))->text().startsWith(QStringLiteral("25 ردیف")));
    // isVisibleTo tells whether the box itself is hidden within the preview, whether or not the
    // preview is on screen.
    QVERIFY(!preview->findChild<QComboBox*>(QStringLiteral("cbSheet"))->isVisibleTo(preview));  // not a workbook
    auto* column = preview->findChild<QComboBox*>(QStringLiteral("cbNumberColumn"));
    QCOMPARE(column->currentText(), QStringLiteral("mobile"));
    // A column clicked in the preview is chosen as the box chooses it.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(rows->model()->index(3, 1)).center());
    QCOMPARE(column->currentText(), QStringLiteral("second"));
    // Moves the choice away and back, so the import must follow the last choice, with nothing left
    // over from the columns tried before it.
    column->setCurrentIndex(column->findText(QStringLiteral("name")));
    column->setCurrentIndex(column->findText(QStringLiteral("second")));
    auto* groups = preview->findChild<QListWidget*>(QStringLiteral("lstChosenGroups"));
    QCOMPARE(Checked(groups), QStringList{"staff"});  // the phone book's group
    // A typed group is added to the ticked ones, not put in their place, so the imported contacts
    // end up in two groups.
    Type(preview->findChild<QLineEdit*>(QStringLiteral("edNewGroup")), QStringLiteral("شعبه"));
    Press(preview, "btnImportOk");

    // value(0) gives an empty string when no message came, so the check fails with output where
    // front() would read an empty list.
    QVERIFY2(harness_->dialogs.messages.value(0).startsWith(QStringLiteral("25 مخاطب تازه")),
             qPrintable(harness_->dialogs.messages.value(0)));
    ContactsDesk desk(*journal_);
    QVERIFY(!desk.Find("09121000001"));  // the column not chosen is a field
    // This is the last row the loop wrote, so the check covers the end of the file: number
    // 09352000025, name n25.
    const std::optional<Contact> imported = desk.Find("09352000025");
    QVERIFY(imported);
    QCOMPARE(imported->name, "n25");
    QCOMPARE(imported->groups, (std::vector<std::string>{"staff", "شعبه"}));
    QCOMPARE(imported->fields, (std::vector<ContactField>{{"mobile", "09121000025"}}));
    // The group that was made only by typing its name now holds the 25 imported contacts.
    QCOMPARE(desk.Chosen({{"شعبه"}, {}}).size(), std::size_t{25});
  }

  // A workbook's first sheet is not a list: the next one is chosen, and read.
  void aWorkbookOffersItsSheetsAPlainListItsOneColumnAndAFileThatCannotBeReadNoPreview() {
    PhoneBookDialog* dialog = Open();
    QVERIFY(dialog);
    const QString notAWorkbook = folder_->filePath(QStringLiteral("list.xlsx"));
    // Plain text under a workbook's file name. It is taken for a workbook and refused, with a
    // message in place of the preview.
    std::ofstream(notAWorkbook.toStdString()) << "mobile\n09121234567\n";
    harness_->dialogs.fileAnswer = notAWorkbook;
    Press(dialog, "btnImport");
    QVERIFY(!Showing<ContactImportDialog>(dialog));
    QCOMPARE(harness_->dialogs.messages.size(), 1);
    QVERIFY2(harness_->dialogs.messages.front().contains(QStringLiteral("not an XLSX file")),
             qPrintable(harness_->dialogs.messages.front()));

    const QString workbook = folder_->filePath(QStringLiteral("book.xlsx"));
    lxw_workbook* book = workbook_new(workbook.toUtf8().constData());
    // The first sheet has a single cell and no number, so the preview starts on a sheet it can't
    // import.
    worksheet_write_string(workbook_add_worksheet(book, "Notes"), 0, 0, "not a list", nullptr);
    lxw_worksheet* people = workbook_add_worksheet(book, "People");
    worksheet_write_string(people, 0, 0, "name", nullptr);
    worksheet_write_string(people, 0, 1, "mobile", nullptr);
    worksheet_write_string(people, 1, 0, "Ali", nullptr);
    // The cell is numeric, so it can't hold a leading zero: 9127770001 must still be kept as
    // 09127770001, the number looked up after the import.
    worksheet_write_number(people, 1, 1, 9127770001, nullptr);
    // libxlsxwriter writes the file at this call and frees the book with its sheets, so neither
    // pointer may be used afterwards.
    QCOMPARE(workbook_close(book), LXW_NO_ERROR);
    harness_->dialogs.fileAnswer = workbook;
    Press(dialog, "btnImport");
    ContactImportDialog* preview = Showing<ContactImportDialog>(dialog);
    QVERIFY(preview);
    auto* sheet = preview->findChild<QComboBox*>(QStringLiteral("cbSheet"));
    QVERIFY(sheet->isVisibleTo(preview));
    QCOMPARE(sheet->count(), 2);
    auto* ok = preview->findChild<QAbstractButton*>(QStringLiteral("btnImportOk"));
    QVERIFY(!ok->isEnabled());  // no column of numbers on "Notes"
    QVERIFY(!preview->findChild<QLabel*>(QStringLiteral("lblImportProblem"))->text().isEmpty());
    // Choosing a sheet reads it at once: OK becomes available and the number column is found,
    // although it is the second column here.
    sheet->setCurrentText(QStringLiteral("People"));
    QVERIFY(ok->isEnabled());
    QCOMPARE(preview->findChild<QComboBox*>(QStringLiteral("cbNumberColumn"))->currentText(), QStringLiteral("mobile"));
    Press(preview, "btnImportOk");
    QCOMPARE(ContactsDesk(*journal_).Find("09127770001")->name, "Ali");

    // A plain list has no header: its one column goes by its position.
    const QString plain = folder_->filePath(QStringLiteral("numbers.txt"));
    // This gives three entries, as a comma divides them just as a line end does. One is in Persian
    // digits, and 0912 is too short to be a number.
    std::ofstream(plain.toStdString()) << "09127770002\n۰۹۱۲۷۷۷۰۰۰۳, 0912\n";
    harness_->dialogs.fileAnswer = plain;
    Press(dialog, "btnImport");
    preview = Showing<ContactImportDialog>(dialog);
    QVERIFY(preview);
    auto* column = preview->findChild<QComboBox*>(QStringLiteral("cbNumberColumn"));
    QCOMPARE(column->currentText(), QStringLiteral("ستون 1"));
    // With a single column there is nothing to choose, so the box is shown but disabled.
    QVERIFY(!column->isEnabled());
    // The preview lists all three entries, the wrong one included; it drops out at the import,
    // which reports two new contacts.
    QCOMPARE(preview->findChild<QTableWidget*>(QStringLiteral("tblPreview"))->rowCount(), 3);
    Press(preview, "btnImportOk");
    // The messages of the earlier imports in this test are still in the list, so the newest one is
    // at the back.
    QVERIFY(harness_->dialogs.messages.back().startsWith(QStringLiteral("2 مخاطب تازه")));
    QVERIFY(ContactsDesk(*journal_).Find("09127770003"));
  }

  // Each number refused with its reason in Persian, the dialog left open; then one kept.
  void addRefusesAWrongOrKeptNumberAndKeepsANewOneWithItsFieldsAndGroups() {
    PhoneBookDialog* dialog = Open();
    QVERIFY(dialog);
    // The chosen group comes up ticked in the add dialog, which is checked further down.
    dialog->findChild<QListWidget*>(QStringLiteral("lstGroups"))->setCurrentRow(2);  // staff
    Press(dialog, "btnAddContact");
    ContactEditDialog* edit = Showing<ContactEditDialog>(dialog);
    QVERIFY(edit);
    QVERIFY(edit->isModal());
    auto* number = edit->findChild<QLineEdit*>(QStringLiteral("edContactNumber"));
    // Each row pairs what is typed with the beginning of the refusal. The cases are an empty box,
    // a number too short, a number with the wrong start, and two kept numbers written in other
    // forms: +98 912 000 0002 is the same number as 09120000002.
    const struct {
      QString typed;
      QString said;
    } refused[] = {
        {QString(), QStringLiteral("شماره همراه مخاطب را بنویسید")},
        {QStringLiteral("0912345"), QStringLiteral("«0912345» شماره همراه نیست: این شماره کمتر از 11 رقم دارد")},
        {QStringLiteral("02188776655"), QStringLiteral("«02188776655» شماره همراه نیست: شماره همراه با 09 آغاز می‌شود")},
        // Persian digits become ASCII as typed, and the number is one kept already.
        {QStringLiteral("۰۹۱۲۰۰۰۰۰۰۱"), QStringLiteral("شماره 09120000001 در دفترچه هست")},
        {QStringLiteral("+98 912 000 0002"), QStringLiteral("شماره 09120000002 در دفترچه هست")},
    };
    for (const auto& row : refused) {
      number->clear();
      Type(number, row.typed);
      // Cleared on each round, so that the count of one below belongs to this refusal alone.
      harness_->dialogs.messages.clear();
      Press(edit, "btnSaveContact");
      QCOMPARE(harness_->dialogs.messages.size(), 1);
      QVERIFY2(harness_->dialogs.messages.front().startsWith(row.said), qPrintable(harness_->dialogs.messages.front()));
      QVERIFY(edit->isVisible());
    }
    // None of the five refused entries was stored, so only the contacts from init are there.
    QCOMPARE(ContactsDesk(*journal_).Contacts().size(), std::size_t{4});

    number->clear();
    Type(number, QStringLiteral("۰۹۱۲۷۷۷۶۶۵۵"));
    QCOMPARE(number->text(), QStringLiteral("09127776655"));
    Type(edit->findChild<QLineEdit*>(QStringLiteral("edContactName")), QStringLiteral("نسرین"));
    Press(edit, "btnAddField");
    auto* fields = edit->findChild<QTableWidget*>(QStringLiteral("tblFields"));
    // The press above added an empty row. Column 0 takes the field's name and column 1 its value.
    fields->item(0, 0)->setText(QStringLiteral("city"));
    fields->item(0, 1)->setText(QStringLiteral("Karaj"));
    Press(edit, "btnAddField");  // left blank: no field
    QCOMPARE(Checked(edit->findChild<QListWidget*>(QStringLiteral("lstChosenGroups"))), QStringList{"staff"});
    Type(edit->findChild<QLineEdit*>(QStringLiteral("edNewGroup")), QStringLiteral("friends"));
    // The last refusal is still in the list; without this the check that saving says nothing would
    // fail.
    harness_->dialogs.messages.clear();
    Press(edit, "btnSaveContact");
    QCOMPARE(harness_->dialogs.messages, QStringList{});
    QVERIFY(!edit->isVisible());
    const std::optional<Contact> kept = ContactsDesk(*journal_).Find("09127776655");
    QVERIFY(kept);
    QCOMPARE(kept->name, "نسرین");
    QCOMPARE(kept->fields, (std::vector<ContactField>{{"city", "Karaj"}}));
    // The typed group is added to the ticked staff, and comes first although it was entered later.
    QCOMPARE(kept->groups, (std::vector<std::string>{"friends", "staff"}));
    QCOMPARE(Shown(dialog), (QStringList{"09127776655", "09350000004"}));  // staff, the new one current
    QCOMPARE(Table(dialog)->currentIndex().data().toString(), QStringLiteral("09127776655"));
  }

  // Enter on the table edits: a field changed, one removed, one added, a group left and
  // another joined; the number cannot be changed. Delete asks before removing.
  void theKeyboardEditsAndRemovesTheContactAndTheChangesReadBack() {
    PhoneBookDialog* dialog = Open();
    QVERIFY(dialog);
    ContactChange more;
    // The change is made through the desk, not the dialog. It names only zone, and city stays, so
    // the edit dialog is expected to list two fields.
    more.fields = {{"zone", "north"}};
    ContactsDesk(*journal_).Edit("09120000001", more);
    // The dialog was already open when the contact changed behind it, so it has to read the
    // contacts again.
    dialog->Reload();
    // Makes the first row current and selected, so the Return key below has a contact to work on.
    ClickRow(dialog, 0);
    QTest::keyClick(Table(dialog), Qt::Key_Return);
    ContactEditDialog* edit = Showing<ContactEditDialog>(dialog);
    QVERIFY(edit);
    auto* number = edit->findChild<QLineEdit*>(QStringLiteral("edContactNumber"));
    QCOMPARE(number->text(), QStringLiteral("09120000001"));
    QVERIFY(number->isReadOnly());
    auto* fields = edit->findChild<QTableWidget*>(QStringLiteral("tblFields"));
    QCOMPARE(fields->rowCount(), 2);
    QCOMPARE(fields->item(0, 0)->text(), QStringLiteral("city"));
    fields->item(0, 1)->setText(QStringLiteral("کرج"));
    // The remove button works on the table's current row. The fields stand as city, then zone, so
    // row 1 is zone.
    fields->setCurrentCell(1, 0);
    Press(edit, "btnRemoveField");  // zone
    Press(edit, "btnAddField");
    fields->item(1, 0)->setText(QStringLiteral("city"));
    fields->item(1, 1)->setText(QStringLiteral("again"));
    Press(edit, "btnSaveContact");  // a field named twice is refused
    QCOMPARE(harness_->dialogs.messages, QStringList{QStringLiteral("ستون «city» دو بار آمده است")});
    QVERIFY(edit->isVisible());
    // The refused save left the dialog and its entries as they were, so the row with the doubled
    // name can simply be corrected.
    fields->item(1, 0)->setText(QStringLiteral("floor"));
    fields->item(1, 1)->setText(QStringLiteral("3"));
    auto* groups = edit->findChild<QListWidget*>(QStringLiteral("lstChosenGroups"));
    QCOMPARE(Checked(groups), QStringList{"customers"});
    groups->item(0)->setCheckState(Qt::Unchecked);  // customers
    groups->item(1)->setCheckState(Qt::Checked);    // staff
    auto* name = edit->findChild<QLineEdit*>(QStringLiteral("edContactName"));
    name->clear();
    // The family name has a zero-width non-joiner between ی and ن, which must survive both typing
    // and storing.
    Type(name, QStringLiteral("علی کاظمی‌نژاد"));
    Press(edit, "btnSaveContact");
    QVERIFY(!edit->isVisible());
    const std::optional<Contact> kept = ContactsDesk(*journal_).Find("09120000001");
    QCOMPARE(kept->name, "علی کاظمی‌نژاد");
    // zone must really be gone. Leaving a field out of a ContactChange keeps it, as city was kept
    // by the earlier Edit, so the dialog has to ask for the removal.
    QCOMPARE(kept->fields, (std::vector<ContactField>{{"city", "کرج"}, {"floor", "3"}}));
    QCOMPARE(kept->groups, std::vector<std::string>{"staff"});
    // The contact moved from customers to staff, so the count drops from three to two, and the
    // list must show this without a manual reload.
    QCOMPARE(dialog->findChild<QListWidget*>(QStringLiteral("lstGroups"))->item(1)->text(),
             QStringLiteral("customers (2)"));

    // A double click edits too.
    // As the system sends a double click: press, release, then the double click and its release.
    ClickRow(dialog, 1);
    // The point is in viewport coordinates, which is what the view's mouse events use; the event
    // also needs the same point on the screen.
    const QPoint at = Table(dialog)->visualRect(Table(dialog)->model()->index(1, 0)).center();
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, Table(dialog)->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once and doesn't take ownership, so the event may live on the stack.
    QApplication::sendEvent(Table(dialog)->viewport(), &twice);
    edit = Showing<ContactEditDialog>(dialog);
    QVERIFY(edit);
    QCOMPARE(edit->findChild<QLineEdit*>(QStringLiteral("edContactNumber"))->text(), QStringLiteral("09120000002"));
    Press(edit, "btnCancelContact");

    ClickRow(dialog, 0);
    harness_->dialogs.askAnswer = false;  // «خیر»
    QTest::keyClick(Table(dialog), Qt::Key_Delete);
    QCOMPARE(harness_->dialogs.questions, QStringList{QStringLiteral("1 مخاطب برگزیده از دفترچه حذف شود؟")});
    QVERIFY(ContactsDesk(*journal_).Find("09120000001"));
    harness_->dialogs.askAnswer = true;
    // Answering no leaves the row selected, so the second Delete needs no new click.
    QTest::keyClick(Table(dialog), Qt::Key_Delete);
    QVERIFY(!ContactsDesk(*journal_).Find("09120000001"));
    QCOMPARE(Shown(dialog), (QStringList{"09120000002", "09120000003", "09350000004"}));
  }

  void groupsAreMadeRenamedAndRemovedAndTheirContactsStay() {
    PhoneBookDialog* dialog = Open();
    QVERIFY(dialog);
    auto* groups = dialog->findChild<QListWidget*>(QStringLiteral("lstGroups"));
    auto* rename = dialog->findChild<QAbstractButton*>(QStringLiteral("btnRenameGroup"));
    QVERIFY(!rename->isEnabled());  // every contact is no group
    groups->setCurrentRow(1);  // customers
    QVERIFY(rename->isEnabled());

    // Refused names say why and change nothing; a cancelled box changes nothing.
    for (const QString& typed : {QStringLiteral("a;b"), QStringLiteral("staff")}) {
      // Each text box uses up one answer, and with none left it counts as cancelled, which the
      // press after the loop relies on. The first name is refused for its semicolon, the second
      // because that group exists.
      harness_->dialogs.textAnswers = {typed};
      harness_->dialogs.messages.clear();
      Press(dialog, "btnRenameGroup");
      QCOMPARE(harness_->dialogs.messages.size(), 1);
    }
    // The rename box must open with the group's present name, ready to be changed.
    QCOMPARE(harness_->dialogs.textAsks.back().startText, QStringLiteral("customers"));
    Press(dialog, "btnRenameGroup");  // cancelled
    // The spaces at both ends are there to be trimmed: the list must show the name without them.
    harness_->dialogs.textAnswers = {QStringLiteral(" مشتریان ")};
    Press(dialog, "btnRenameGroup");
    QCOMPARE(groups->currentItem()->text(), QStringLiteral("مشتریان (3)"));
    QCOMPARE(Shown(dialog), (QStringList{"09120000001", "09120000002", "09120000003"}));
    // The rename reaches the contacts as well: the contact has the new name and no longer the old
    // one.
    QCOMPARE(ContactsDesk(*journal_).Find("09120000003")->groups, std::vector<std::string>{"مشتریان"});

    harness_->dialogs.textAnswers = {QStringLiteral("vip")};
    Press(dialog, "btnNewGroup");
    // A new group is chosen as soon as it is made, and since it has no contacts the table is
    // empty.
    QCOMPARE(groups->currentItem()->text(), QStringLiteral("vip (0)"));
    QCOMPARE(Shown(dialog), QStringList{});

    // The group is found by its text, since the rename and the new group may have changed its row.
    groups->setCurrentItem(groups->findItems(QStringLiteral("مشتریان (3)"), Qt::MatchExactly).value(0));
    harness_->dialogs.askAnswer = false;
    Press(dialog, "btnRemoveGroup");
    QCOMPARE(harness_->dialogs.questions.back(),
             QStringLiteral("گروه «مشتریان» حذف شود؟ مخاطبان آن در دفترچه می‌مانند."));
    // Refusing the question removes nothing: the whole-book row and the three groups remain.
    QCOMPARE(groups->count(), 4);
    harness_->dialogs.askAnswer = true;
    Press(dialog, "btnRemoveGroup");
    QCOMPARE(groups->count(), 3);  // every contact, staff, vip
    // The chosen group no longer exists, so the choice falls back to the whole book, and all four
    // contacts are shown again.
    QCOMPARE(groups->currentRow(), 0);
    QCOMPARE(Shown(dialog).size(), 4);
    QCOMPARE(ContactsDesk(*journal_).Find("09120000003")->groups, std::vector<std::string>{});
  }

  void sendToGroupAsksForTheChosenGroup() {
    PhoneBookDialog* dialog = Open();
    QVERIFY(dialog);
    // The spy keeps a list of arguments for each emission, so front().front() below is the first
    // argument of the first one, the group's name.
    QSignalSpy asked(dialog, &PhoneBookDialog::campaignToGroupAsked);
    auto* send = dialog->findChild<QAbstractButton*>(QStringLiteral("btnSendToGroup"));
    QVERIFY(!send->isEnabled());
    dialog->findChild<QListWidget*>(QStringLiteral("lstGroups"))->setCurrentRow(2);
    QVERIFY(send->isEnabled());
    Press(dialog, "btnSendToGroup");
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.front().front().toString(), QStringLiteral("staff"));
    // Going back to the whole book must disable the button again, as that row is no group to send
    // to.
    dialog->findChild<QListWidget*>(QStringLiteral("lstGroups"))->setCurrentRow(0);
    QVERIFY(!send->isEnabled());
  }

  // The window takes the group on: its campaign dialog opens with that group as the list.
  void sendToGroupOpensTheWindowsCampaignDialogOnIt() {
    harness_->Edit("edUserName")->setText(QStringLiteral("demo"));
    harness_->Edit("edPassword")->setText(QStringLiteral("p1"));
    harness_->Edit("edSenderNumber")->setText(QStringLiteral("30001234"));
    PhoneBookDialog* dialog = Open();
    QVERIFY(dialog);
    dialog->findChild<QListWidget*>(QStringLiteral("lstGroups"))->setCurrentRow(2);
    Press(dialog, "btnSendToGroup");
    auto* campaign = harness_->Window().findChild<CampaignDialog*>();
    QVERIFY(campaign && campaign->isVisible());
    QVERIFY(campaign->findChild<QRadioButton*>(QStringLiteral("rbPhoneBook"))->isChecked());
    QCOMPARE(campaign->findChild<QComboBox*>(QStringLiteral("cbxGroup"))->currentData().toString(),
             QStringLiteral("staff"));
  }

  // The phone book and the dialogs it opens: every control a screen reader meets is named.
  void everyControlHasANameForScreenReaders() {
    PhoneBookDialog* dialog = Open();
    QVERIFY(dialog);
    QVERIFY(!harness_->Find<QWidget>("btnPhoneBook")->accessibleName().isEmpty());
    // The exact count is part of the check: adding or removing a control in the dialog means
    // changing it here. An unnamed control gives -1, which never matches.
    QCOMPARE(NamedControls(dialog), 15);

    const QString list = folder_->filePath(QStringLiteral("more.csv"));
    std::ofstream(list.toStdString()) << "mobile,name\n09120000009,Nima\n";
    harness_->dialogs.fileAnswer = list;
    Press(dialog, "btnImport");
    QVERIFY(Showing<ContactImportDialog>(dialog));
    QCOMPARE(NamedControls(Showing<ContactImportDialog>(dialog)), 15);
    // The preview is modal, so it is closed before the next button of the phone book is pressed.
    Press(Showing<ContactImportDialog>(dialog), "btnImportCancel");

    Press(dialog, "btnAddContact");
    QVERIFY(Showing<ContactEditDialog>(dialog));
    QCOMPARE(NamedControls(Showing<ContactEditDialog>(dialog)), 13);
  }

 private:
  // Gives null until the window has made a phone book, and finds a hidden one too.
  PhoneBookDialog* Dialog() { return harness_->Window().findChild<PhoneBookDialog*>(); }

  PhoneBookDialog* Open() {
    harness_->Click("btnPhoneBook");
    return Dialog();
  }

  // One key event a character, as a Persian or Arabic keyboard sends them.
  static void Type(QWidget* widget, const QString& text) {
    // The key code is left unknown because the character travels in the event's text, which is
    // what a line edit inserts.
    for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }

  static QLineEdit* Search(PhoneBookDialog* dialog) { return dialog->findChild<QLineEdit*>(QStringLiteral("edSearch")); }
  static QTableView* Table(PhoneBookDialog* dialog) {
    return dialog->findChild<QTableView*>(QStringLiteral("tblContacts"));
  }

  // Reads the model behind the view, so the numbers come filtered and sorted as on screen. Column
  // 0 holds the number.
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

  // A missing button is recorded as a failure under its object name. The check's return leaves
  // only this helper, so the calling test carries on.
  static void Press(QWidget* dialog, const char* button) {
    auto* control = dialog->findChild<QAbstractButton*>(QString::fromLatin1(button));
    QVERIFY2(control, button);
    QTest::mouseClick(control, Qt::LeftButton);
  }

  // The dialog of that kind the phone book shows now (a closed one waits to be deleted).
  template <typename Kind>
  static Kind* Showing(PhoneBookDialog* dialog) {
    // All children of the kind are looked through, because findChild might give a closed dialog
    // that is still waiting for deletion.
    for (Kind* child : dialog->findChildren<Kind*>()) {
      if (child->isVisible()) return child;
    }
    return nullptr;
  }

  // The click goes to the viewport because an item view takes its mouse events there and
  // visualRect gives its coordinates. The row must be scrolled into view for the click to hit it.
  static void ClickRow(PhoneBookDialog* dialog, int row) {
    QTest::mouseClick(Table(dialog)->viewport(), Qt::LeftButton, {},
                      Table(dialog)->visualRect(Table(dialog)->model()->index(row, 0)).center());
  }

  static QStringList Checked(const QListWidget* list) {
    QStringList checked;
    for (int row = 0; row < list->count(); ++row) {
      if (list->item(row)->checkState() == Qt::Checked) checked << list->item(row)->text();
    }
    return checked;
  }

  // Checks that each control a screen reader reaches has a name, and gives how many there
  // are, so that a check reaching none fails. A table's or a box's inner parts are its own.
  static int NamedControls(QWidget* dialog) {
    int named = 0;
    for (QWidget* control : dialog->findChildren<QWidget*>()) {
      const bool reached = qobject_cast<QAbstractButton*>(control) || qobject_cast<QLineEdit*>(control) ||
                           qobject_cast<QAbstractItemView*>(control) || qobject_cast<QLabel*>(control) ||
                           qobject_cast<QComboBox*>(control);
      if (!reached || qobject_cast<QHeaderView*>(control)) continue;
      bool inner = false;
      // Walks up from the control to the dialog. Anything inside a scroll area, a combo box or a
      // line edit, such as the edit field of a combo box, is skipped as part of that control.
      for (QWidget* up = control->parentWidget(); up != nullptr && up != dialog; up = up->parentWidget()) {
        inner = inner || qobject_cast<QAbstractScrollArea*>(up) || qobject_cast<QComboBox*>(up) ||
                qobject_cast<QLineEdit*>(up);
      }
      if (inner) continue;
      if (control->accessibleName().isEmpty()) {
        // Logs the class and object name, since the -1 alone wouldn't tell which control has no
        // name.
        qWarning() << "no name:" << control->metaObject()->className() << control->objectName();
        return -1;
      }
      ++named;
    }
    return named;
  }

  // Members are destroyed in reverse order, so even without cleanup the harness would go first and
  // the folder last.
  std::unique_ptr<QTemporaryDir> folder_;
  std::shared_ptr<SendJournal> journal_;
  std::unique_ptr<WindowHarness> harness_;
};

QTEST_MAIN(PhoneBookDialogTest)
#include "PhoneBookDialogTest.moc"
