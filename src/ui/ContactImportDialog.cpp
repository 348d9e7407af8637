/*
 * Shows the first rows of a list file and lets the user pick the sheet, the column of numbers and
 * the groups; it imports nothing itself, and Options hands the choices over. Reading fills table_,
 * ShowTable rebuilds the preview and the column box from it, and ShowChosenColumn sets the OK
 * button and the problem line. A choice in the column box moves the preview, and a click in the
 * preview can set the box. readProblem_ has to be set before ShowTable runs, as it decides whether
 * OK may be pressed.
 */
#include "ContactImportDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

#include "GroupChooser.h"
#include "NamedControls.h"

namespace {

using namespace smsdesk::sending;

// Index 2 with a missing or blank header is titled as column 3.
QString ColumnTitle(const RecipientTable& table, std::size_t column) {
  const QString name = column < table.header.size() ? QString::fromStdString(table.header[column]).trimmed() : QString();
  return name.isEmpty() ? QStringLiteral("ستون %1").arg(column + 1) : name;
}

// Rows may be wider than the header: a header of 2 and a row of 4 cells give 4. The least is 1, so
// a caller has to rule out an empty table itself, as ShowTable does.
std::size_t ColumnCount(const RecipientTable& table) {
  std::size_t columns = std::max<std::size_t>(table.header.size(), 1);
  for (const TableRow& row : table.rows) columns = std::max(columns, row.cells.size());
  return columns;
}

}  // namespace

ListFormat ListFormatOf(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF, and a non-ASCII byte is negative where char is signed.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".xlsx") return ListFormat::Xlsx;
  if (extension == ".csv") return ListFormat::Csv;
  return ListFormat::PlainText;
}

