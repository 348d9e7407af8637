#include "RecipientsListBox.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStringDecoder>
#include <QStyledItemDelegate>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FixedColours.h"
#include "HintTexts.h"
#include "RecipientList.h"

namespace {

// A list of numbers is far smaller; anything bigger is not what the user meant to drop.
constexpr qint64 kMaxDroppedFileBytes = 1024 * 1024;

bool IsDroppableFile(const QUrl& url) {
  const QFileInfo file(url.toLocalFile());
  return url.isLocalFile() && file.isFile() && file.size() <= kMaxDroppedFileBytes;
}

bool HoldsDroppableText(const QMimeData& data) {
  // URLs are looked at first, because a drag of files can carry their paths as text too, and those
  // are not the numbers. One unsuitable file refuses the whole drop.
  if (data.hasUrls()) {
    const QList<QUrl> urls = data.urls();
    return std::all_of(urls.begin(), urls.end(), IsDroppableFile);
  }
  return data.hasText();
}

// UTF-8 unless the file starts with a byte order mark; a file holding a NUL byte is
// not text and gives nothing.
QString ReadTextFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.read(kMaxDroppedFileBytes);
  const auto encoding = QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8);
  // Only UTF-8 is tested for zero bytes, since they are normal in the wider encodings: "1" is the
  // bytes 31 00 in little-endian UTF-16.
  if (encoding == QStringConverter::Utf8 && bytes.contains('\0')) return {};
  QStringDecoder decode(encoding);
  return decode(bytes);
}

QString DroppedText(const QMimeData& data) {
  if (!data.hasUrls()) return data.text();
  QString text;
  for (const QUrl& url : data.urls()) {
    // The line break keeps the end of one file apart from the start of the next; without it "12"
    // and "34" would read as 1234. A file that cannot be read adds just an empty line.
    text += ReadTextFile(url.toLocalFile()) + u'\n';
  }
  return text;
}

bool IsWrong(const QString& row) {
  return sms::CheckRecipient(row.toStdString()) != sms::RecipientProblem::None;
}

// The mobile number a wrong row becomes as a paste reads it, or nothing.
std::optional<QString> Mended(const QString& row) {
  if (!IsWrong(row)) return std::nullopt;
  const std::string number = sms::NormaliseRecipient(row.toStdString());
  if (sms::CheckRecipient(number) != sms::RecipientProblem::None) return std::nullopt;
  return QString::fromStdString(number);
}

// Numbers are written left to right; in a right-to-left window "+98 912 765 4321" would
// read as another number. Rows are as high as the list says, or as their font.
class LeftToRightRows final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  int rowHeight = 0;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QSize natural = QStyledItemDelegate::sizeHint(option, index);
    return rowHeight > 0 ? QSize(natural.width(), rowHeight) : natural;
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->direction = Qt::LeftToRight;
    option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
  }
};

}  // namespace

RecipientsListBox::RecipientsListBox(QWidget* parent) : QListWidget(parent) {
  setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DropOnly);
  rows_ = new LeftToRightRows(this);
  setItemDelegate(rows_);
  connect(model(), &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int first, int last) { MarkRows(first, last); });
  connect(model(), &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
            MarkRows(topLeft.row(), bottomRight.row());
          });
}

// The model can outlive this class's own part while the base class is taken down, and a late
// signal would then call MarkRows on an object that is partly gone.
RecipientsListBox::~RecipientsListBox() { disconnect(model(), nullptr, this, nullptr); }

QStringList RecipientsListBox::Rows() const {
  QStringList rows;
  for (int row = 0; row < count(); ++row) {
    rows << item(row)->text();
  }
  return rows;
}

void RecipientsListBox::AddNumbersFrom(const QString& text) {
  std::vector<std::string> existing;
  for (const QString& row : Rows()) {
    existing.push_back(row.toStdString());
  }
  QStringList added;
  for (const sms::RecipientRow& row : sms::ReadPastedRecipients(text.toStdString(), existing).added) {
    added << QString::fromStdString(row.number);
  }
  addItems(added);  // one insertion, so a long list is counted once, not once per row
}

void RecipientsListBox::RemoveSelectedRows() {
  // From the bottom up, so the rows still to go keep their numbers.
  QList<int> rows;
  for (const QModelIndex& index : selectionModel()->selectedIndexes()) rows << index.row();
  std::sort(rows.begin(), rows.end(), std::greater<>());
  for (const int row : rows) delete takeItem(row);
  ForgetSelection();
}

void RecipientsListBox::RemoveAllRows() {
  clear();
  ForgetSelection();
}

void RecipientsListBox::RemoveWrongRows() {
  for (int row = count() - 1; row >= 0; --row) {
    if (IsWrong(item(row)->text())) {
      delete takeItem(row);
    }
  }
  ForgetSelection();
}

