// «افزودن مخاطب…» and «ویرایش…» of the phone book: a contact's number, name, fields (a
// two-column table of names and values) and groups. OK keeps it through ContactsDesk; what
// cannot be kept is said in Persian and the dialog stays open.
#pragma once

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

#include <smsdesk/ContactsDesk.h>
#include <smsdesk/SendJournal.h>

class Dialogs;
class GroupChooser;
class QLineEdit;
class QTableWidget;

class ContactEditDialog final : public QDialog {
  Q_OBJECT

 public:
  // Adds a new contact when editing is empty (in chosenGroup when one is given), otherwise
  // changes that contact, whose number stays. The journal must outlive the dialog.
  ContactEditDialog(smsdesk::sending::SendJournal& journal, Dialogs& dialogs, const std::vector<std::string>& keptGroups,
                    const std::optional<smsdesk::sending::Contact>& editing,
                    const std::optional<std::string>& chosenGroup, QWidget* parent = nullptr);

  // The number kept, once accepted.
  const std::string& SavedNumber() const { return saved_; }

 private:
  void AddFieldRow(const QString& name, const QString& value);
  // The change the dialog's boxes ask for, or nothing when they cannot be kept (said why).
  std::optional<smsdesk::sending::ContactChange> Change();
  bool NumberCanBeAdded(const std::string& number);
  void Save();
  void Refuse(const QString& text, QWidget* focus);

  smsdesk::sending::SendJournal& journal_;
  Dialogs& dialogs_;
  std::optional<smsdesk::sending::Contact> editing_;
  std::string saved_;
  QLineEdit* number_ = nullptr;
  QLineEdit* name_ = nullptr;
  QTableWidget* fields_ = nullptr;
  GroupChooser* groups_ = nullptr;
};
