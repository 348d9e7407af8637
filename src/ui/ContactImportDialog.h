// What «درون‌ریزی فهرست…» shows once a file is chosen: the list's first rows, the column of
// its numbers, for a workbook its sheet, the groups its contacts join and whether kept
// contacts take the list's names and fields. The phone book imports what it is accepted with.
#pragma once

#include <QDialog>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <smsdesk/ContactsDesk.h>
#include <smsdesk/RecipientTable.h>

class GroupChooser;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QTableWidget;

// The reader a file's name asks for: .xlsx, .csv, or a plain list.
smsdesk::sending::ListFormat ListFormatOf(const std::filesystem::path& file);

class ContactImportDialog final : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kPreviewRows = 20;

  // Reads the file (its first sheet). Throws smsdesk::sending::ListFileError when it cannot
  // be read, or when a workbook has no sheet that can.
  ContactImportDialog(const std::filesystem::path& file, const std::vector<std::string>& keptGroups,
                      const std::optional<std::string>& chosenGroup, QWidget* parent = nullptr);

  // The list as read from the chosen sheet.
  const smsdesk::sending::RecipientTable& Table() const { return table_; }
  // The numbers' column, groups, update and source, as contacts import takes them.
  smsdesk::sending::ImportOptions Options() const;

 private:
  // False, with the reason shown, when the sheet cannot be read.
  bool ReadSheet(const std::optional<std::string>& sheet);
  void ShowTable();
  void ShowChosenColumn();
  void ShowProblem(const QString& text);  // hidden when empty
  void Accept();

  std::filesystem::path file_;
  smsdesk::sending::RecipientTable table_;
  QString readProblem_;  // why the chosen sheet cannot be read
  QComboBox* sheet_ = nullptr;
  QComboBox* column_ = nullptr;
  QTableWidget* preview_ = nullptr;
  QLabel* rows_ = nullptr;
  QLabel* problem_ = nullptr;
  GroupChooser* groups_ = nullptr;
  QCheckBox* update_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
};