void RecipientsListBox::SetRowHeight(int pixels) {
  static_cast<LeftToRightRows*>(rows_)->rowHeight = pixels;
  doItemsLayout();
}

int RecipientsListBox::MendableRows() const {
  const QStringList rows = Rows();
  return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const QString& row) { return Mended(row).has_value(); }));
}

int RecipientsListBox::MendRows() {
  QStringList rows = Rows();
  int mended = 0;
  for (int row = count() - 1; row >= 0; --row) {
    const std::optional<QString> number = Mended(rows[row]);
    if (!number) continue;
    ++mended;
    rows[row].clear();  // this row is no longer the number it was
    if (rows.contains(*number)) {
      delete takeItem(row);
      rows.removeAt(row);
    } else {
      item(row)->setText(*number);
      rows[row] = *number;
    }
  }
  ForgetSelection();
  return mended;
}

// Qt would select the next row, which a second press would then delete unasked.
void RecipientsListBox::ForgetSelection() {
  setCurrentRow(-1);
  clearSelection();
}

// Every row is checked as it stands, however it came into the list.
void RecipientsListBox::MarkRows(int first, int last) {
  const QBrush warning(WarningColourOn(palette().color(QPalette::Base)));
  for (int row = first; row <= last; ++row) {
    QListWidgetItem* entry = item(row);
    if (!entry) continue;
    const QString hint = RecipientProblemHint(sms::CheckRecipient(entry->text().toStdString()));
    const QVariant colour = hint.isEmpty() ? QVariant() : QVariant(warning);
    // Setting only what changed keeps the dataChanged signal from coming back forever.
    if (entry->toolTip() != hint) entry->setToolTip(hint);
    if (entry->data(Qt::ForegroundRole) != colour) entry->setData(Qt::ForegroundRole, colour);
  }
}

void RecipientsListBox::changeEvent(QEvent* event) {
  QListWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) MarkRows(0, count() - 1);
}

void RecipientsListBox::PasteClipboard() {
  AddNumbersFrom(QApplication::clipboard()->text());
}

void RecipientsListBox::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Paste)) {
    PasteClipboard();
  } else if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
    RemoveSelectedRows();
  } else if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
    emit addRequested();
  } else {
    QListWidget::keyPressEvent(event);
  }
}

void RecipientsListBox::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* paste = menu.addAction(PasteMenuText(), this, &RecipientsListBox::PasteClipboard);
  paste->setShortcut(QKeySequence::Paste);
  paste->setEnabled(!QApplication::clipboard()->text().isEmpty());
  QAction* remove = menu.addAction(DeleteMenuText(), this, &RecipientsListBox::RemoveSelectedRows);
  remove->setShortcut(QKeySequence(Qt::Key_Delete));
  remove->setEnabled(!selectedItems().isEmpty());
  QAction* removeAll = menu.addAction(ClearAllMenuText(), this, &RecipientsListBox::RemoveAllRows);
  removeAll->setEnabled(count() > 0);
  const QStringList rows = Rows();
  QAction* removeWrong =
      menu.addAction(RemoveWrongRowsMenuText(), this, &RecipientsListBox::RemoveWrongRows);
  removeWrong->setEnabled(std::any_of(rows.begin(), rows.end(), IsWrong));
  QAction* mend = menu.addAction(MendRowsMenuText(), this, &RecipientsListBox::MendRows);
  mend->setEnabled(MendableRows() > 0);
  menu.exec(event->globalPos());
}

void RecipientsListBox::dragEnterEvent(QDragEnterEvent* event) {
  if (HoldsDroppableText(*event->mimeData())) event->acceptProposedAction();
}

// Needed beside dragEnterEvent: the base class would judge each move by the item formats its model
// takes, and so refuse files and plain text.
void RecipientsListBox::dragMoveEvent(QDragMoveEvent* event) {
  if (HoldsDroppableText(*event->mimeData())) event->acceptProposedAction();
}

void RecipientsListBox::dropEvent(QDropEvent* event) {
  if (!HoldsDroppableText(*event->mimeData())) return;
  AddNumbersFrom(DroppedText(*event->mimeData()));
  event->acceptProposedAction();
}

// A list without rows has no current row to draw the focus on: the empty list gets it.
void RecipientsListBox::paintEvent(QPaintEvent* event) {
  QListWidget::paintEvent(event);
  if (!hasFocus() || count() > 0) return;
  QPainter painter(viewport());
  QStyleOptionFocusRect option;
  option.initFrom(viewport());
  option.rect = viewport()->rect().adjusted(1, 1, -1, -1);
  option.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
  option.backgroundColor = palette().color(QPalette::Base);
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}
