// The groups a contact (or an imported list) joins: the kept groups as a checkable list and a
// box for a new group's name. Shared by the phone book's edit and import dialogs.
#pragma once

#include <QString>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;

// Why name cannot be a group's, in Persian; nothing when it can. A group's name is not blank
// and holds no ";" (the separator of an exported list's groups column).
std::optional<QString> GroupNameProblem(const QString& name);

class GroupChooser final : public QWidget {
  Q_OBJECT

 public:
  GroupChooser(const std::vector<std::string>& kept, const std::vector<std::string>& checked,
               QWidget* parent = nullptr);

  // The checked groups in the list's order, then the one typed (trimmed) when it is new.
  std::vector<std::string> Chosen() const;
  // What is wrong with the typed name; nothing when it is blank or a group's name.
  std::optional<QString> Problem() const;
  QLineEdit* NewGroupBox() const { return newGroup_; }

 private:
  QListWidget* list_ = nullptr;
  QLineEdit* newGroup_ = nullptr;
};
