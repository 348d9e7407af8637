/*
 * Builds the phone book window and runs its actions against one journal connection. Contacts flow
 * from journal_ through a short-lived ContactsDesk into contacts_, then through filter_ to the
 * table, so a row number taken from the table is a filter row and must go through mapToSource
 * before ContactAt. After a change is written, ShowAgain or Reload reads contacts and groups back
 * whole instead of patching the widgets. The group list also holds the group names the other
 * methods use, each under Qt::UserRole.
 */
#include "PhoneBookDialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include <smsdesk/RecipientTable.h>
#include <smsdesk/ReportExport.h>

#include "ContactEditDialog.h"
#include "ContactImportDialog.h"
#include "Dialogs.h"
#include "GroupChooser.h"
#include "NamedControls.h"

namespace {

using namespace smsdesk::sending;

// Only the label of the first row in the group list; the code knows that row by its missing
// Qt::UserRole data, not by this text.
const QString kEveryContact = QStringLiteral("همه مخاطبان");

QString ImportSummary(const ImportResult& result) {
  // Each arg() fills the lowest-numbered marker still left, so the calls must stay in the order of
  // %1 to %5.
  QString text = QStringLiteral("%1 مخاطب تازه، %2 ادغام شده، %3 به‌روز شده؛ %4 شماره نادرست و %5 تکراری کنار ماند")
                     .arg(result.imported)
                     .arg(result.merged)
                     .arg(result.updated)
                     .arg(result.invalid)
                     .arg(result.duplicates);
  // At most ten refused rows are spelled out, to keep the message box a readable size: with 25
  // refused, the first 10 get a line each and the rest none.
  for (std::size_t at = 0; at < result.refused.size() && at < 10; ++at) {
    const RefusedRow& row = result.refused[at];
    // The number and the reason go in with one two-argument arg(), which replaces both in a single
    // pass. A "%3" inside the refused number is then shown as it is, not taken for the marker of
    // the reason.
    text += QStringLiteral("\nردیف %1 (%2): %3")
                .arg(row.row)
                .arg(QString::fromStdString(row.number), QString::fromStdString(row.reason));
  }
  return text;
}

}  // namespace

