#include "ContactTableModel.h"

#include <QCollator>
#include <QCollatorSortKey>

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
  // In the order of their numbers, so that a row's place is its number's: the table's usual
  // order then costs no text compares.
  if (!std::is_sorted(contacts_.begin(), contacts_.end(), [](const auto& a, const auto& b) { return a.number < b.number; })) {
    std::sort(contacts_.begin(), contacts_.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
  }
  search_ = smsdesk::sending::ContactSearch(contacts_);
  for (auto& ranks : ranks_) ranks.clear();
  endResetModel();
}

const std::vector<int>& ContactTableModel::FindRanks(int column) const {
  std::vector<int>& ranks = ranks_.at(static_cast<std::size_t>(column));
  const QCollator collator;
  std::vector<QCollatorSortKey> keys;
  keys.reserve(contacts_.size());
  for (int at = 0; at < rowCount(); ++at) keys.push_back(collator.sortKey(data(index(at, column)).toString()));
  std::vector<int> order(contacts_.size());
  for (std::size_t at = 0; at < order.size(); ++at) order[at] = static_cast<int>(at);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[a].compare(keys[b]) < 0; });
  ranks.resize(order.size());
  for (std::size_t at = 0; at < order.size(); ++at) ranks[static_cast<std::size_t>(order[at])] = static_cast<int>(at);
  return ranks;
}

QModelIndex ContactTableModel::index(int row, int column, const QModelIndex& parent) const {
  if (parent.isValid() || row < 0 || column < 0 || static_cast<std::size_t>(row) >= contacts_.size() ||
      column >= ColumnCount) {
    return {};
  }
  return createIndex(row, column);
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
}

void ContactFilterModel::SetQuery(const QString& query) {
  terms_ = smsdesk::sending::SearchTerms(query.toStdString());
  // The mapping made anew: Qt's step-by-step update of what a filter change shows and hides
  // grows with the square of the rows that change, a quarter of a second for 75,000.
  invalidate();
}

void ContactFilterModel::SetGroup(std::optional<std::string> group) {
  group_ = std::move(group);
  invalidate();
}

bool ContactFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
  if (group_) {
    const auto& groups = contacts_.ContactAt(sourceRow).groups;
    if (std::find(groups.begin(), groups.end(), *group_) == groups.end()) return false;
  }
  return contacts_.Search().Matches(static_cast<std::size_t>(sourceRow), terms_);
}

bool ContactFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  return contacts_.Rank(left.row(), left.column()) < contacts_.Rank(right.row(), right.column());
}
