#include "GroupChooser.h"

#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

std::optional<QString> GroupNameProblem(const QString& name) {
  if (name.trimmed().isEmpty()) return QStringLiteral("نام گروه خالی است");
  if (name.contains(u';')) return QStringLiteral("نام گروه «%1» نمی‌تواند «;» داشته باشد").arg(name.trimmed());
  return std::nullopt;
}

GroupChooser::GroupChooser(const std::vector<std::string>& kept, const std::vector<std::string>& checked,
                           QWidget* parent)
    : QWidget(parent) {
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("lstChosenGroups"));
  list_->setAccessibleName(QStringLiteral("گروه‌های برگزیده"));
  for (const std::string& name : kept) {
    auto* item = new QListWidgetItem(QString::fromStdString(name), list_);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    const bool on = std::find(checked.begin(), checked.end(), name) != checked.end();
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }
  newGroup_ = new QLineEdit(this);
  newGroup_->setObjectName(QStringLiteral("edNewGroup"));
  newGroup_->setAccessibleName(QStringLiteral("گروه تازه"));
  newGroup_->setPlaceholderText(QStringLiteral("نام گروه تازه"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list_, 1);
  layout->addWidget(newGroup_);
}

std::vector<std::string> GroupChooser::Chosen() const {
  std::vector<std::string> chosen;
  for (int row = 0; row < list_->count(); ++row) {
    if (list_->item(row)->checkState() == Qt::Checked) chosen.push_back(list_->item(row)->text().toStdString());
  }
  const std::string typed = newGroup_->text().trimmed().toStdString();
  if (!typed.empty() && std::find(chosen.begin(), chosen.end(), typed) == chosen.end()) chosen.push_back(typed);
  return chosen;
}

std::optional<QString> GroupChooser::Problem() const {
  if (newGroup_->text().trimmed().isEmpty()) return std::nullopt;
  return GroupNameProblem(newGroup_->text());
}
