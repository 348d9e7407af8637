#include "PhoneBookDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <smsdesk/RecipientTable.h>
#include <smsdesk/ReportExport.h>

#include "Dialogs.h"

namespace {

using namespace smsdesk::sending;

const QString kEveryContact = QStringLiteral("همه مخاطبان");

QPushButton* Button(const QString& text, const QString& accessibleName, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setAccessibleName(accessibleName);
  button->setAutoDefault(false);
  return button;
}

ListFormat FormatOf(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".xlsx") return ListFormat::Xlsx;
  if (extension == ".csv") return ListFormat::Csv;
  return ListFormat::PlainText;
}

QString ImportSummary(const ImportResult& result) {
  QString text = QStringLiteral("%1 مخاطب تازه، %2 ادغام شده، %3 به‌روز شده؛ %4 شماره نادرست و %5 تکراری کنار ماند")
                     .arg(result.imported)
                     .arg(result.merged)
                     .arg(result.updated)
                     .arg(result.invalid)
                     .arg(result.duplicates);
  for (std::size_t at = 0; at < result.refused.size() && at < 10; ++at) {
    const RefusedRow& row = result.refused[at];
    text += QStringLiteral("\nردیف %1 (%2): %3")
                .arg(row.row)
                .arg(QString::fromStdString(row.number), QString::fromStdString(row.reason));
  }
  return text;
}

}  // namespace

PhoneBookDialog::PhoneBookDialog(const std::filesystem::path& stateFolder, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), journal_(SendJournal::Open(stateFolder)), filter_(contacts_) {
  setWindowTitle(QStringLiteral("دفترچه تلفن"));
  setObjectName(QStringLiteral("PhoneBookDialog"));
  setLayoutDirection(Qt::RightToLeft);
  setModal(false);
  resize(760, 460);

  groups_ = new QListWidget(this);
  groups_->setObjectName(QStringLiteral("lstGroups"));
  groups_->setAccessibleName(QStringLiteral("گروه‌ها"));
  groups_->setMaximumWidth(170);

  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("edSearch"));
  search_->setAccessibleName(QStringLiteral("جستجو در دفترچه"));
  search_->setPlaceholderText(QStringLiteral("جستجوی نام، شماره یا ستون‌های دیگر"));
  search_->setClearButtonEnabled(true);

  table_ = new QTableView(this);
  table_->setObjectName(QStringLiteral("tblContacts"));
  table_->setAccessibleName(QStringLiteral("مخاطبان"));
  table_->setModel(&filter_);
  table_->setSortingEnabled(true);
  table_->sortByColumn(ContactTableModel::Number, Qt::AscendingOrder);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->verticalHeader()->setVisible(false);

  count_ = new QLabel(this);
  count_->setObjectName(QStringLiteral("lblCount"));
  count_->setAccessibleName(QStringLiteral("شمار مخاطبان نشان داده شده"));

  auto* importButton = Button(QStringLiteral("درون‌ریزی فهرست…"), QStringLiteral("درون‌ریزی فهرست"), this);
  importButton->setObjectName(QStringLiteral("btnImport"));
  auto* exportButton = Button(QStringLiteral("برون‌بری…"), QStringLiteral("برون‌بری مخاطبان"), this);
  exportButton->setObjectName(QStringLiteral("btnExport"));
  auto* removeButton = Button(QStringLiteral("حذف"), QStringLiteral("حذف مخاطبان برگزیده"), this);
  removeButton->setObjectName(QStringLiteral("btnRemove"));
  auto* addButton = Button(QStringLiteral("افزودن به گیرندگان"), QStringLiteral("افزودن به گیرندگان"), this);
  addButton->setObjectName(QStringLiteral("btnAddToRecipients"));
  auto* closeButton = Button(QStringLiteral("بستن"), QStringLiteral("بستن دفترچه"), this);
  closeButton->setObjectName(QStringLiteral("btnClose"));

  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {importButton, exportButton, removeButton, addButton}) buttons->addWidget(button);
  buttons->addStretch();
  buttons->addWidget(closeButton);
  auto* right = new QVBoxLayout;
  right->addWidget(search_);
  right->addWidget(table_, 1);
  right->addWidget(count_);
  right->addLayout(buttons);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(groups_);
  layout->addLayout(right, 1);

  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    filter_.SetQuery(text);
    ShowCount();
  });
  connect(groups_, &QListWidget::currentRowChanged, this, [this] {
    filter_.SetGroup(ChosenGroup());
    ShowCount();
  });
  connect(importButton, &QPushButton::clicked, this, &PhoneBookDialog::ImportFile);
  connect(exportButton, &QPushButton::clicked, this, &PhoneBookDialog::ExportFile);
  connect(removeButton, &QPushButton::clicked, this, &PhoneBookDialog::RemoveChosen);
  connect(addButton, &QPushButton::clicked, this, [this] {
    QStringList numbers;
    for (const Contact& contact : ShownContacts(true)) numbers << QString::fromStdString(contact.number);
    emit numbersChosen(numbers);
  });
  connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
  Reload();
}

