// The phone book «دفترچه تلفن»: a non-modal dialog over the contacts kept in the send
// journal's file, the groups on one side and the contacts' table on the other, found as
// people type; import and export of lists, removing contacts, and handing the chosen numbers
// to the main window's recipients.
#pragma once

#include <QDialog>
#include <QStringList>

#include <filesystem>
#include <memory>

#include <smsdesk/ContactsDesk.h>
#include <smsdesk/SendJournal.h>

#include "ContactTableModel.h"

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

 private:
  std::vector<smsdesk::sending::Contact> ShownContacts(bool chosenOnly) const;
  std::optional<std::string> ChosenGroup() const;
  void ImportFile();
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
};