// The journal is opened before any widget is made, so a failure to open it leaves the constructor
// at once. filter_ is built on contacts_, which must therefore stay declared before it in the
// class.
PhoneBookDialog::PhoneBookDialog(const std::filesystem::path& stateFolder, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), journal_(SendJournal::Open(stateFolder)), filter_(contacts_) {
  setWindowTitle(QStringLiteral("دفترچه تلفن"));
  setObjectName(QStringLiteral("PhoneBookDialog"));
  setLayoutDirection(Qt::RightToLeft);
  setModal(false);
  resize(860, 480);

  groups_ = new QListWidget(this);
  groups_->setObjectName(QStringLiteral("lstGroups"));
  groups_->setAccessibleName(QStringLiteral("گروه‌ها"));
  groups_->setMaximumWidth(190);

  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("edSearch"));
  search_->setAccessibleName(QStringLiteral("جستجو در دفترچه"));
  search_->setPlaceholderText(QStringLiteral("جستجوی نام، شماره یا ستون‌های دیگر"));
  search_->setClearButtonEnabled(true);

  table_ = new QTableView(this);
  table_->setObjectName(QStringLiteral("tblContacts"));
  table_->setAccessibleName(QStringLiteral("مخاطبان"));
  // The view has a selection model only once a model is set, and CurrentContact, ShownContacts and
  // RemoveChosen use it without a null check.
  table_->setModel(&filter_);
  table_->setSortingEnabled(true);
  // Sets the starting order; a click on a column header changes it later.
  table_->sortByColumn(ContactTableModel::Number, Qt::AscendingOrder);
  // Whole rows are selected because selectedRows() lists only rows selected in all their columns.
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->verticalHeader()->setVisible(false);

  count_ = new QLabel(this);
  count_->setObjectName(QStringLiteral("lblCount"));
  count_->setAccessibleName(QStringLiteral("شمار مخاطبان نشان داده شده"));

  auto* importButton = NamedButton(QStringLiteral("درون‌ریزی فهرست…"), QStringLiteral("درون‌ریزی فهرست"), "btnImport", this);
  auto* exportButton = NamedButton(QStringLiteral("برون‌بری…"), QStringLiteral("برون‌بری مخاطبان"), "btnExport", this);
  auto* removeButton = NamedButton(QStringLiteral("حذف"), QStringLiteral("حذف مخاطبان برگزیده"), "btnRemove", this);
  auto* addButton = NamedButton(QStringLiteral("افزودن به گیرندگان"), QStringLiteral("افزودن به گیرندگان"), "btnAddToRecipients", this);
  auto* closeButton = NamedButton(QStringLiteral("بستن"), QStringLiteral("بستن دفترچه"), "btnClose", this);

  auto* addContact = NamedButton(QStringLiteral("افزودن مخاطب…"), QStringLiteral("افزودن مخاطب"), "btnAddContact", this);
  auto* editContact = NamedButton(QStringLiteral("ویرایش…"), QStringLiteral("ویرایش مخاطب"), "btnEditContact", this);
  auto* newGroup = NamedButton(QStringLiteral("گروه تازه…"), QStringLiteral("گروه تازه"), "btnNewGroup", this);
  renameGroup_ = NamedButton(QStringLiteral("تغییر نام…"), QStringLiteral("تغییر نام گروه"), "btnRenameGroup", this);
  removeGroup_ = NamedButton(QStringLiteral("حذف گروه"), QStringLiteral("حذف گروه"), "btnRemoveGroup", this);
  sendToGroup_ = NamedButton(QStringLiteral("ارسال به گروه…"), QStringLiteral("ارسال به گروه"), "btnSendToGroup", this);

  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {addContact, editContact, removeButton, importButton, exportButton, addButton}) {
    buttons->addWidget(button);
  }
  buttons->addStretch();
  buttons->addWidget(closeButton);
  auto* right = new QVBoxLayout;
  right->addWidget(search_);
  right->addWidget(table_, 1);
  right->addWidget(count_);
  right->addLayout(buttons);
  auto* side = new QVBoxLayout;
  side->addWidget(groups_, 1);
  for (QPushButton* button : {newGroup, renameGroup_, removeGroup_, sendToGroup_}) {
    // Holds the buttons to the list's 190 pixels, so a long caption cannot widen the side column.
    button->setMaximumWidth(groups_->maximumWidth());
    side->addWidget(button);
  }
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(side);
  layout->addLayout(right, 1);

  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    filter_.SetQuery(text);
    ShowCount();
  });
  // ShowAgain blocks this signal while it refills the list and then makes the same three calls
  // itself; a step added here is needed there too.
  connect(groups_, &QListWidget::currentRowChanged, this, [this] {
    filter_.SetGroup(ChosenGroup());
    ShowCount();
    ShowGroupButtons();
  });
  connect(addContact, &QPushButton::clicked, this, [this] { OpenContact(true); });
  connect(editContact, &QPushButton::clicked, this, [this] { OpenContact(false); });
  connect(table_, &QTableView::doubleClicked, this, [this] { OpenContact(false); });
  // Sends the table's key presses through eventFilter before the table handles them.
  table_->installEventFilter(this);
  connect(newGroup, &QPushButton::clicked, this, &PhoneBookDialog::NewGroup);
  connect(renameGroup_, &QPushButton::clicked, this, &PhoneBookDialog::RenameGroup);
  connect(removeGroup_, &QPushButton::clicked, this, &PhoneBookDialog::RemoveGroup);
  connect(sendToGroup_, &QPushButton::clicked, this, [this] {
    if (const std::optional<std::string> group = ChosenGroup()) emit campaignToGroupAsked(QString::fromStdString(*group));
  });
  connect(importButton, &QPushButton::clicked, this, &PhoneBookDialog::ImportFile);
  connect(exportButton, &QPushButton::clicked, this, &PhoneBookDialog::ExportFile);
  connect(removeButton, &QPushButton::clicked, this, &PhoneBookDialog::RemoveChosen);
  connect(addButton, &QPushButton::clicked, this, [this] {
    QStringList numbers;
    // With no row selected this hands over every contact the filter shows, not an empty list.
    for (const Contact& contact : ShownContacts(true)) numbers << QString::fromStdString(contact.number);
    emit numbersChosen(numbers);
  });
  connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
  // Comes last, since it fills the widgets made above. The group list is still empty here, so
  // ChosenGroup gives nothing and the dialog opens on every contact.
  Reload();
}