PhoneBookDialog::~PhoneBookDialog() = default;

void PhoneBookDialog::Reload() {
  const std::optional<std::string> group = ChosenGroup();
  ContactsDesk desk(journal_);
  contacts_.SetContacts(desk.Contacts());
  const QSignalBlocker quiet(groups_);
  groups_->clear();
  groups_->addItem(kEveryContact);
  int chosen = 0;
  for (const ContactGroup& kept : desk.Groups()) {
    groups_->addItem(QStringLiteral("%1 (%2)").arg(QString::fromStdString(kept.name)).arg(kept.members));
    groups_->item(groups_->count() - 1)->setData(Qt::UserRole, QString::fromStdString(kept.name));
    if (group == kept.name) chosen = groups_->count() - 1;
  }
  groups_->setCurrentRow(chosen);
  filter_.SetGroup(ChosenGroup());
  ShowCount();
}

std::optional<std::string> PhoneBookDialog::ChosenGroup() const {
  const QListWidgetItem* item = groups_ != nullptr ? groups_->currentItem() : nullptr;
  if (item == nullptr || !item->data(Qt::UserRole).isValid()) return std::nullopt;
  return item->data(Qt::UserRole).toString().toStdString();
}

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
  count_->setText(QStringLiteral("%1 از %2 مخاطب").arg(filter_.rowCount()).arg(contacts_.rowCount()));
}

void PhoneBookDialog::ImportFile() {
  const QString file = dialogs_.OpenFile(QStringLiteral("درون‌ریزی فهرست"),
                                         QStringLiteral("فهرست‌ها (*.csv *.xlsx *.txt);;همه پرونده‌ها (*)"));
  if (file.isEmpty()) return;
  const std::filesystem::path path = file.toStdString();
  try {
    ImportOptions options;
    if (const std::optional<std::string> group = ChosenGroup()) options.groups = {*group};
    options.source = path.filename().string();
    const ImportResult result =
        ContactsDesk(journal_).Import(ReadListFile(path, FormatOf(path)), path.filename().string(), options);
    Reload();
    dialogs_.ShowMessage(ImportSummary(result));
  } catch (const std::runtime_error& error) {  // a list, a contact or the journal that cannot be used
    dialogs_.ShowMessage(QString::fromStdString(error.what()));
  }
}

void PhoneBookDialog::ExportFile() {
  const QString file = dialogs_.SaveFile(QStringLiteral("برون‌بری مخاطبان"),
                                         QStringLiteral("CSV (*.csv);;Excel (*.xlsx)"), QStringLiteral("contacts.csv"));
  if (file.isEmpty()) return;
  try {
    ContactsDesk::Export(file.toStdString(), ShownContacts(false));
  } catch (const std::runtime_error& error) {
    dialogs_.ShowMessage(QString::fromStdString(error.what()));
  }
}

void PhoneBookDialog::RemoveChosen() {
  std::vector<std::string> numbers;
  for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
    numbers.push_back(contacts_.ContactAt(filter_.mapToSource(index).row()).number);
  }
  if (numbers.empty()) return;
  if (!dialogs_.Ask(QStringLiteral("%1 مخاطب برگزیده از دفترچه حذف شود؟").arg(numbers.size()))) return;
  ContactsDesk(journal_).Remove(numbers);
  Reload();
}
