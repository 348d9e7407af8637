// The phone book «دفترچه تلفن»: a non-modal dialog over the contacts kept in the send
// journal's file, the groups on one side and the contacts' table on the other, found as
// people type; import (with a preview) and export of lists, adding, editing and removing
// contacts, making, renaming and removing groups, and handing the chosen numbers to the main
// window's recipients or a group to a campaign.
#pragma once

#include <QDialog>
#include <QStringList>

#include <filesystem>
#include <memory>

#include <smsdesk/ContactsDesk.h>
#include <smsdesk/SendJournal.h>

#include "ContactTableModel.h"

class ContactImportDialog;
class Dialogs;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;

class PhoneBookDialog final : public QDialog {
  Q_OBJECT

 public:
  // Opens a connection of its own to the journal of stateFolder. Throws
  // smsdesk::sending::JournalError.
  PhoneBookDialog(const std::filesystem::path& stateFolder, Dialogs& dialogs, QWidget* parent = nullptr);
  ~PhoneBookDialog() override;

  // Reads the contacts and groups again, keeping the chosen group and the search.
  void Reload();

 signals:
  // «افزودن به گیرندگان»: the chosen contacts' numbers (every one shown when none is chosen).
  void numbersChosen(const QStringList& numbers);
  // «ارسال به گروه…»: a campaign to the contacts of the chosen group.
  void campaignToGroupAsked(const QString& group);

 private:
  std::vector<smsdesk::sending::Contact> ShownContacts(bool chosenOnly) const;
  std::optional<std::string> ChosenGroup() const;
  std::vector<std::string> GroupNames() const;
  std::optional<smsdesk::sending::Contact> CurrentContact() const;
  // Reads again, with group chosen (every contact when it is not there) and number current.
  void ShowAgain(const std::optional<std::string>& group, const std::string& number = {});
  bool eventFilter(QObject* watched, QEvent* event) override;
  void ImportFile();
  void ImportFrom(const ContactImportDialog& preview);
  void OpenContact(bool adding);
  void NewGroup();
  void RenameGroup();
  void RemoveGroup();
  // A group's name typed, or nothing when cancelled, blank, unchanged or refused (said why).
  std::optional<std::string> TypedGroupName(const QString& caption, const QString& prompt, const QString& start);
  void ShowGroupButtons();
  void ExportFile();
  void RemoveChosen();
  void ShowCount();

  Dialogs& dialogs_;
  smsdesk::sending::SendJournal journal_;
  ContactTableModel contacts_;
  ContactFilterModel filter_;
  QListWidget* groups_ = nullptr;
  QLineEdit* search_ = nullptr;
  QTableView* table_ = nullptr;
  QLabel* count_ = nullptr;
  QPushButton* renameGroup_ = nullptr;
  QPushButton* removeGroup_ = nullptr;
  QPushButton* sendToGroup_ = nullptr;
};
