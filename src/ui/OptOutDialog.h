// The opt-out list that campaigns leave out, kept in the send journal: the numbers it holds,
// a number typed and added (read as a paste reads it, and refused unless it then is a mobile
// number), the selected numbers taken off, and the numbers of a list file (plain text, CSV or
// XLSX) added at once. Not modal: the window takes clicks and keys while it is open.
#pragma once

#include <QDialog>
#include <QStringListModel>

#include <filesystem>
#include <string>

#include <smsdesk/SendJournal.h>
#include <smsdesk/SendingDesk.h>

class Dialogs;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

class OptOutDialog final : public QDialog {
  Q_OBJECT

 public:
  // Throws smsdesk::sending::JournalError when the journal cannot be opened.
  // The list of one account: the service's endpoint and the user name, as campaigns are made for.
  OptOutDialog(const std::filesystem::path& journalFolder, const std::string& endpoint, const std::string& userName,
               Dialogs& dialogs, QWidget* parent = nullptr);
  ~OptOutDialog() override;

  void AddTyped();
  void RemoveSelected();
  void Import();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;  // Delete on the list
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ShowNumbers();

  Dialogs& dialogs_;
  smsdesk::sending::SendJournal journal_;
  smsdesk::sending::SendingDesk desk_;
  QStringListModel numbers_;
  QListView* list_ = nullptr;
  QLabel* count_ = nullptr;
  QLineEdit* number_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* remove_ = nullptr;
  QPushButton* import_ = nullptr;
  QLabel* line_ = nullptr;
};
