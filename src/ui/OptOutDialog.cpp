#include "OptOutDialog.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <vector>

#include <smsdesk/RecipientTable.h>

#include "AccessibleTexts.h"
#include "AsciiDigitsValidator.h"
#include "DialogButton.h"
#include "Dialogs.h"
#include "HintTexts.h"
#include "RecipientList.h"

namespace sending = smsdesk::sending;

namespace {

sending::ListFormat ListFormatOf(const QString& file) {
  const QString suffix = QFileInfo(file).suffix().toLower();
  if (suffix == QStringLiteral("csv")) return sending::ListFormat::Csv;
  if (suffix == QStringLiteral("xlsx")) return sending::ListFormat::Xlsx;
  return sending::ListFormat::PlainText;
}

}  // namespace

OptOutDialog::OptOutDialog(const std::filesystem::path& journalFolder, const std::string& endpoint,
                           const std::string& userName, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent),
      dialogs_(dialogs),
      journal_(sending::SendJournal::Open(journalFolder)),
      desk_(journal_, {endpoint, userName, {}}) {
  setObjectName(QStringLiteral("dlgOptOut"));
  setWindowTitle(QStringLiteral("فهرست لغو اشتراک"));
  setLayoutDirection(Qt::RightToLeft);
  setAttribute(Qt::WA_WindowPropagation);

  list_ = new QListView;
  list_->setObjectName(QStringLiteral("lstOptOuts"));
  list_->setModel(&numbers_);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setLayoutDirection(Qt::LeftToRight);  // numbers read left to right
  list_->installEventFilter(this);
  count_ = new QLabel;
  count_->setObjectName(QStringLiteral("lblOptOutCount"));
  number_ = new QLineEdit;
  number_->setObjectName(QStringLiteral("edOptOutNumber"));
  number_->setLayoutDirection(Qt::LeftToRight);
  number_->setValidator(new AsciiDigitsValidator(number_));
  number_->setPlaceholderText(QStringLiteral("09121234567"));
  add_ = DialogButton(QStringLiteral("افزودن"), "btnOptOutAdd");
  remove_ = DialogButton(QStringLiteral("برداشتن برگزیده‌ها"), "btnOptOutRemove");
  import_ = DialogButton(QStringLiteral("از فایل…"), "btnOptOutImport");
  line_ = new QLabel;
  line_->setObjectName(QStringLiteral("lblOptOutLine"));
  line_->setWordWrap(true);

  auto* adding = new QHBoxLayout;
  adding->addWidget(number_, 1);
  adding->addWidget(add_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(remove_);
  buttons->addWidget(import_);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(count_);
  layout->addWidget(list_, 1);
  layout->addLayout(adding);
  layout->addLayout(buttons);
  layout->addWidget(line_);
  NameControls(*this, OptOutAccessibleTexts());

  connect(add_, &QAbstractButton::clicked, this, &OptOutDialog::AddTyped);
  connect(number_, &QLineEdit::returnPressed, this, &OptOutDialog::AddTyped);
  connect(remove_, &QAbstractButton::clicked, this, &OptOutDialog::RemoveSelected);
  connect(import_, &QAbstractButton::clicked, this, &OptOutDialog::Import);
  ShowNumbers();
  resize(360, 420);
  number_->setFocus();
}

OptOutDialog::~OptOutDialog() = default;

void OptOutDialog::ShowNumbers() {
  QStringList numbers;
  try {
    for (const std::string& number : desk_.OptOuts()) numbers << QString::fromStdString(number);
  } catch (const sending::JournalError& error) {
    line_->setText(QString::fromUtf8(error.what()));
  }
  numbers_.setStringList(numbers);
  count_->setText(OptOutCountText(static_cast<std::size_t>(numbers.size())));
}

// A mistyped number would be stored while the one meant is still sent to: only a number
// that reads as a mobile number goes in.
void OptOutDialog::AddTyped() {
  const QString typed = number_->text().trimmed();
  if (typed.isEmpty()) return;
  const std::string number = sms::NormaliseRecipient(typed.toStdString());
  if (sms::CheckRecipient(number) != sms::RecipientProblem::None) {
    dialogs_.ShowMessage(NotAMobileNumberText(typed));
    number_->setFocus();
    number_->selectAll();
    return;
  }
  try {
    desk_.AddOptOuts({number});
    line_->clear();
  } catch (const sending::JournalError& error) {
    dialogs_.ShowMessage(QString::fromUtf8(error.what()));
  }
  number_->clear();
  ShowNumbers();
  const QModelIndexList found = numbers_.match(numbers_.index(0), Qt::DisplayRole, QString::fromStdString(number), 1,
                                               Qt::MatchExactly);
  if (!found.isEmpty()) list_->setCurrentIndex(found.front());
}

// Any entry may go, whatever its shape.
void OptOutDialog::RemoveSelected() {
  std::vector<std::string> numbers;
  for (const QModelIndex& index : list_->selectionModel()->selectedIndexes()) {
    numbers.push_back(index.data().toString().toStdString());
  }
  if (numbers.empty()) return;
  try {
    desk_.RemoveOptOuts(numbers);
    line_->clear();
  } catch (const sending::JournalError& error) {
    dialogs_.ShowMessage(QString::fromUtf8(error.what()));
  }
  ShowNumbers();
}

void OptOutDialog::Import() {
  const QString file = dialogs_.OpenFile(QStringLiteral("فایل شماره‌های لغو اشتراک"),
                                         QStringLiteral("فهرست (*.txt *.csv *.xlsx);;همه فایل‌ها (*)"));
  if (file.isEmpty()) return;
  try {
    const std::string name = file.toStdString();
    const sending::RecipientTable table = sending::ReadListFile(name, ListFormatOf(file));
    const std::size_t column = sending::NumberColumn(table, std::nullopt, name);
    std::vector<std::string> numbers;
    std::size_t invalid = 0;
    for (const sending::TableRow& row : table.rows) {
      if (column >= row.cells.size()) continue;
      std::string number = sms::NormaliseRecipient(row.cells[column]);
      if (sms::CheckRecipient(number) != sms::RecipientProblem::None) {
        ++invalid;
      } else if (std::find(numbers.begin(), numbers.end(), number) == numbers.end()) {
        numbers.push_back(std::move(number));
      }
    }
    desk_.AddOptOuts(numbers);
    line_->setText(OptOutImportedText(numbers.size(), invalid));
  } catch (const std::exception& error) {  // a list that cannot be read, or the journal
    dialogs_.ShowMessage(QString::fromUtf8(error.what()));
  }
  ShowNumbers();
}

bool OptOutDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    RemoveSelected();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void OptOutDialog::keyPressEvent(QKeyEvent* event) {
  // Enter in the number box adds it; it never closes the dialog.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !qobject_cast<QPushButton*>(focusWidget())) {
    return;
  }
  QDialog::keyPressEvent(event);
}