PhoneBookDialog::~PhoneBookDialog() = default;

// Remembers the current contact by its number, since its row may differ after the new read. With
// no current row the number is empty and ShowAgain looks for none.
void PhoneBookDialog::Reload() {
  const QModelIndex current = table_->currentIndex();
  ShowAgain(ChosenGroup(), current.isValid() ? contacts_.ContactAt(filter_.mapToSource(current).row()).number : "");
}

void PhoneBookDialog::ShowAgain(const std::optional<std::string>& group, const std::string& number) {
  ContactsDesk desk(journal_);
  contacts_.SetContacts(desk.Contacts());
  {
    // Without this, clearing and refilling the list would fire currentRowChanged and set the
    // filter from a half-built list.
    const QSignalBlocker quiet(groups_);
    groups_->clear();
    groups_->addItem(kEveryContact);
    // Row 0, every contact, stays chosen when group is empty or no longer among the groups read.
    int chosen = 0;
    for (const ContactGroup& kept : desk.Groups()) {
      groups_->addItem(QStringLiteral("%1 (%2)").arg(QString::fromStdString(kept.name)).arg(kept.members));
      // The bare name is kept apart from the shown text, which carries the member count: a group
      // "Staff" of 3 shows as "Staff (3)", while ChosenGroup still gives "Staff".
      groups_->item(groups_->count() - 1)->setData(Qt::UserRole, QString::fromStdString(kept.name));
      if (group == kept.name) chosen = groups_->count() - 1;
    }
    groups_->setCurrentRow(chosen);
  }
  filter_.SetGroup(ChosenGroup());
  ShowCount();
  ShowGroupButtons();
  // Runs after the filter is set, as it walks only the rows shown. A number hidden by the search
  // or the group, or removed from the book, matches no row and nothing is made current here.
  for (int row = 0; !number.empty() && row < filter_.rowCount(); ++row) {
    const QModelIndex index = filter_.index(row, 0);
    if (contacts_.ContactAt(filter_.mapToSource(index).row()).number != number) continue;
    table_->setCurrentIndex(index);
    table_->scrollTo(index);
    break;
  }
}

void PhoneBookDialog::ShowGroupButtons() {
  // Renaming, removing and sending need a real group, so their buttons are off while the row for
  // every contact is chosen.
  const bool kept = ChosenGroup().has_value();
  for (QPushButton* button : {renameGroup_, removeGroup_, sendToGroup_}) button->setEnabled(kept);
}

// Reads the names from the list widget, not the journal, so they are as fresh as the last
// ShowAgain. The row for every contact has no name under Qt::UserRole and is left out.
std::vector<std::string> PhoneBookDialog::GroupNames() const {
  std::vector<std::string> names;
  for (int row = 0; row < groups_->count(); ++row) {
    const QVariant name = groups_->item(row)->data(Qt::UserRole);
    if (name.isValid()) names.push_back(name.toString().toStdString());
  }
  return names;
}

// A selected row goes before the current one, as the two can differ. With several rows selected,
// the first one the selection model lists is taken; with neither, the result is empty.
std::optional<Contact> PhoneBookDialog::CurrentContact() const {
  const QModelIndexList chosen = table_->selectionModel()->selectedRows();
  const QModelIndex index = !chosen.isEmpty() ? chosen.front() : table_->currentIndex();
  if (!index.isValid()) return std::nullopt;
  return contacts_.ContactAt(filter_.mapToSource(index).row());
}

