/*
 * Edits one contact, new or kept, in a form and writes the result to the journal through
 * ContactsDesk. The constructor fills the widgets from the contact being edited, if there is one;
 * Save then settles the number, has Change turn the boxes into a ContactChange, and calls Edit or
 * Add. The checks report through Refuse and give back false or nothing, at which Save returns with
 * the dialog still open. Whether editing_ holds a contact decides which number is used, whether it
 * is checked, and whether removed fields and groups are worked out.
 */
#include "ContactEditDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "AsciiDigitsValidator.h"
#include "Dialogs.h"
#include "GroupChooser.h"
#include "NamedControls.h"
#include "HintTexts.h"
#include "RecipientList.h"

namespace {

using namespace smsdesk::sending;

// A cell that was never given an item has a null one, and reads as empty text.
QString CellText(const QTableWidget& table, int row, int column) {
  const QTableWidgetItem* item = table.item(row, column);
  return item != nullptr ? item->text() : QString();
}

}  // namespace

ContactEditDialog::ContactEditDialog(SendJournal& journal, Dialogs& dialogs, const std::vector<std::string>& keptGroups,
                                     const std::optional<Contact>& editing, const std::optional<std::string>& chosenGroup,
                                     QWidget* parent)
    : QDialog(parent), journal_(journal), dialogs_(dialogs), editing_(editing) {
  setWindowTitle(editing ? QStringLiteral("ویرایش مخاطب") : QStringLiteral("افزودن مخاطب"));
  setObjectName(QStringLiteral("ContactEditDialog"));
  setLayoutDirection(Qt::RightToLeft);
  setModal(true);
  resize(520, 420);

  number_ = new QLineEdit(this);
  number_->setObjectName(QStringLiteral("edContactNumber"));
  number_->setAccessibleName(QStringLiteral("شماره همراه"));
  number_->setLayoutDirection(Qt::LeftToRight);  // numbers read left to right
  number_->setValidator(new AsciiDigitsValidator(number_));
  number_->setPlaceholderText(QStringLiteral("09123456789"));
  name_ = new QLineEdit(this);
  name_->setObjectName(QStringLiteral("edContactName"));
  name_->setAccessibleName(QStringLiteral("نام"));

  fields_ = new QTableWidget(0, 2, this);
  fields_->setObjectName(QStringLiteral("tblFields"));
  fields_->setAccessibleName(QStringLiteral("ستون‌های مخاطب"));
  fields_->setHorizontalHeaderLabels({QStringLiteral("نام ستون"), QStringLiteral("مقدار")});
  fields_->horizontalHeader()->setStretchLastSection(true);
  fields_->verticalHeader()->setVisible(false);
  fields_->setSelectionBehavior(QAbstractItemView::SelectRows);
  auto* addField = NamedButton(QStringLiteral("افزودن ستون"), QStringLiteral("افزودن ستون"), "btnAddField", this);
  auto* removeField = NamedButton(QStringLiteral("حذف ستون"), QStringLiteral("حذف ستون برگزیده"), "btnRemoveField", this);

  // Groups ticked at the start: the contact's own when editing, and then chosenGroup is not looked
  // at.
  std::vector<std::string> checked;
  if (editing) {
    checked = editing->groups;
  } else if (chosenGroup) {
    checked.push_back(*chosenGroup);
  }
  groups_ = new GroupChooser(keptGroups, checked, this);
  groups_->setObjectName(QStringLiteral("contactGroups"));

  if (editing) {
    number_->setText(QString::fromStdString(editing->number));
    // Save takes the number from editing_, not from this box, so typing here could have no effect.
    number_->setReadOnly(true);
    name_->setText(QString::fromStdString(editing->name));
    for (const ContactField& field : editing->fields) {
      AddFieldRow(QString::fromStdString(field.name), QString::fromStdString(field.value));
    }
  }

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ok->setText(QStringLiteral("ذخیره"));
  ok->setObjectName(QStringLiteral("btnSaveContact"));
  ok->setAccessibleName(QStringLiteral("ذخیره مخاطب"));
  QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
  cancel->setText(QStringLiteral("انصراف"));
  cancel->setObjectName(QStringLiteral("btnCancelContact"));
  cancel->setAccessibleName(QStringLiteral("انصراف از ذخیره"));

  auto* form = new QFormLayout;
  auto* numberLabel = NamedLabel(QStringLiteral("شماره:"), this);
  numberLabel->setBuddy(number_);
  auto* nameLabel = NamedLabel(QStringLiteral("نام:"), this);
  nameLabel->setBuddy(name_);
  form->addRow(numberLabel, number_);
  form->addRow(nameLabel, name_);
  auto* fieldButtons = new QHBoxLayout;
  fieldButtons->addWidget(addField);
  fieldButtons->addWidget(removeField);
  fieldButtons->addStretch();
  auto* right = new QVBoxLayout;
  right->addLayout(form);
  right->addWidget(NamedLabel(QStringLiteral("ستون‌ها:"), this));
  right->addWidget(fields_, 1);
  right->addLayout(fieldButtons);
  auto* left = new QVBoxLayout;
  left->addWidget(NamedLabel(QStringLiteral("گروه‌ها:"), this));
  left->addWidget(groups_, 1);
  auto* body = new QHBoxLayout;
  body->addLayout(right, 1);
  body->addLayout(left);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body, 1);
  layout->addWidget(buttons);

  connect(addField, &QPushButton::clicked, this, [this] {
    AddFieldRow({}, {});
    // Typing writes the new field's name.
    fields_->setCurrentCell(fields_->rowCount() - 1, 0);
    fields_->setFocus();
  });
  connect(removeField, &QPushButton::clicked, this, [this] {
    // With no current cell the row is -1 and nothing is removed. A kept field leaves the journal
    // only at Save, when Change misses its name.
    if (fields_->currentRow() >= 0) fields_->removeRow(fields_->currentRow());
  });
  connect(buttons, &QDialogButtonBox::accepted, this, &ContactEditDialog::Save);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  (editing ? name_ : number_)->setFocus();
}

