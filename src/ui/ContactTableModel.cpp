#include "ContactTableModel.h"

#include <algorithm>

namespace {

QString Joined(const std::vector<std::string>& texts, const char* between) {
  QStringList parts;
  for (const std::string& text : texts) parts << QString::fromStdString(text);
  return parts.join(QString::fromUtf8(between));
}

QString FieldsText(const smsdesk::sending::Contact& contact) {
  std::vector<std::string> fields;
  for (const auto& field : contact.fields) fields.push_back(field.name + "=" + field.value);
  return Joined(fields, "؛ ");
}

}  // namespace

void ContactTableModel::SetContacts(std::vector<smsdesk::sending::Contact> contacts) {
  beginResetModel();
  contacts_ = std::move(contacts);
  search_ = smsdesk::sending::ContactSearch(contacts_);
  endResetModel();
}

int ContactTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(contacts_.size());
}

int ContactTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant ContactTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
  const smsdesk::sending::Contact& contact = ContactAt(index.row());
  switch (index.column()) {
    case Number: return QString::fromStdString(contact.number);
    case Name: return QString::fromStdString(contact.name);
    case Groups: return Joined(contact.groups, "، ");
    case Fields: return FieldsText(contact);
    default: return {};
  }
}

QVariant ContactTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  switch (section) {
    case Number: return QStringLiteral("شماره");
    case Name: return QStringLiteral("نام");
    case Groups: return QStringLiteral("گروه‌ها");
    case Fields: return QStringLiteral("ستون‌های دیگر");
    default: return {};
  }
}

ContactFilterModel::ContactFilterModel(ContactTableModel& contacts, QObject* parent)
    : QSortFilterProxyModel(parent), contacts_(contacts) {
  setSourceModel(&contacts);
  setSortLocaleAware(true);
}

void ContactFilterModel::SetQuery(const QString& query) {
  terms_ = smsdesk::sending::SearchTerms(query.toStdString());
  invalidateFilter();
}

void ContactFilterModel::SetGroup(std::optional<std::string> group) {
  group_ = std::move(group);
  invalidateFilter();
}

bool ContactFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
  if (group_) {
    const auto& groups = contacts_.ContactAt(sourceRow).groups;
    if (std::find(groups.begin(), groups.end(), *group_) == groups.end()) return false;
  }
  return contacts_.Search().Matches(static_cast<std::size_t>(sourceRow), terms_);
}