ContactImportDialog::ContactImportDialog(const std::filesystem::path& file, const std::vector<std::string>& keptGroups,
                                         const std::optional<std::string>& chosenGroup, QWidget* parent)
    : QDialog(parent), file_(file) {
  setWindowTitle(QStringLiteral("درون‌ریزی فهرست"));
  setObjectName(QStringLiteral("ContactImportDialog"));
  setLayoutDirection(Qt::RightToLeft);
  setModal(true);
  resize(720, 520);

  std::vector<std::string> sheets;
  // Only a workbook has sheets; for other formats the list stays empty and the sheet box is hidden
  // below.
  if (ListFormatOf(file) == ListFormat::Xlsx) sheets = ListFileSheets(file);

  auto* fileName = NamedLabel(QString::fromStdString(file.filename().string()), this);
  fileName->setObjectName(QStringLiteral("lblImportFile"));

  sheet_ = new QComboBox(this);
  sheet_->setObjectName(QStringLiteral("cbSheet"));
  sheet_->setAccessibleName(QStringLiteral("برگه کارپوشه"));
  for (const std::string& name : sheets) sheet_->addItem(QString::fromStdString(name));
  auto* sheetLabel = NamedLabel(QStringLiteral("برگه:"), this);
  sheetLabel->setBuddy(sheet_);

  column_ = new QComboBox(this);
  column_->setObjectName(QStringLiteral("cbNumberColumn"));
  column_->setAccessibleName(QStringLiteral("ستون شماره‌ها"));
  auto* columnLabel = NamedLabel(QStringLiteral("ستون شماره‌ها:"), this);
  columnLabel->setBuddy(column_);

  preview_ = new QTableWidget(this);
  preview_->setObjectName(QStringLiteral("tblPreview"));
  preview_->setAccessibleName(QStringLiteral("ردیف‌های نخست فهرست"));
  preview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A column clicked in the preview is the numbers' column.
  preview_->setSelectionMode(QAbstractItemView::SingleSelection);
  preview_->setSelectionBehavior(QAbstractItemView::SelectColumns);
  preview_->horizontalHeader()->setStretchLastSection(true);

  rows_ = NamedLabel(QString(), this);
  rows_->setObjectName(QStringLiteral("lblPreviewRows"));
  problem_ = NamedLabel(QString(), this);
  problem_->setObjectName(QStringLiteral("lblImportProblem"));
  problem_->setWordWrap(true);
  ShowProblem(QString());

  std::vector<std::string> checked;
  if (chosenGroup) checked.push_back(*chosenGroup);
  groups_ = new GroupChooser(keptGroups, checked, this);
  groups_->setObjectName(QStringLiteral("importGroups"));
  groups_->setMaximumWidth(200);
  auto* groupsLabel = NamedLabel(QStringLiteral("افزودن به گروه‌ها:"), this);

  update_ = new QCheckBox(QStringLiteral("به‌روزرسانی نام و ستون‌ها"), this);
  update_->setObjectName(QStringLiteral("chkUpdate"));
  update_->setAccessibleName(QStringLiteral("به‌روزرسانی نام و ستون‌ها"));
  update_->setAccessibleDescription(
      QStringLiteral("مخاطبانی که در دفترچه هستند نام و ستون‌های فهرست را بگیرند"));

  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons_->button(QDialogButtonBox::Ok)->setText(QStringLiteral("درون‌ریزی"));
  buttons_->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnImportOk"));
  buttons_->button(QDialogButtonBox::Ok)->setAccessibleName(QStringLiteral("درون‌ریزی فهرست"));
  buttons_->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("انصراف"));
  buttons_->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnImportCancel"));
  buttons_->button(QDialogButtonBox::Cancel)->setAccessibleName(QStringLiteral("انصراف از درون‌ریزی"));

  auto* choices = new QFormLayout;
  choices->addRow(NamedLabel(QStringLiteral("پرونده:"), this), fileName);
  choices->addRow(sheetLabel, sheet_);
  choices->addRow(columnLabel, column_);
  const bool severalSheets = sheets.size() > 1;
  sheetLabel->setVisible(severalSheets);
  sheet_->setVisible(severalSheets);
  auto* left = new QVBoxLayout;
  left->addWidget(groupsLabel);
  left->addWidget(groups_, 1);
  left->addWidget(update_);
  auto* middle = new QVBoxLayout;
  middle->addLayout(choices);
  middle->addWidget(preview_, 1);
  middle->addWidget(rows_);
  middle->addWidget(problem_);
  auto* body = new QHBoxLayout;
  body->addLayout(middle, 1);
  body->addLayout(left);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body, 1);
  layout->addWidget(buttons_);

  // A workbook whose first sheet cannot be read may still have one that can.
  const std::optional<std::string> first = sheets.empty() ? std::nullopt : std::optional<std::string>(sheets.front());
  // With several sheets a failed read is shown in the dialog, so another can be picked. With one
  // or none there is nothing else to try, and the ListFileError leaves the constructor for the
  // caller to handle.
  if (severalSheets) {
    ReadSheet(first);
  } else {
    table_ = ReadListFile(file_, ListFormatOf(file_), ListLayout{first, std::nullopt, std::nullopt});
    ShowTable();
  }

  // Connected after the boxes are filled and the first sheet is read; earlier, adding the sheet
  // names would already have set off a read.
  connect(sheet_, &QComboBox::currentTextChanged, this, [this](const QString& name) { ReadSheet(name.toStdString()); });
  connect(column_, &QComboBox::currentIndexChanged, this, &ContactImportDialog::ShowChosenColumn);
  connect(preview_, &QTableWidget::currentCellChanged, this, [this](int, int column) {
    // The preview can be wider than the box: with a header of 3 and a row of 5 cells, a click on
    // the fourth column leaves the choice as it was.
    if (column >= 0 && column < column_->count()) column_->setCurrentIndex(column);
  });
  connect(buttons_, &QDialogButtonBox::accepted, this, &ContactImportDialog::Accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool ContactImportDialog::ReadSheet(const std::optional<std::string>& sheet) {
  try {
    table_ = ReadListFile(file_, ListFormatOf(file_), ListLayout{sheet, std::nullopt, std::nullopt});
    readProblem_.clear();
  } catch (const ListFileError& error) {
    // Emptied so that the rows of the sheet read before do not stay beside this one's problem.
    table_ = {};
    readProblem_ = QString::fromStdString(error.what());
  }
  ShowTable();
  return readProblem_.isEmpty();
}

void ContactImportDialog::ShowProblem(const QString& text) {
  problem_->setText(text);
  problem_->setAccessibleName(text.isEmpty() ? QStringLiteral("درون‌ریزی") : text);
  problem_->setVisible(!text.isEmpty());
}

void ContactImportDialog::ShowTable() {
  // Both widgets are rebuilt here, and their signals could run ShowChosenColumn on half-filled
  // ones; the call at the end does it once instead.
  const QSignalBlocker quietTable(preview_);
  const QSignalBlocker quiet(column_);
  // ColumnCount gives at least 1, so a table with nothing in it is set to 0 here.
  const std::size_t columns = table_.header.empty() && table_.rows.empty() ? 0 : ColumnCount(table_);
  const int shown = static_cast<int>(std::min<std::size_t>(table_.rows.size(), kPreviewRows));
  preview_->clear();
  preview_->setColumnCount(static_cast<int>(columns));
  preview_->setRowCount(shown);
  QStringList titles;
  for (std::size_t column = 0; column < columns; ++column) titles << ColumnTitle(table_, column);
  preview_->setHorizontalHeaderLabels(titles);
  for (int row = 0; row < shown; ++row) {
    const TableRow& read = table_.rows[static_cast<std::size_t>(row)];
    // The file's own row number, as a refusal names it.
    preview_->setVerticalHeaderItem(row, new QTableWidgetItem(QString::number(read.row)));
    for (std::size_t column = 0; column < read.cells.size(); ++column) {
      preview_->setItem(row, static_cast<int>(column), new QTableWidgetItem(QString::fromStdString(read.cells[column])));
    }
  }
  rows_->setText(QStringLiteral("%1 ردیف در فهرست؛ %2 ردیف نخست نشان داده شده").arg(table_.rows.size()).arg(shown));
  rows_->setAccessibleName(rows_->text());

  column_->clear();
  // A plain list is one column of numbers; a table's is the header's.
  const std::size_t choices = table_.header.empty() ? std::min<std::size_t>(columns, 1) : table_.header.size();
  // Without a header, rows of 3 cells still offer 1 choice; with a header of 3 and rows of 5, the
  // box offers 3 while the preview shows 5.
  for (std::size_t column = 0; column < choices; ++column) column_->addItem(ColumnTitle(table_, column));
  column_->setEnabled(!table_.header.empty());
  int found = -1;
  try {
    // The result is used as the box's index as it is, counted from 0. When NumberColumn throws,
    // found stays -1, which leaves the box without a choice and OK disabled.
    if (choices > 0) found = static_cast<int>(NumberColumn(table_, std::nullopt, file_.string()));
  } catch (const ListFileError&) {  // no column holds mostly numbers: one is to be chosen
  }
  column_->setCurrentIndex(found);
  ShowChosenColumn();
}

void ContactImportDialog::ShowChosenColumn() {
  const int column = column_->currentIndex();
  buttons_->button(QDialogButtonBox::Ok)->setEnabled(readProblem_.isEmpty() && column >= 0);
  // Moves the preview only when it stands on another column, so that a cell clicked in a lower row
  // stays current instead of jumping to the first row.
  if (column >= 0 && preview_->currentColumn() != column) preview_->setCurrentCell(0, column);
  // The first cause wins: an unreadable sheet also leaves the box empty and without a choice, so
  // its own message has to be tested before the other two.
  if (!readProblem_.isEmpty()) {
    ShowProblem(readProblem_);
  } else if (column_->count() == 0) {
    ShowProblem(QStringLiteral("فهرست ردیفی ندارد"));
  } else if (column < 0) {
    ShowProblem(QStringLiteral("هیچ ستونی بیشتر شماره همراه ندارد؛ ستون شماره‌ها را برگزینید"));
  } else {
    ShowProblem(QString());
  }
}

ImportOptions ContactImportDialog::Options() const {
  ImportOptions options;
  // By position: the header's names may repeat, and a position names the column shown.
  if (!table_.header.empty() && column_->currentIndex() >= 0) options.column = std::to_string(column_->currentIndex() + 1);
  options.groups = groups_->Chosen();
  options.update = update_->isChecked();
  options.source = file_.filename().string();
  return options;
}

void ContactImportDialog::Accept() {
  // A group problem keeps the dialog open. The column needs no test here, as OK is enabled only
  // when one is chosen.
  if (const std::optional<QString> problem = groups_->Problem()) {
    ShowProblem(*problem);
    groups_->setFocus();
    return;
  }
  accept();
}