void ContactEditDialog::AddFieldRow(const QString& name, const QString& value) {
  const int row = fields_->rowCount();
  fields_->insertRow(row);
  fields_->setItem(row, 0, new QTableWidgetItem(name));
  fields_->setItem(row, 1, new QTableWidgetItem(value));
}

void ContactEditDialog::Refuse(const QString& text, QWidget* focus) {
  dialogs_.ShowMessage(text);
  focus->setFocus();
}

// Reads the table, then the groups, and stops at the first problem, so one attempt shows at most
// one message. Nothing is written here; Save passes the result on.
std::optional<ContactChange> ContactEditDialog::Change() {
  ContactChange change;
  change.name = name_->text().trimmed().toStdString();
  // Names seen so far, trimmed and compared with case: "City" and "city" are two fields, while
  // "City" and "City " clash.
  QSet<QString> named;
  for (int row = 0; row < fields_->rowCount(); ++row) {
    const QString name = CellText(*fields_, row, 0).trimmed();
    const QString value = CellText(*fields_, row, 1).trimmed();
    if (name.isEmpty()) {
      if (value.isEmpty()) continue;  // a row added and left blank
      // The message counts rows from 1, so index 0 is named as row 1.
      Refuse(QStringLiteral("ستون ردیف %1 نامی ندارد؛ نامی بدهید یا ردیف را حذف کنید").arg(row + 1), fields_);
      return std::nullopt;
    }
    if (named.contains(name)) {
      Refuse(QStringLiteral("ستون «%1» دو بار آمده است").arg(name), fields_);
      return std::nullopt;
    }
    named.insert(name);
    change.fields.push_back({name.toStdString(), value.toStdString()});
  }
  // A field no longer in the table is removed: an empty value removes it.
  if (editing_) {
    // For example, a contact kept with city and plate whose table now holds city and colour gets
    // plate with an empty value beside those two. Renaming a field is therefore a removal of the
    // old name and an addition of the new one.
    for (const ContactField& kept : editing_->fields) {
      if (!named.contains(QString::fromStdString(kept.name))) change.fields.push_back({kept.name, {}});
    }
  }
  if (const std::optional<QString> problem = groups_->Problem()) {
    Refuse(*problem, groups_->NewGroupBox());
    return std::nullopt;
  }
  change.joinGroups = groups_->Chosen();
  if (editing_) {
    // joinGroups holds every chosen group, those the contact is already in too; only the
    // difference is left. With A and B kept and B and C chosen, B and C are joined and A is left.
    for (const std::string& group : editing_->groups) {
      if (std::find(change.joinGroups.begin(), change.joinGroups.end(), group) == change.joinGroups.end()) {
        change.leaveGroups.push_back(group);
      }
    }
  }
  return change;
}

// Takes the normalised number for the checks, while the box's own text serves the empty test and
// the message about a wrong number, so the user sees what was typed.
bool ContactEditDialog::NumberCanBeAdded(const std::string& number) {
  const QString typed = number_->text().trimmed();
  if (typed.isEmpty()) {
    Refuse(QStringLiteral("شماره همراه مخاطب را بنویسید"), number_);
    return false;
  }
  const sms::RecipientProblem problem = sms::CheckRecipient(number);
  if (problem != sms::RecipientProblem::None) {
    Refuse(QStringLiteral("«%1» شماره همراه نیست: %2").arg(typed, RecipientProblemHint(problem)), number_);
    return false;
  }
  // Looked up in the same normalised form that Save passes to Add.
  if (ContactsDesk(journal_).Find(number)) {
    Refuse(QStringLiteral("شماره %1 در دفترچه هست؛ برای تغییر آن «ویرایش…» را بزنید")
               .arg(QString::fromStdString(number)),
           number_);
    return false;
  }
  return true;
}

void ContactEditDialog::Save() {
  try {
    const std::string number =
        editing_ ? editing_->number : sms::NormaliseRecipient(number_->text().trimmed().toStdString());
    // The number's problems are told before those of the fields and groups. An edited contact
    // skips the check, since its number is in the phone book already and would be refused.
    if (!editing_ && !NumberCanBeAdded(number)) return;
    const std::optional<ContactChange> change = Change();
    if (!change) return;
    ContactsDesk desk(journal_);
    // Set before accept, so SavedNumber is ready when the dialog's accepted signal goes out. If
    // Edit or Add throws, saved_ keeps its old value and the dialog stays open.
    saved_ = (editing_ ? desk.Edit(number, *change) : desk.Add(number, *change)).number;
    accept();
  } catch (const std::runtime_error& error) {  // the journal cannot be used, or the contact was removed meanwhile
    Refuse(QString::fromStdString(error.what()), number_);
  }
}