// Enter on the table edits the current contact, Delete removes the chosen ones.
bool PhoneBookDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == table_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Qt has separate codes for the main Enter key (Key_Return) and the keypad's (Key_Enter).
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      OpenContact(false);
      // Returning true ends the event here, so neither the table nor the dialog's own handling of
      // Enter acts on it as well.
      return true;
    }
    if (key == Qt::Key_Delete) {
      RemoveChosen();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

std::optional<std::string> PhoneBookDialog::ChosenGroup() const {
  const QListWidgetItem* item = groups_ != nullptr ? groups_->currentItem() : nullptr;
  if (item == nullptr || !item->data(Qt::UserRole).isValid()) return std::nullopt;
  return item->data(Qt::UserRole).toString().toStdString();
}

// With chosenOnly and a selection, gives the selected rows; otherwise every row the filter lets
// through, in the order shown. The fallback suits adding recipients, but a caller that must do
// nothing without a selection, such as RemoveChosen, has to read the selection itself.
std::vector<Contact> PhoneBookDialog::ShownContacts(bool chosenOnly) const {
  std::vector<Contact> shown;
  const QModelIndexList chosen = table_->selectionModel()->selectedRows();
  if (chosenOnly && !chosen.isEmpty()) {
    for (const QModelIndex& index : chosen) shown.push_back(contacts_.ContactAt(filter_.mapToSource(index).row()));
    return shown;
  }
  for (int row = 0; row < filter_.rowCount(); ++row) {
    shown.push_back(contacts_.ContactAt(filter_.mapToSource(filter_.index(row, 0)).row()));
  }
  return shown;
}

void PhoneBookDialog::ShowCount() {
  // The rows left by search and group, then all contacts read: 12 matches in a book of 200 give 12
  // and 200.
  count_->setText(QStringLiteral("%1 از %2 مخاطب").arg(filter_.rowCount()).arg(contacts_.rowCount()));
}

void PhoneBookDialog::ImportFile() {
  const QString file = dialogs_.OpenFile(QStringLiteral("درون‌ریزی فهرست"),
                                         QStringLiteral("فهرست‌ها (*.csv *.xlsx *.txt);;همه پرونده‌ها (*)"));
  // An empty name means the file dialog was cancelled.
  if (file.isEmpty()) return;
  ContactImportDialog* preview = nullptr;
  try {
    preview = new ContactImportDialog(file.toStdString(), GroupNames(), ChosenGroup(), this);
  } catch (const std::runtime_error& error) {  // a list that cannot be read: said, with no preview
    dialogs_.ShowMessage(QString::fromStdString(error.what()));
    return;
  }
  // open() returns at once, so the preview must outlive this method: it lives on the heap and
  // deletes itself after closing. That deletion is deferred, so the preview can still be read
  // while accepted is handled.
  preview->setAttribute(Qt::WA_DeleteOnClose);
  connect(preview, &QDialog::accepted, this, [this, preview] { ImportFrom(*preview); });
  preview->open();
}

void PhoneBookDialog::ImportFrom(const ContactImportDialog& preview) {
  try {
    const ImportOptions options = preview.Options();
    const ImportResult result = ContactsDesk(journal_).Import(preview.Table(), options.source, options);
    // Reads the book again before the summary appears, so the table behind the message already
    // shows the result.
    Reload();
    dialogs_.ShowMessage(ImportSummary(result));
  } catch (const std::runtime_error& error) {  // a list, a contact or the journal that cannot be used
    dialogs_.ShowMessage(QString::fromStdString(error.what()));
  }
}

void PhoneBookDialog::OpenContact(bool adding) {
  // An empty contact tells the edit dialog that one is being added. Editing with no row to take
  // ends quietly on the next line.
  const std::optional<Contact> contact = adding ? std::nullopt : CurrentContact();
  if (!adding && !contact) return;
  auto* dialog = new ContactEditDialog(journal_, dialogs_, GroupNames(), contact, ChosenGroup(), this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // Looks for the number the dialog reports as saved, not the one it was opened with, so the right
  // row becomes current after an add or an edit.
  connect(dialog, &QDialog::accepted, this, [this, dialog] { ShowAgain(ChosenGroup(), dialog->SavedNumber()); });
  dialog->open();
}

std::optional<std::string> PhoneBookDialog::TypedGroupName(const QString& caption, const QString& prompt,
                                                           const QString& start) {
  const std::optional<QString> typed = dialogs_.AskText(caption, prompt, start);
  // These cases end without a message, as there is nothing to do. Blanks around the name do not
  // count: with start "Staff", typing " Staff " is unchanged.
  if (!typed || typed->trimmed().isEmpty() || typed->trimmed() == start) return std::nullopt;
  if (const std::optional<QString> problem = GroupNameProblem(*typed)) {
    dialogs_.ShowMessage(*problem);
    return std::nullopt;
  }
  const std::string name = typed->trimmed().toStdString();
  const std::vector<std::string> kept = GroupNames();
  // The comparison is exact, so letter case counts. A rename never meets its own old name here, as
  // that was turned away above.
  if (std::find(kept.begin(), kept.end(), name) != kept.end()) {
    dialogs_.ShowMessage(QStringLiteral("گروه «%1» هست؛ نام دیگری برگزینید").arg(typed->trimmed()));
    return std::nullopt;
  }
  return name;
}

void PhoneBookDialog::NewGroup() {
  const std::optional<std::string> name =
      TypedGroupName(QStringLiteral("گروه تازه"), QStringLiteral("نام گروه تازه:"), QString());
  if (!name) return;
  try {
    ContactsDesk(journal_).AddGroup(*name);
    // Chooses the new group at once. When AddGroup throws, this is skipped and the list stays as
    // it was.
    ShowAgain(name);
  } catch (const std::runtime_error& error) {
    dialogs_.ShowMessage(QString::fromStdString(error.what()));
  }
}

void PhoneBookDialog::RenameGroup() {
  const std::optional<std::string> group = ChosenGroup();
  if (!group) return;
  const QString from = QString::fromStdString(*group);
  const std::optional<std::string> name =
      TypedGroupName(QStringLiteral("تغییر نام گروه"), QStringLiteral("نام تازه گروه «%1»:").arg(from), from);
  if (!name) return;
  try {
    ContactsDesk(journal_).RenameGroup(*group, *name);
    // Must be given the new name; the old one would no longer be found and the choice would fall
    // back to every contact.
    ShowAgain(name);
  } catch (const std::runtime_error& error) {
    dialogs_.ShowMessage(QString::fromStdString(error.what()));
  }
}

void PhoneBookDialog::RemoveGroup() {
  const std::optional<std::string> group = ChosenGroup();
  if (!group) return;
  if (!dialogs_.Ask(QStringLiteral("گروه «%1» حذف شود؟ مخاطبان آن در دفترچه می‌مانند.")
                        .arg(QString::fromStdString(*group)))) {
    return;
  }
  try {
    ContactsDesk(journal_).RemoveGroup(*group);
    // The group is gone, so the choice returns to every contact.
    ShowAgain(std::nullopt);
  } catch (const std::runtime_error& error) {
    dialogs_.ShowMessage(QString::fromStdString(error.what()));
  }
}

void PhoneBookDialog::ExportFile() {
  const QString file = dialogs_.SaveFile(QStringLiteral("برون‌بری مخاطبان"),
                                         QStringLiteral("CSV (*.csv);;Excel (*.xlsx)"), QStringLiteral("contacts.csv"));
  if (file.isEmpty()) return;
  try {
    // Writes the rows as shown, whatever is selected, so an active search or group narrows the
    // file too.
    ContactsDesk::Export(file.toStdString(), ShownContacts(false));
  } catch (const std::runtime_error& error) {
    dialogs_.ShowMessage(QString::fromStdString(error.what()));
  }
}

void PhoneBookDialog::RemoveChosen() {
  std::vector<std::string> numbers;
  for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
    // Collects the numbers before asking, so the count in the question is that of the contacts
    // removed. Numbers are passed on, not rows, which mean nothing outside this table.
    numbers.push_back(contacts_.ContactAt(filter_.mapToSource(index).row()).number);
  }
  if (numbers.empty()) return;
  if (!dialogs_.Ask(QStringLiteral("%1 مخاطب برگزیده از دفترچه حذف شود؟").arg(numbers.size()))) return;
  ContactsDesk(journal_).Remove(numbers);
  Reload();
}
