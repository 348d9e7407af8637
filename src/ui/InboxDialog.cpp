#include "InboxDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "AccessibleTexts.h"
#include "DialogButton.h"
#include "InboxSync.h"
#include "InboxTexts.h"

namespace sending = smsdesk::sending;

namespace {

// Received lines stand at the right, where a right-to-left text starts, sent ones at the left,
// each under a heading that names it.
QListWidgetItem* ConversationItem(const sending::ConversationEntry& entry, const QPalette& palette) {
  auto* item = new QListWidgetItem(ConversationHeading(entry) + u'\n' + QString::fromStdString(entry.text));
  item->setTextAlignment((entry.received ? Qt::AlignLeading : Qt::AlignTrailing) | Qt::AlignVCenter);
  item->setData(Qt::UserRole, entry.received);
  if (!entry.received) item->setBackground(palette.alternateBase());
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return item;
}

}  // namespace

InboxDialog::InboxDialog(const std::filesystem::path& journalFolder, const std::string& endpoint,
                         const std::string& userName, InboxSync& sync, QWidget* parent)
    : QDialog(parent),
      sync_(sync),
      journal_(sending::SendJournal::Open(journalFolder)),
      desk_(journal_, {endpoint, userName, {}}) {
  setObjectName(QStringLiteral("dlgInbox"));
  setWindowTitle(QStringLiteral("پیام‌های دریافتی"));
  setLayoutDirection(Qt::RightToLeft);
  setAttribute(Qt::WA_WindowPropagation);

  search_ = new QLineEdit;
  search_->setObjectName(QStringLiteral("edInboxSearch"));
  search_->setPlaceholderText(QStringLiteral("جستجو در متن و شماره فرستنده"));
  search_->setClearButtonEnabled(true);
  unreadOnly_ = new QCheckBox(QStringLiteral("فقط خوانده‌نشده"));
  unreadOnly_->setObjectName(QStringLiteral("chkInboxUnreadOnly"));

  sorted_.setSourceModel(&messages_);
  sorted_.setSortRole(InboxTableModel::kSortRole);
  table_ = new QTableView;
  table_->setObjectName(QStringLiteral("tblInbox"));
  table_->setModel(&sorted_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setTabKeyNavigation(false);
  table_->setWordWrap(false);
  table_->setSortingEnabled(true);
  table_->sortByColumn(InboxTableModel::kReceived, Qt::DescendingOrder);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
  table_->horizontalHeader()->setStretchLastSection(true);

  conversation_ = new QListWidget;
  conversation_->setObjectName(QStringLiteral("lstConversation"));
  conversation_->setWordWrap(true);
  conversation_->setSpacing(2);
  conversation_->setSelectionMode(QAbstractItemView::SingleSelection);

  reply_ = DialogButton(QStringLiteral("پاسخ"), "btnInboxReply");
  markRead_ = DialogButton(QStringLiteral("علامت خوانده‌شده"), "btnInboxMarkRead");
  syncNow_ = DialogButton(QStringLiteral("همگام‌سازی"), "btnInboxSync");
  shown_ = new QLabel;
  shown_->setObjectName(QStringLiteral("lblInboxShown"));
  syncLine_ = new QLabel;
  syncLine_->setObjectName(QStringLiteral("lblInboxSync"));
  syncLine_->setWordWrap(true);
  syncLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* filters = new QHBoxLayout;
  filters->addWidget(search_, 1);
  filters->addWidget(unreadOnly_);
  auto* splitter = new QSplitter(Qt::Horizontal);
  splitter->addWidget(table_);
  splitter->addWidget(conversation_);
  splitter->setStretchFactor(0, 2);
  splitter->setStretchFactor(1, 1);
  splitter->setChildrenCollapsible(false);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(reply_);
  buttons->addWidget(markRead_);
  buttons->addWidget(syncNow_);
  buttons->addWidget(shown_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(filters);
  layout->addWidget(splitter, 1);
  layout->addLayout(buttons);
  layout->addWidget(syncLine_);
  NameControls(*this, InboxAccessibleTexts());

  connect(search_, &QLineEdit::textChanged, this, &InboxDialog::ShowMessages);
  connect(unreadOnly_, &QCheckBox::toggled, this, &InboxDialog::ShowMessages);
  connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &InboxDialog::ShowConversation);
  connect(reply_, &QAbstractButton::clicked, this, &InboxDialog::Reply);
  connect(markRead_, &QAbstractButton::clicked, this, &InboxDialog::MarkChosenRead);
  connect(syncNow_, &QAbstractButton::clicked, &sync_, &InboxSync::SyncNow);
  connect(&sync_, &InboxSync::changed, this, &InboxDialog::ShowSyncLine);
  connect(&sync_, &InboxSync::synced, this, &InboxDialog::ShowMessages);
  ShowMessages();
  ShowSyncLine();
  resize(980, 480);
  splitter->setSizes({640, 320});
  table_->setFocus();
}

InboxDialog::~InboxDialog() = default;

int InboxDialog::ChosenRow() const {
  const QModelIndex current = table_->currentIndex();
  return current.isValid() ? sorted_.mapToSource(current).row() : -1;
}

void InboxDialog::ShowMessages() {
  const int chosen = ChosenRow();
  const std::int32_t chosenId = chosen >= 0 ? messages_.At(chosen).messageId : 0;
  sending::InboxQuery query;
  query.unreadOnly = unreadOnly_->isChecked();
  if (!search_->text().trimmed().isEmpty()) query.search = search_->text().toStdString();
  std::vector<sending::ReceivedMessage> found;
  try {
    found = desk_.List(query);
    shown_->setText(QStringLiteral("%1 پیام").arg(found.size()));
  } catch (const sending::JournalError& error) {
    shown_->setText(QString::fromUtf8(error.what()));
  }
  shown_->setAccessibleDescription(shown_->text());
  messages_.Show(std::move(found));
  table_->resizeColumnsToContents();
  table_->setColumnWidth(InboxTableModel::kText, std::min(table_->columnWidth(InboxTableModel::kText), 220));
  if (messages_.rowCount() == 0) {
    ShowConversation();
    return;
  }
  const int row = std::max(0, messages_.RowOf(chosenId));
  Choose(sorted_.mapFromSource(messages_.index(row, InboxTableModel::kFrom)).row());
}

void InboxDialog::Choose(int viewRow) {
  table_->selectionModel()->setCurrentIndex(sorted_.index(viewRow, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void InboxDialog::ShowConversation() {
  conversation_->clear();
  const int row = ChosenRow();
  if (row < 0) return;
  try {
    for (const sending::ConversationEntry& entry : desk_.Conversation(messages_.At(row).from)) {
      conversation_->addItem(ConversationItem(entry, palette()));
    }
  } catch (const sending::JournalError& error) {
    conversation_->addItem(QString::fromUtf8(error.what()));
  }
  conversation_->scrollToBottom();
}

void InboxDialog::MarkChosenRead() {
  std::vector<std::int32_t> ids;
  for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
    ids.push_back(messages_.At(sorted_.mapToSource(index).row()).messageId);
  }
  if (ids.empty() && ChosenRow() >= 0) ids.push_back(messages_.At(ChosenRow()).messageId);
  if (ids.empty()) return;
  try {
    desk_.MarkRead(ids);
  } catch (const sending::JournalError& error) {
    shown_->setText(QString::fromUtf8(error.what()));
    return;
  }
  ShowMessages();
  sync_.CountUnread();
}

void InboxDialog::Reply() {
  const int row = ChosenRow();
  if (row >= 0) emit replyTo(QString::fromStdString(messages_.At(row).from));
}

void InboxDialog::ShowSyncLine() {
  // Named for what it is, it is read out as what it says.
  syncLine_->setText(sync_.Line());
  syncLine_->setAccessibleDescription(syncLine_->text());
  syncNow_->setEnabled(!sync_.Busy());
}
