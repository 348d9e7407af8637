// The account's received messages, as the store keeps them: a table on InboxTableModel that
// sorts by any column, filtered as the search is typed (Persian folded, as the store searches)
// and to the unread alone; beside it the conversation with the chosen row's number, what was
// sent and received in time order. «پاسخ» puts that number into the window's recipients,
// «علامت خوانده‌شده» marks the chosen rows read, «همگام‌سازی» syncs now through the window's
// InboxSync, whose line it shows. Not modal: the window takes clicks and keys meanwhile.
#pragma once

#include <QDialog>
#include <QSortFilterProxyModel>

#include <filesystem>
#include <string>

#include <smsdesk/InboxDesk.h>
#include <smsdesk/SendJournal.h>

#include "InboxTableModel.h"

class InboxSync;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;

class InboxDialog final : public QDialog {
  Q_OBJECT

 public:
  // Throws smsdesk::sending::JournalError when the journal cannot be opened. The messages of
  // one account: the service's endpoint and the user name.
  InboxDialog(const std::filesystem::path& journalFolder, const std::string& endpoint, const std::string& userName,
              InboxSync& sync, QWidget* parent = nullptr);
  ~InboxDialog() override;

  // Reads the store again, as the search and the check box filter it; the chosen message
  // stays chosen while it is shown.
  void ShowMessages();
  // The row of the table as it is sorted now, alone: its conversation is shown.
  void Choose(int viewRow);
  void MarkChosenRead();
  void Reply();

 signals:
  // «پاسخ»: the chosen message's sender.
  void replyTo(const QString& number);

 private:
  void ShowConversation();
  void ShowSyncLine();
  int ChosenRow() const;  // in the model; -1 without one

  InboxSync& sync_;
  smsdesk::sending::SendJournal journal_;
  smsdesk::sending::InboxDesk desk_;
  InboxTableModel messages_;
  QSortFilterProxyModel sorted_;
  QLineEdit* search_ = nullptr;
  QCheckBox* unreadOnly_ = nullptr;
  QTableView* table_ = nullptr;
  QListWidget* conversation_ = nullptr;
  QPushButton* reply_ = nullptr;
  QPushButton* markRead_ = nullptr;
  QPushButton* syncNow_ = nullptr;
  QLabel* shown_ = nullptr;
  QLabel* syncLine_ = nullptr;
};
